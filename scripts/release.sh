#!/bin/sh
# Makes the release: installs what it needs (sh scripts/install-deps.sh
# release), configures build-release/ for it (a Release build, no tests,
# the DOS programs, and the Windows programs when MinGW-w64 is there) and
# runs its release target, which puts every artefact this machine can make
# into build-release/release/ with SHA256SUMS and names each one it cannot
# make, and why. The 8086 EMUSHIFT.COM needs an installed Open Watcom (see
# docs/building.md); without it the release says so and goes on.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-deps.sh" release
windows=OFF
command -v x86_64-w64-mingw32-g++ >/dev/null && command -v i686-w64-mingw32-g++ >/dev/null &&
    windows=ON
cmake -S "$top" -B "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=OFF \
    -DEMUSHIFT_SANITIZE=OFF -DEMUSHIFT_DOS=ON -DEMUSHIFT_WINDOWS=$windows >/dev/null
cmake --build "$top/build-release" -j"${EMUSHIFT_JOBS:-$(nproc)}" --target release
