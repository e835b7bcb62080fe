#!/bin/sh
# Installs what the build and the tests need on Debian: the compiler and
# binutils, CMake and make, GoogleTest, tmux (terminal test), DOSBox (DOS
# test), and what the release needs. The benchmark and the fuzzer install
# their own tools.
set -eu
packages="g++ binutils cmake make libgtest-dev tmux dosbox"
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
