#!/bin/sh
# Installs what the build and the tests need on Debian: the compilers,
# CMake, GoogleTest, tmux (terminal test), DOSBox (DOS test), clang with its
# fuzzer and sanitizer runtimes, hyperfine and GNU time (benchmark), and
# what the release needs.
set -eu
packages="g++ binutils cmake make libgtest-dev tmux dosbox clang libclang-rt-14-dev hyperfine time"
# The release: musl (the small Linux program), mandoc and man-db (man page
# check), lintian and dpkg-dev (the Debian package), zip and unzip (the DOS
# archive), console-data (the VGA font of the screen pictures), zlib.
packages="$packages musl-tools mandoc man-db lintian dpkg-dev zip unzip console-data zlib1g-dev"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing
fi
