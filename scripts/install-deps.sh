#!/bin/sh
# Installs what EMUSHIFT needs on Debian.
#   sh scripts/install-deps.sh build   the build: the compiler and binutils,
#                                      CMake and make, musl (the small
#                                      Linux program)
#   sh scripts/install-deps.sh test    the build and every test: GoogleTest,
#                                      tmux (terminal test), DOSBox (DOS
#                                      test), strace (the Linux program
#                                      killed and failed at every system
#                                      call), what the release needs, and
#                                      for the Windows programs the MinGW-w64
#                                      cross compilers and Wine (wine32 for
#                                      the 32-bit program, an i386 package),
#                                      and the real-DOS lanes' emulators and
#                                      disk tools: QEMU, MAME, mtools,
#                                      dosfstools, NASM; libfuse3 with
#                                      pkg-config and fuse3 (the FUSE lane's
#                                      file system of short reads); and the
#                                      network lane's servers and FUSE
#                                      clients: sshd, sshfs, samba, smbnetfs
#   sh scripts/install-deps.sh release the build and what the release makes
#                                      its artefacts with: git, zip, the
#                                      MinGW-w64 cross compilers (release.sh)
#   sh scripts/install-deps.sh bench   strace and GNU time (bench.sh), and
#                                      chdman (bench8088.sh's hard disk)
#   sh scripts/install-deps.sh fuzz    AFL++ (fuzz.sh)
set -eu
case "${1:-}" in
build | test | release | bench | fuzz) ;;
*)
    echo "usage: sh scripts/install-deps.sh build|test|release|bench|fuzz" >&2
    exit 2
    ;;
esac
build="g++ binutils cmake make musl-tools"
packages="libgtest-dev tmux dosbox strace"
# The release: mandoc and man-db (man page check), lintian and dpkg-dev (the
# Debian package), zip and unzip (the DOS archive), console-data (the VGA
# font of the screen pictures), zlib.
packages="$packages mandoc man-db lintian dpkg-dev zip unzip console-data zlib1g-dev"
mingw="g++-mingw-w64-x86-64 g++-mingw-w64-i686"
windows="$mingw wine wine64 wine32:i386"
# The FreeDOS lane (QEMU) and the 8088 lane (MAME): the emulators, the FAT
# image tools that lay out and read back their disks, and the assembler of
# the lanes' own DOS helpers.
lanes="qemu-system-x86 mame mtools dosfstools nasm"
# The FUSE lane: its file system's library and headers, pkg-config that
# finds them, and fusermount3.
fuse="libfuse3-dev pkg-config fuse3"
# The network lane: a private sshd with an sshfs mount, a private smbd with
# an smbnetfs mount, through FUSE (none of them started as a service).
network="openssh-server openssh-client sshfs samba smbnetfs fuse3"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Installs those of the packages named in $2 that are missing, with the
# apt-get options in $1.
install() {
    missing=""
    for p in $2; do
        dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    case "$missing" in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 ||
        $sudo dpkg --add-architecture i386 ;;
    esac
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        $1 $missing
}
case "$1" in
bench)
    # And chdman, which makes the 8088 benchmark's hard disk (bench8088.sh).
    install "" "strace time mame-tools"
    exit 0
    ;;
fuzz)
    install "" "afl++"
    exit 0
    ;;
esac
install "" "$build"
if [ "$1" = release ]; then
    install "" "git zip $mingw"
    exit 0
fi
[ "$1" = test ] || exit 0
install "" "$packages"
# Wine's recommendations (fonts, sound, media) are of no use headless.
install --no-install-recommends "$windows"
# Headless: neither emulator needs its recommended GUI and sound parts.
install --no-install-recommends "$lanes"
install "" "$fuse"
# The servers' recommendations (their other tools, a desktop's helpers) too.
install --no-install-recommends "$network"
