#!/bin/sh
# The 8088 benchmark: /I, /O and /R of the 8086 EMUSHIFT.COM on MAME's IBM PC
# (an 8088 at 4.77 MHz) from a 360 KB floppy holding the program and the
# drop file, from a boot floppy that holds DOS and a door beside them, and
# from a 10 MB hard disk on an XT-IDE card where the XTIDE
# Universal BIOS and chdman are installed (see docs/performance.md), in MAME's
# emulated time, with the BIOS disk calls (INT 13h) each run makes and the
# time spent in them, the sectors beside the floor, and where the rest of the
# time went. Each git revision named runs beside the working tree's program,
# in the order given, and the working tree's program as linked (not packed)
# runs last, so that what the packing costs and saves shows.
#   sh scripts/bench8088.sh [REVISION ...]
# The build directory is build-bench8088 (EMUSHIFT_BENCH_BUILD to change);
# EMUSHIFT_XT_TRACE=1 lists every disk call and DOS call on standard error.
# It needs what the 8088 lane needs (Open Watcom, MAME, the XT BIOS, the
# FreeDOS kernel and FreeCOM: see docs/testing.md) and says which is missing.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${EMUSHIFT_BENCH_BUILD:-$top/build-bench8088}
jobs=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=ON >/dev/null
if ! cmake --build "$build" -j"$jobs" --target emushift_com_8086 emushift_xt_bench >/dev/null; then
    echo "bench8088: cannot build the 8086 program and the benchmark (Open Watcom, nasm?)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=""
for rev in "$@"; do
    dir="$work/$(printf '%s' "$rev" | tr -c 'A-Za-z0-9._-' '_')"
    mkdir -p "$dir/src"
    git -C "$top" archive "$rev" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=OFF >/dev/null
    cmake --build "$dir/build" -j"$jobs" --target emushift_com_8086 >/dev/null
    programs="$programs $rev=$dir/build/dos8086/EMUSHIFT.COM"
done
programs="$programs now=$build/dos8086/EMUSHIFT.COM linked=$build/dos8086/obj/EMUSHIFT.COM"
# shellcheck disable=SC2086
"$build/tests/emushift_xt_bench" $programs
