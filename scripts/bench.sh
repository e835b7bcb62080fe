#!/bin/sh
# Speed, system calls and peak memory of the Linux program. Each operation on
# a 13-line drop file beside the floor (scripts/bench/floor.cpp: only what a
# crash-safe /I must do, built with the same compiler, libc and link),
# /bin/true and sed -i of the same edit: the medians of interleaved runs
# (scripts/bench/interleave.cpp), the ratios, the system calls of a run
# (strace -c -f) and the opens of the directory among them, and the peak
# resident memory (GNU time %M). Then /I, /O and /R on a 100 MB drop file
# against cp, a durable copy (cp, then sync of the copy, which waits for it
# to be on the disk, as every rewrite of EMUSHIFT does) and sed -i (lines of
# 48 bytes, and of 16 for /I; the page cache written out before each run),
# and the sizes of the programs (both EMUSHIFT.COM among them).
#   sh scripts/bench.sh [BUILD_DIR]      (default: build, made when missing)
# Everything runs in a session of its own (setsid), so the programs have no
# controlling terminal: EMUSHIFT finds no /dev/tty to mirror its screen to
# and the figures are those of the program, not of a terminal.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
if [ -z "${EMUSHIFT_BENCH_DETACHED:-}" ]; then
    EMUSHIFT_BENCH_DETACHED=1 exec setsid -w sh "$0" "$build"
fi
# strace counts the system calls, GNU time measures peak memory.
if ! command -v strace >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
    sh "$top/scripts/install-deps.sh" bench
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target emushift emushift_bench_floor \
    emushift_bench_interleave >/dev/null
prog="$build/emushift"
floor="$build/emushift_bench_floor"
interleave="$build/emushift_bench_interleave"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fixtures="$top/tests/fixtures"
cp "$fixtures/exitinfo-ef.bbs" EXITINFO.BBS

# The state each command starts from, laid out before every run.
cat >reset-small.sh <<EOF
cp "$fixtures/ra3.def" DORINFO1.DEF; rm -f 'DORINFO1.\$\$\$'
EOF
cat >reset-restore.sh <<EOF
cp "$fixtures/ra1.def" DORINFO1.DEF; cp "$fixtures/ra3.def" 'DORINFO1.\$\$\$'
EOF
# 100 MB: the sample drop file, then whole lines of 48 bytes (as long as a
# drop file's) or of 16, CR LF included. Each run starts with the page cache
# written out, so that no run pays for the one before it.
for len in 48 16; do
    case $len in
    48) line='SPRINGFIELD, SOMEWHERE IN THE COUNTY OF ORANGE' ;;
    16) line='SPRINGFIELD, X' ;;
    esac
    {
        cat "$fixtures/ra3.def"
        yes "$line" | head -n $((100000000 / (${#line} + 2))) | sed 's/$/\r/'
    } >"big$len.master"
    cat >"reset-big$len.sh" <<EOF
cp big$len.master DORINFO1.DEF; rm -f 'DORINFO1.\$\$\$' big.copy; sync
EOF
done
# /O puts the code back from a save file as big as the drop file.
sed '10s/^3/1/' big48.master >big48-lowered.master
cat >reset-big48-restore.sh <<'EOF'
cp big48-lowered.master DORINFO1.DEF; cp big48.master 'DORINFO1.$$$'; rm -f big.copy; sync
EOF
head -c 1000000 big48.master >mb.master
cat >reset-mb.sh <<'EOF'
cp mb.master DORINFO1.DEF; rm -f 'DORINFO1.$$$'; sync
EOF

# median seconds of each command, one a line, over runs interleaved rounds
measure() { # runs prepare command...
    runs=$1 prepare=$2
    shift 2
    "$interleave" "$runs" "sh $prepare" "$@"
}
# peak resident memory in KiB of the command, the median of PEAK_RUNS runs
# (default 11). GNU time's figure holds what its own forked copy had
# resident before the program started, which varies from run to run: the
# floor's and /bin/true's rows show how much of it that is.
peak() { # prepare command...
    prepare=$1
    shift
    : >peaks.txt
    i=0
    while [ "$i" -lt "${PEAK_RUNS:-11}" ]; do
        sh "$prepare"
        /usr/bin/time -f '%M' -o peak.txt "$@" >/dev/null 2>&1 || true
        tail -n 1 peak.txt >>peaks.txt
        i=$((i + 1))
    done
    sort -n peaks.txt | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# system calls of one run of the command, its child processes' included,
# and how many of them open the working directory: "calls opens"
calls() { # prepare command...
    prepare=$1
    shift
    sh "$prepare"
    strace -f -c -o calls.txt "$@" >/dev/null 2>&1 </dev/null || true
    total=$(awk '$NF == "total" { print $4 }' calls.txt)
    sh "$prepare"
    strace -f -o trace.txt -e trace=open,openat "$@" >/dev/null 2>&1 </dev/null || true
    printf "%s %s" "$total" "$(grep -c '"\."' trace.txt)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%8.3f ms", s * 1000 }'; }

echo "EMUSHIFT benchmark ($(nproc) cores, work directory on $(df -P . | awk 'NR == 2 { print $1 }'), no controlling terminal)"
echo
echo "13-line drop file (times: medians of 200 interleaved runs; peak RSS: of 11 runs)"
echo "                   median   vs floor  vs /bin/true  vs sed -i   system calls  dir opens  peak RSS"
for op in "/I" "/O" "/R" "/D"; do
    prepare=reset-small.sh
    [ "$op" = "/O" ] && prepare=reset-restore.sh
    set -- $(measure 200 "$prepare" "$prog $op" "$floor" "/bin/true" "sed -i 10s/^3/1/ DORINFO1.DEF")
    # The floor does what /I must; the other switches' work is not its.
    vs_floor="     -"
    [ "$op" = "/I" ] && vs_floor="$(ratio "$1" "$2")x"
    set -- "$@" $(calls "$prepare" "$prog" "$op")
    printf "  emushift %-4s %s   %7s   %9sx   %7sx   %12s  %9s   %6s KiB\n" "$op" "$(ms "$1")" \
        "$vs_floor" "$(ratio "$1" "$3")" "$(ratio "$1" "$4")" "$5" "$6" \
        "$(peak "$prepare" "$prog" "$op")"
    [ "$op" = "/I" ] && floor_ms=$2
    true_ms=$3 sed_ms=$4
done
set -- $(calls reset-small.sh "$floor")
printf "  floor (/I)    %s                                          %12s  %9s   %6s KiB\n" \
    "$(ms "$floor_ms")" "$1" "$2" "$(peak reset-small.sh "$floor")"
set -- $(calls reset-small.sh /bin/true)
printf "  /bin/true     %s                                          %12s  %9s   %6s KiB\n" \
    "$(ms "$true_ms")" "$1" "$2" "$(peak reset-small.sh /bin/true)"
set -- $(calls reset-small.sh sed -i '10s/^3/1/' DORINFO1.DEF)
printf "  sed -i        %s                                          %12s  %9s   %6s KiB\n" \
    "$(ms "$sed_ms")" "$1" "$2" "$(peak reset-small.sh sed -i '10s/^3/1/' DORINFO1.DEF)"
echo
# Each switch that rewrites, on 100 MB, beside cp, a durable copy and sed -i
# of the same file: /I, /O and /R on lines as long as a drop file's, /I on
# short ones.
PEAK_RUNS=3
for run in "48 /I" "48 /O" "48 /R" "16 /I"; do
    set -- $run
    len=$1 op=$2 prepare="reset-big$len.sh"
    [ "$op" = "/O" ] && prepare=reset-big48-restore.sh
    echo "100 MB drop file of $len-byte lines, $op (medians of 5 interleaved runs; peak RSS: of 3)"
    echo "                   median      vs cp   vs durable copy   vs sed -i   peak RSS"
    set -- $(measure 5 "$prepare" "$prog $op" "cp DORINFO1.DEF big.copy" \
        "sh -c cp DORINFO1.DEF big.copy && sync big.copy" "sed -i 10s/^3/1/ DORINFO1.DEF")
    printf "  emushift %-4s %s   %7sx   %14sx   %8sx   %6s KiB\n" "$op" "$(ms "$1")" \
        "$(ratio "$1" "$2")" "$(ratio "$1" "$3")" "$(ratio "$1" "$4")" \
        "$(peak "$prepare" "$prog" "$op")"
    printf "  cp            %s                                          %6s KiB\n" "$(ms "$2")" \
        "$(peak "$prepare" cp DORINFO1.DEF big.copy)"
    printf "  durable copy  %s   (cp, then sync of the copy)            %6s KiB\n" "$(ms "$3")" \
        "$(peak "$prepare" sh -c 'cp DORINFO1.DEF big.copy && sync big.copy')"
    printf "  sed -i        %s                                          %6s KiB\n" "$(ms "$4")" \
        "$(peak "$prepare" sed -i '10s/^3/1/' DORINFO1.DEF)"
    echo
done
printf "  emushift /I on 1 MB, peak memory only       %6s KiB\n" "$(peak reset-mb.sh "$prog" /I)"
echo
echo "Program sizes"
for file in emushift emushift.stripped emushift-8086 emushift_bench_floor EMUSHIFT.COM \
    dos/EMUSHIFT.COM dos8086/EMUSHIFT.COM dos8086/obj/EMUSHIFT.COM; do
    [ -f "$build/$file" ] && printf "  %-26s %8s bytes\n" "$file" "$(wc -c <"$build/$file")"
done
echo "  (emushift.stripped: emushift as installed; dos/ and dos8086/obj/: each"
echo "  EMUSHIFT.COM as linked, before it is packed)"
[ -f "$build/EMUSHIFT.COM" ] || echo "  EMUSHIFT.COM         not built (configure with -DEMUSHIFT_DOS=ON)"
[ -f "$build/dos8086/EMUSHIFT.COM" ] ||
    echo "  dos8086/EMUSHIFT.COM not built (needs Open Watcom, see docs/building.md)"
