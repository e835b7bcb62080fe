#!/bin/sh
# The release script as the release target runs it, into OUT: it succeeds,
# every artefact this build must make is there and nothing else is,
# SHA256SUMS holds each one (and sha256sum -c agrees), and each artefact it
# does not make is named on a "skipped" line with its reason.
# Usage: check_release.sh SCRIPT SETTINGS OUT EXPECTED...
set -eu
script=$1 settings=$2 out=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }
log=$(cmake -DSETTINGS="$settings" -DOUT="$out" -P "$script" 2>&1) ||
    fail "the release failed:
$log"
printf '%s\n' "$log"
printf '%s\n' "$log" | grep -q "release: FAILED" && fail "a step failed"

[ -f "$out/SHA256SUMS" ] || fail "no SHA256SUMS"
(cd "$out" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$out/SHA256SUMS" | sort)
present=$(cd "$out" && ls -A | grep -vx SHA256SUMS | sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists
$listed
but the release holds
$present"
for name in "$@"; do
    printf '%s\n' "$listed" | grep -qxF "$name" || fail "$name was not made"
    printf '%s\n' "$log" | grep -qF "release: made $name (" || fail "no line says $name was made"
done
# What it made, the build must make: a release with more is a release with
# something this check does not know.
for name in $listed; do
    found=no
    for want in "$@"; do [ "$name" = "$want" ] && found=yes; done
    [ $found = yes ] || fail "$name was made but is not among this build's artefacts"
done
# Each skipped line says why.
printf '%s\n' "$log" | grep "release: skipped" | while IFS= read -r line; do
    case "$line" in
    *"release: skipped "*": "?*) ;;
    *) fail "a skipped line without its reason: $line" ;;
    esac
done
echo "ok: $# artefacts and SHA256SUMS in $out"
