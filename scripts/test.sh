#!/bin/sh
# Installs what the tests need, then builds and runs every test: the normal
# build (Linux, DOS in DOSBox, Windows under Wine, terminal, fuzz corpus
# replay) and the same suite again, without DOS and Windows, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-test-deps.sh"
jobs=$(nproc)

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_WINDOWS=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DEMUSHIFT_SANITIZE=ON \
    -DEMUSHIFT_DOS=OFF >/dev/null
cmake --build "$top/build-sanitize" -j"$jobs"
# A finding aborts the process it is in, so that no run can pass for one
# that ended with the status the sanitizer's own exit gives.
(cd "$top/build-sanitize" && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")
