#!/bin/sh
# Lists the programs a sysop installs from a build directory (build/ unless
# one is named): each one the build made, with its size, then each one it
# did not make, with the reason configuring gave (BUILD/programs.txt,
# written by packaging/programs.cmake). scripts/try.sh ends with it.
#   sh scripts/programs.sh [BUILD]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
list="$build/programs.txt"
if [ ! -f "$list" ]; then
    echo "$list is not there: configure $build first" >&2
    exit 1
fi
tab=$(printf '\t')
echo "The programs a sysop installs, built in $build:"
while IFS="$tab" read -r path what why; do
    [ -z "$why" ] || continue
    if [ -f "$build/$path" ]; then
        echo "  $path: $(($(wc -c <"$build/$path"))) bytes, $what"
    else
        echo "  $path: not there yet (build it first), $what"
    fi
done <"$list"
heading="Not built:"
while IFS="$tab" read -r path what why; do
    [ -n "$why" ] || continue
    [ -z "$heading" ] || echo "$heading"
    heading=""
    echo "  $path, $what: $why"
done <"$list"
