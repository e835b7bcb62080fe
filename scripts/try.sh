#!/bin/sh
# Builds EMUSHIFT and runs it on the sample drop file in a scratch directory:
# /D shows it, /I lowers its emulation, /D shows it again, /O puts it back.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DEMUSHIFT_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/samples/DORINFO1.DEF" "$top/samples/EXITINFO.BBS" "$work"
cd "$work"
for args in "/D" "/I /D" "/O"; do
    # shellcheck disable=SC2086
    "$top/build/emushift" $args || echo "(exit status $?)"
    sleep 1
done
