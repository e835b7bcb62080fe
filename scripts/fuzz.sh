#!/bin/sh
# A fuzz campaign: builds the harness with AFL++'s compiler and the
# sanitizers, runs parallel AFL++ instances over the seed corpus for a while
# and sums up: the commit, the instances, the time asked and taken, the
# executions, and the findings with the check each one broke.
#   sh scripts/fuzz.sh [SECONDS [INSTANCES]]     (defaults: 3600, all cores but one)
# EMUSHIFT_JOBS limits the build's jobs, as for scripts/test.sh.
# Findings are left in build-fuzz/campaign/*/crashes and hangs; copy each
# into tests/fuzz/found/ once its fault is fixed, so the replay keeps it fixed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
instances=${2:-$(($(nproc) > 1 ? $(nproc) - 1 : 1))}
command -v afl-fuzz >/dev/null 2>&1 || sh "$top/scripts/install-deps.sh" fuzz

# The commit the harness is built from, as the summary names it.
commit=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -z "$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null)" ] || commit="$commit with changes"

# Every third instance runs under AddressSanitizer and UBSan; the others
# under UBSan alone, which costs a quarter of ASan's time per execution.
build="$top/build-fuzz"
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEMUSHIFT_SANITIZE=ON -DEMUSHIFT_DOS=OFF >/dev/null
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S "$top" -B "$build-ubsan" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMUSHIFT_DOS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=all" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined" >/dev/null
for b in "$build" "$build-ubsan"; do
    cmake --build "$b" -j"${EMUSHIFT_JOBS:-$(nproc)}" --target emushift_fuzz emushift_fuzz_small >/dev/null
done

out="$build/campaign"
rm -rf "$out"
mkdir -p "$out"
# Each execution lays out its files in a fresh directory: keep them in memory.
scratch=$(mktemp -d "${EMUSHIFT_FUZZ_SCRATCH:-/dev/shm}/emushift-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1

# The campaign's own time, without the build.
started=$(date +%s)
i=0
while [ "$i" -lt "$instances" ]; do
    if [ "$i" -eq 0 ]; then role="-M main"; else role="-S s$i"; fi
    # Every other instance runs the three-byte-block build.
    dir="$build-ubsan"
    [ $((i % 3)) -eq 0 ] && dir="$build"
    harness="$dir/tests/emushift_fuzz"
    [ $((i % 2)) -eq 1 ] && harness="$dir/tests/emushift_fuzz_small"
    # shellcheck disable=SC2086
    afl-fuzz $role -i "$top/tests/fuzz/corpus" -o "$out" -x "$top/tests/fuzz/emushift.dict" \
        -m none -t 2000 -V "$seconds" -- "$harness" @@ >"$out/log-$i.txt" 2>&1 &
    i=$((i + 1))
done
wait
elapsed=$(($(date +%s) - started))

execs=0
for stats in "$out"/*/fuzzer_stats; do
    execs=$((execs + $(sed -n 's/^execs_done *: *//p' "$stats")))
done
# Each finding with the check it broke (or the sanitizer's word), replayed
# on the build with ASan, both block sizes.
crashes=0
hangs=0
: >"$out/findings.txt"
for dir in "$out"/*/crashes "$out"/*/hangs; do
    [ -d "$dir" ] || continue
    for f in "$dir"/id:*; do
        [ -e "$f" ] || continue
        case $dir in
        */hangs) hangs=$((hangs + 1)) what="a hang" ;;
        *)
            crashes=$((crashes + 1))
            what=
            for h in "$build/tests/emushift_fuzz" "$build/tests/emushift_fuzz_small"; do
                what=$("$h" "$f" 2>&1 >/dev/null | tr -d '\000' |
                    LC_ALL=C sed -n 's/^fuzz harness: \(.*\) (status \([0-9]*\).*/\1 (status \2)/p
                        s/^.*\(ERROR: AddressSanitizer: [a-z-]*\).*/\1/p
                        s/^.*\(runtime error: .*\)/\1/p' | head -n 1)
                [ -n "$what" ] && break
            done
            [ -n "$what" ] || what="no breach on replay"
            ;;
        esac
        echo "finding: $f: $what"
        echo "$what" >>"$out/findings.txt"
    done
done
findings=$((crashes + hangs))
echo "campaign on $commit: $instances instances, $seconds s asked, $elapsed s elapsed"
echo "executions: $execs"
echo "findings: $findings ($crashes crashes, $hangs hangs)"
if [ "$findings" -gt 0 ]; then
    echo "by check:"
    sort "$out/findings.txt" | uniq -c | sort -rn
fi
[ "$findings" -eq 0 ]
