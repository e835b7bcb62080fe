#!/bin/sh
# The 8088 benchmark: /I, /O and /R of the 8086 EMUSHIFT.COM on MAME's IBM PC
# (an 8088 at 4.77 MHz) from a 360 KB floppy holding the program and the
# drop file, in MAME's emulated time, with the BIOS disk calls (INT 13h) each
# run makes and the time spent in them. With a git revision, that
# revision's program runs beside the working tree's.
#   sh scripts/bench8088.sh [REVISION] [BUILD_DIR]   (default: build-bench8088)
# It needs what the 8088 lane needs (Open Watcom, MAME, the XT BIOS, the
# FreeDOS kernel and FreeCOM: see the README) and says which is missing.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-}
build=${2:-$top/build-bench8088}
jobs=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=ON >/dev/null
if ! cmake --build "$build" -j"$jobs" --target emushift_com_8086 emushift_xt_bench >/dev/null; then
    echo "bench8088: cannot build the 8086 program and the benchmark (Open Watcom, nasm?)" >&2
    exit 1
fi
programs="now=$build/dos8086/EMUSHIFT.COM"
if [ -n "$rev" ]; then
    before=$(mktemp -d)
    trap 'rm -rf "$before"' EXIT
    mkdir "$before/src"
    git -C "$top" archive "$rev" | tar -x -C "$before/src"
    cmake -S "$before/src" -B "$before/build" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=OFF \
        >/dev/null
    cmake --build "$before/build" -j"$jobs" --target emushift_com_8086 >/dev/null
    programs="$rev=$before/build/dos8086/EMUSHIFT.COM $programs"
fi
# shellcheck disable=SC2086
"$build/tests/emushift_xt_bench" $programs
