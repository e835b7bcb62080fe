#!/bin/sh
# The release directory: SHA256SUMS covers exactly its files and checks out,
# every artefact is there or the release said why it is not, and every
# artefact, its manual texts, its programs' banners and the README agree
# with the version.
# Usage: check_release.sh DIR LOG VERSION SHORT README NAME...
# where LOG is what the release printed, SHORT the version as the DOS texts
# give it (5.0), and each NAME an archive the build may not be able to make
# (DOS, Windows, FreeDOS, source), in that order.
set -eu
export LC_ALL=C
dir=$1 log=$2 version=$3 short=$4 readme=$5
shift 5
dos=$1 windows=$2 freedos=$3 source=$4
major=${version%%.*}
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$dir"

# The checksums: one line for each file but SHA256SUMS, and all of them right.
[ -f SHA256SUMS ] || fail "no SHA256SUMS"
ls | grep -vx SHA256SUMS >"$scratch/files"
sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | sort | diff "$scratch/files" - >&2 ||
    fail "SHA256SUMS does not list the release's files (- the files, + SHA256SUMS)"
sha256sum --quiet -c SHA256SUMS >&2 || fail "sha256sum -c SHA256SUMS"

# Each artefact: there, or a line of the release says why not.
deb=$(ls emushift_"$version"_*.deb 2>/dev/null) || fail "the release has no emushift_${version}_*.deb"
tgz=emushift-$version-Linux.tar.gz
[ -f "$tgz" ] || fail "the release has no $tgz"
for name in "$dos" "$windows" "$freedos" "$source"; do
    [ -f "$name" ] || grep -q "^$name: not made: " "$log" ||
        fail "the release has no $name and does not say why"
done

# The names the README gives are this version's.
for name in "$deb" "$tgz" "$dos" "$windows" "$freedos" "$source"; do
    grep -qF "$name" "$readme" || fail "README.md does not name $name"
done

# bytes FILE TEXT: FILE holds TEXT.
bytes() { grep -qaF -- "$2" "$1" || fail "$3 does not hold \"$2\""; }
banner386=" $major (DOS 386)  [C++]"
banner8086=" $major (DOS 808X)  [C++]"
page=".Os EMUSHIFT $version"

mkdir "$scratch/deb"
dpkg-deb -x "$deb" "$scratch/deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb's Version is not $version"
gzip -dc "$scratch/deb/usr/share/man/man1/emushift.1.gz" >"$scratch/page"
bytes "$scratch/page" "$page" "the .deb's manual page"
gzip -dc "$scratch/deb/usr/share/doc/emushift/changelog.gz" | head -1 |
    grep -qF "emushift ($version)" || fail "the .deb's changelog does not start with $version"
[ "$("$scratch/deb/usr/bin/emushift" --version)" = "EMUSHIFT$banner386" ] ||
    fail "the .deb's emushift --version is not EMUSHIFT$banner386"
bytes "$scratch/deb/usr/share/emushift/dos/EMUSHIFT.COM" "$banner386" "the .deb's EMUSHIFT.COM"

tar -tzf "$tgz" | grep -qx "emushift-$version-Linux/share/man/man1/emushift.1" ||
    fail "$tgz has no emushift-$version-Linux/share/man/man1/emushift.1"
tar -xzOf "$tgz" "emushift-$version-Linux/share/man/man1/emushift.1" >"$scratch/page"
bytes "$scratch/page" "$page" "the tarball's manual page"

# member ZIP MEMBER: the member unpacked into the scratch directory.
member() { unzip -p "$1" "$2" >"$scratch/member" || fail "$1 has no $2"; }
if [ -f "$dos" ]; then
    member "$dos" FILE_ID.DIZ
    head -1 "$scratch/member" | grep -q "^EMUSHIFT $short - " || fail "$dos: FILE_ID.DIZ is not $short"
    member "$dos" README.1ST
    head -1 "$scratch/member" | grep -q "^EMUSHIFT $short - " || fail "$dos: README.1ST is not $short"
    member "$dos" EMUSHIFT.DOC
    sed -n 2p "$scratch/member" | grep -q " EMUSHIFT $short " || fail "$dos: EMUSHIFT.DOC is not $short"
    member "$dos" EMUSHIFT.COM
    bytes "$scratch/member" "$banner386" "$dos: EMUSHIFT.COM"
    if unzip -Z1 "$dos" | grep -qx 8086/EMUSHIFT.COM; then
        member "$dos" 8086/EMUSHIFT.COM
        bytes "$scratch/member" "$banner8086" "$dos: 8086/EMUSHIFT.COM"
    fi
fi
if [ -f "$windows" ]; then
    member "$windows" README.TXT
    head -1 "$scratch/member" | grep -q "^EMUSHIFT $short for Windows" ||
        fail "$windows: README.TXT is not $short"
    member "$windows" EMUSHIFT.TXT
    tail -1 "$scratch/member" | grep -qF "EMUSHIFT $version" ||
        fail "$windows: EMUSHIFT.TXT's footer does not say $version"
    for exe in WIN64/EMUSHIFT.EXE WIN32/EMUSHIFT.EXE; do
        member "$windows" $exe
        bytes "$scratch/member" "$banner386" "$windows: $exe"
    done
fi
if [ -f "$freedos" ]; then
    member "$freedos" APPINFO/EMUSHIFT.LSM
    tr -d '\r' <"$scratch/member" | grep -qx "Version: *$version" ||
        fail "$freedos: the LSM's Version is not $version"
    member "$freedos" BIN/EMUSHIFT.COM
    grep -qaF -- "$banner8086" "$scratch/member" ||
        bytes "$scratch/member" "$banner386" "$freedos: BIN/EMUSHIFT.COM"
    member "$freedos" DOC/EMUSHIFT/EMUSHIFT.DOC
    sed -n 2p "$scratch/member" | grep -q " EMUSHIFT $short " || fail "$freedos: EMUSHIFT.DOC is not $short"
    member "$freedos" SOURCE/EMUSHIFT/SOURCES.ZIP
    mv "$scratch/member" "$scratch/SOURCES.ZIP"
    member "$scratch/SOURCES.ZIP" "emushift-$version/CMakeLists.txt"
    grep -q "^project(emushift VERSION $version " "$scratch/member" ||
        fail "$freedos: SOURCES.ZIP is not the tree of $version"
fi
if [ -f "$source" ]; then
    tar -xzOf "$source" "emushift-$version/CMakeLists.txt" >"$scratch/member" ||
        fail "$source has no emushift-$version/CMakeLists.txt"
    grep -q "^project(emushift VERSION $version " "$scratch/member" ||
        fail "$source is not the tree of $version"
fi
echo "ok: $(ls | wc -l) files in $dir agree with $version"
