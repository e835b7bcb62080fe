#!/bin/sh
# Installs what the tests need, then builds and runs every test: the normal
# build (Linux, DOS in DOSBox, Windows under Wine, terminal, fuzz corpus
# replay) and the same suite again, without DOS and Windows, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-deps.sh" test
jobs=${EMUSHIFT_JOBS:-$(nproc)}

# A build directory of its own with the tests forced on, so that a build/
# configured without them (scripts/try.sh) cannot make this run skip them;
# and a run in which ctest finds no test fails.
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=ON \
    -DEMUSHIFT_DOS=ON -DEMUSHIFT_WINDOWS=ON >/dev/null
cmake --build "$top/build-test" -j"$jobs"
(cd "$top/build-test" && ctest --output-on-failure --no-tests=error -j"$jobs")

cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DEMUSHIFT_SANITIZE=ON \
    -DEMUSHIFT_TESTS=ON -DEMUSHIFT_DOS=OFF >/dev/null
cmake --build "$top/build-sanitize" -j"$jobs"
# A finding aborts the process it is in, so that no run can pass for one
# that ended with the status the sanitizer's own exit gives.
(cd "$top/build-sanitize" && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j"$jobs")
