#!/bin/sh
# Names every test a ctest run skipped, each on one line with its reason:
#   sh scripts/skipped.sh RESULTS.xml
# where RESULTS.xml is what ctest --output-junit wrote. The reason is the
# test's own word on it: what GoogleTest printed after "Skipped", else the
# last line of its output that says "skipped" (a lane's), else its last
# line. scripts/test.sh runs it after each pass. Prints nothing when no
# test was skipped or there are no results.
set -eu
results=${1:?usage: sh scripts/skipped.sh RESULTS.xml}
[ -f "$results" ] || exit 0
awk -v where="docs/testing.md#what-a-skipped-test-needs" '
function plain(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "'"'"'", s); gsub(/&#10;/, " ", s); gsub(/&amp;/, "\\&", s)
    return s
}
function take(line) {
    line = plain(line)
    sub(/\r$/, "", line)
    if (line ~ /^\[  SKIPPED \]/) { inGtest = 0; return }
    if (inGtest) {
        if (line != "") gtest = gtest == "" ? line : gtest "; " line
        return
    }
    if (line ~ /: Skipped$/) { inGtest = 1; return }
    if (tolower(line) ~ /skipped/) said = line
    if (line != "") last = line
}
/<testcase / {
    name = $0
    sub(/.*<testcase name="/, "", name)
    sub(/".*/, "", name)
    name = plain(name)
    skipped = 0; output = 0; inGtest = 0; gtest = ""; said = ""; last = ""; message = ""
}
/<skipped/ {
    skipped = 1
    message = $0
    if (message ~ /message="/) {
        sub(/.*message="/, "", message)
        sub(/".*/, "", message)
    } else {
        message = ""
    }
}
{
    line = $0
    if (line ~ /<system-out>/) { output = 1; sub(/.*<system-out>/, "", line) }
    if (output) {
        closed = line ~ /<\/system-out>/
        if (closed) sub(/<\/system-out>.*/, "", line)
        if (line != "" || !closed) take(line)
        if (closed) output = 0
    }
}
/<\/testcase>/ {
    if (!skipped) next
    why = gtest != "" ? gtest : said != "" ? said : last != "" ? last : \
        "it gave no reason (" plain(message) ")"
    # "FreeDOS lane skipped: no kernel" says "skipped" once already.
    sub(/^[^:]* skipped: /, "", why)
    if (!heading++) print "Skipped, and why (what each needs: " where "):"
    print "  skipped: " name ": " why
}
' "$results"
