#!/bin/sh
# Installs what the build and the tests need on Debian: the compilers,
# CMake, GoogleTest, tmux (terminal test), DOSBox (DOS test), clang with its
# fuzzer and sanitizer runtimes, hyperfine and GNU time (benchmark).
set -eu
packages="g++ binutils cmake make libgtest-dev tmux dosbox clang libclang-rt-14-dev hyperfine time"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi
