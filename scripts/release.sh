#!/bin/sh
# Makes the release in build-release/release/: every artefact this machine
# can make (the .deb and the tarball, EMUSH500.ZIP, the Windows archive,
# the FreeDOS package, the source archive) and SHA256SUMS, and prints them
# with their sizes and a line for each artefact it could not make and why. Installs what the build needs;
# the Windows programs are built when both MinGW-w64 compilers are there,
# the 8086 program when Open Watcom is found.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-deps.sh" build
windows=OFF
if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v i686-w64-mingw32-g++ >/dev/null; then
    windows=ON
fi
cmake -S "$top" -B "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=OFF \
    -DEMUSHIFT_DOS=ON -DEMUSHIFT_WINDOWS=$windows >/dev/null
# The build's own lines go to a log; the release's own lines are the answer.
log="$top/build-release/release.log"
if ! cmake --build "$top/build-release" --target release -j"$(nproc)" >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "The release failed; the whole log is $log" >&2
    exit 1
fi
cat "$top/build-release/release.txt"
