#!/bin/sh
# cmake --install with DESTDIR: the listed files and nothing else, the
# program stripped and working, the DOS programs as plain data.
# Usage: check_install.sh BUILD_DIR SAMPLES_DIR
set -eu
build=$1 samples=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/dest" cmake --install "$build" --prefix /opt/emushift >"$scratch/log" 2>&1 ||
    fail "cmake --install: $(cat "$scratch/log")"
p="$scratch/dest/opt/emushift"
(cd "$p" && find . -type f | sort) >"$scratch/files"
want="./bin/emushift
./share/doc/emushift/LICENSE
./share/doc/emushift/README.md
./share/doc/emushift/copyright
./share/emushift/dos/EMUSHIFT.COM
./share/man/man1/emushift.1"
# The 8086 program is installed whenever it was built.
if [ -f "$build/dos8086/EMUSHIFT.COM" ]; then
    want=$(printf '%s\n%s' "$want" "./share/emushift/dos/8086/EMUSHIFT.COM" | sort)
fi
printf '%s\n' "$want" | diff - "$scratch/files" >&2 || fail "the installed files differ (- wanted, + found)"

readelf -S "$p/bin/emushift" | grep -q '\.symtab' && fail "bin/emushift is not stripped"
readelf -S "$p/bin/emushift" | grep -q '\.comment' && fail "bin/emushift keeps its .comment section"
[ -x "$p/share/emushift/dos/EMUSHIFT.COM" ] && fail "EMUSHIFT.COM is installed executable"

cp "$samples/DORINFO1.DEF" "$scratch"
status=0
(cd "$scratch" && "$p/bin/emushift" /I >/dev/null </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "the installed program's /I ended with $status, not 0"
[ -f "$scratch/DORINFO1.\$\$\$" ] || fail "/I left no save file"
echo "ok: $(wc -c <"$p/bin/emushift") bytes installed in bin/emushift"
