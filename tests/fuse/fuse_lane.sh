#!/bin/sh
# The FUSE lane, one cap: mounts the tests' own FUSE file system
# (shortread_fs.cpp), which passes through to a directory of its own with
# every read cut to CAP bytes, runs the scenario table (the test platform's
# program, every row, in shards side by side) and the kill table (the real
# Linux program under strace, on the drop files TEXTS names, the tests
# laying out and reading back its directories through the source
# directory) with the program's directories inside the mount, and unmounts
# it whatever happens. Exits 77, skipped, with the reason where FUSE cannot
# be had. EMUSHIFT_CRASH_THREADS sets the shards and the kill table's
# workers (else one for each processor).
#   sh fuse_lane.sh CAP TEXTS FS SCENARIO_TESTS CRASH_TESTS
set -u
cap=$1 texts=$2 fs=$3 scenarios=$4 crash=$5

skip() {
    echo "skipped: $*"
    exit 77
}
[ -n "$fs" ] || skip "libfuse3-dev was not installed when the build was configured" \
    "(sh scripts/install-deps.sh test)"
[ -c /dev/fuse ] || skip "/dev/fuse is missing"
command -v fusermount3 >/dev/null 2>&1 || skip "fusermount3 is missing (Debian's fuse3)"

dir=$(mktemp -d "${TMPDIR:-/tmp}/emushift-fuse-XXXXXX") || exit 1
mnt=$dir/mount
mkdir "$dir/source" "$mnt"
mounted() {
    grep -q " $mnt fuse" /proc/self/mounts
}
# The mount goes first; only a directory no longer mounted is removed.
finish() {
    if mounted; then
        fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt"
    fi
    if mounted; then
        echo "could not unmount $mnt"
    else
        rm -rf "$dir"
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP PIPE

if ! "$fs" "$dir/source" "$mnt" -o cap="$cap" -o default_permissions 2>"$dir/mount.txt"; then
    skip "FUSE cannot mount here: $(cat "$dir/mount.txt")"
fi

status=0
shards=${EMUSHIFT_CRASH_THREADS:-$(nproc)}
echo "reads of at most $cap bytes: the scenario table in $shards shards"
shard=0 pids=""
while [ "$shard" -lt "$shards" ]; do
    TMPDIR=$mnt GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$scenarios" \
        --gtest_filter='Table/*' --gtest_brief=1 >"$dir/shard$shard.txt" 2>&1 &
    pids="$pids $!"
    shard=$((shard + 1))
done
for pid in $pids; do
    wait "$pid" || status=1
done
shard=0
while [ "$shard" -lt "$shards" ]; do
    cat "$dir/shard$shard.txt"
    shard=$((shard + 1))
done
echo "reads of at most $cap bytes: the kill table on $texts"
EMUSHIFT_CRASH_WORK=$mnt EMUSHIFT_CRASH_SOURCE=$dir/source EMUSHIFT_CRASH_TEXTS=$texts "$crash" \
    --gtest_filter=LinuxUnderStrace.NoKillAtAnySystemCallLosesTheText || status=1
exit $status
