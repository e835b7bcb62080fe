#!/bin/sh
# The manual page: mandoc's lint and man's own warnings (as lintian runs it)
# find nothing, and the rendered page holds every switch and section.
# Usage: check_man.sh PAGE
set -eu
page=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc -T lint: $lint"
[ -z "$lint" ] || fail "mandoc -T lint: $lint"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"

text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for want in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES \
    /I /IO /O /R /R- /D /? /H DORINFO1.DEF EXITINFO.BBS "IF ERRORLEVEL"; do
    printf '%s\n' "$text" | grep -qF -- "$want" || fail "the rendered page lacks \"$want\""
done
echo "ok: $page"
