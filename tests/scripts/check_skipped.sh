#!/bin/sh
# scripts/skipped.sh on a ctest result file of every kind of test (a
# GoogleTest skip, a lane's skip with its own line, a skip that says
# nothing, a pass, a failure, text that XML escapes) must name the skipped
# ones alone, each with its reason, as the expected text has it.
#   sh check_skipped.sh SKIPPED_SH RESULTS.xml EXPECTED.txt
set -eu
have=$(sh "$1" "$2")
want=$(cat "$3")
if [ "$have" != "$want" ]; then
    printf 'scripts/skipped.sh printed:\n%s\nexpected:\n%s\n' "$have" "$want"
    exit 1
fi
echo "ok: the skipped tests and their reasons"
