#!/bin/sh
# The packages cpack made: the .deb's fields and files, its program run
# from a scratch unpacking on a sample, and the tarball's plain install.
# Usage: check_packages.sh PACKAGE_DIR SAMPLES_DIR VERSION
set -eu
dir=$1 samples=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$(ls "$dir"/emushift_"$version"_*.deb)
for field in "Package: emushift" "Version: $version" "Section: utils" "Priority: optional" \
    "Maintainer: " "Description: "; do
    dpkg-deb -f "$deb" | grep -q "^$field" || fail "the .deb has no \"$field\" field"
done
dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/emushift usr/share/man/man1/emushift.1.gz usr/share/doc/emushift/copyright \
    usr/share/doc/emushift/changelog.gz usr/share/emushift/dos/EMUSHIFT.COM; do
    [ -f "$scratch/root/$file" ] || fail "the .deb lacks $file"
done
grep -q "^License: Expat" "$scratch/root/usr/share/doc/emushift/copyright" ||
    fail "the copyright file names no licence"

# The unpacked program on the sample: /I lowers ANSI/AVATAR, /O puts it back.
mkdir "$scratch/node"
cp "$samples/DORINFO1.DEF" "$samples/EXITINFO.BBS" "$scratch/node"
cd "$scratch/node"
run() {
    status=0
    "$scratch/root/usr/bin/emushift" "$@" >/dev/null </dev/null || status=$?
}
run /I
[ "$status" -eq 0 ] || fail "/I ended with $status, not 0"
[ "$(sed -n 10p DORINFO1.DEF | tr -d '\r')" = 1 ] || fail "/I did not lower line 10 to 1"
run /O
[ "$status" -eq 3 ] || fail "/O ended with $status, not 3"
cmp -s DORINFO1.DEF "$samples/DORINFO1.DEF" || fail "/O did not give the sample back"
[ ! -e "DORINFO1.\$\$\$" ] || fail "/O left the save file"

tgz=$(ls "$dir"/emushift-"$version"-*.tar.gz)
tar -tzf "$tgz" | grep -q '/bin/emushift$' || fail "the tarball lacks bin/emushift"
tar -tzf "$tgz" | grep -q '/share/man/man1/emushift.1$' || fail "the tarball lacks the manual page"
echo "ok: $(wc -c <"$deb") bytes $(basename "$deb"), $(wc -c <"$tgz") bytes $(basename "$tgz")"
