#!/bin/sh
# Installs what the tests need, then builds and runs every test: the normal
# build (Linux, DOS in DOSBox, Windows under Wine, terminal, fuzz corpus
# replay) and the same suite again, without DOS and Windows, under
# AddressSanitizer and UndefinedBehaviorSanitizer. After each pass it names
# every test that pass skipped, with its reason (scripts/skipped.sh); it
# fails when a test fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-deps.sh" test
jobs=${EMUSHIFT_JOBS:-$(nproc)}

# Runs ctest in the build directory $1, with the environment's settings
# that follow it, and names the tests it skipped; fails as ctest fails. A
# run in which ctest finds no test fails.
pass() {
    dir=$1
    shift
    status=0
    rm -f "$dir/ctest-results.xml"
    (cd "$dir" && env "$@" ctest --output-on-failure --no-tests=error -j"$jobs" \
        --output-junit "$dir/ctest-results.xml") || status=$?
    sh "$top/scripts/skipped.sh" "$dir/ctest-results.xml"
    return $status
}

# Configures the build directory $1 with the options after it, keeping what
# configuring said in $1/configure.log.
configure() {
    dir=$1
    shift
    mkdir -p "$dir"
    cmake -S "$top" -B "$dir" "$@" >"$dir/configure.log"
}

# A build directory of its own with the tests forced on, so that a build/
# configured without them (scripts/try.sh) cannot make this run skip them.
configure "$top/build-test" -DCMAKE_BUILD_TYPE=Release -DEMUSHIFT_TESTS=ON \
    -DEMUSHIFT_DOS=ON -DEMUSHIFT_WINDOWS=ON
cmake --build "$top/build-test" -j"$jobs"
pass "$top/build-test"

configure "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DEMUSHIFT_SANITIZE=ON \
    -DEMUSHIFT_TESTS=ON -DEMUSHIFT_DOS=OFF
cmake --build "$top/build-sanitize" -j"$jobs"
# A finding aborts the process it is in, so that no run can pass for one
# that ended with the status the sanitizer's own exit gives.
pass "$top/build-sanitize" ASAN_OPTIONS=abort_on_error=1 \
    UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1
