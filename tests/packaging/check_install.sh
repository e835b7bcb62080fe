#!/bin/sh
# cmake --install with DESTDIR: the listed files and nothing else, the
# program stripped and working, the DOS programs as plain data.
# Usage: check_install.sh BUILD_DIR SAMPLES_DIR [DOS_FILE...]
# where each DOS_FILE is a DOS program the install should hold, as ./PATH.
set -eu
build=$1 samples=$2
shift 2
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
./share/doc/emushift/docs/behaviour.md
./share/doc/emushift/docs/building.md
./share/doc/emushift/docs/display.png
./share/doc/emushift/docs/dos.md
./share/doc/emushift/docs/downgrade.png
./share/doc/emushift/docs/errorfree.png
./share/doc/emushift/docs/hosts.md
./share/doc/emushift/docs/performance.md
./share/doc/emushift/docs/release.md
./share/doc/emushift/docs/testing.md
./share/doc/emushift/docs/usage.png
./share/man/man1/emushift.1"
# (An empty DOS_FILE stands for a program that was not built.)
printf '%s\n' "$want" "$@" | grep . | sort | diff - "$scratch/files" >&2 ||
    fail "the installed files differ (- wanted, + found)"

readelf -S "$p/bin/emushift" | grep -q '\.symtab' && fail "bin/emushift is not stripped"
readelf -S "$p/bin/emushift" | grep -q '\.comment' && fail "bin/emushift keeps its .comment section"
for dos in "$@"; do
    [ -n "$dos" ] && [ -x "$p/$dos" ] && fail "$dos is installed executable"
done

cp "$samples/DORINFO1.DEF" "$scratch"
status=0
(cd "$scratch" && "$p/bin/emushift" /I >/dev/null </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "the installed program's /I ended with $status, not 0"
[ -f "$scratch/DORINFO1.\$\$\$" ] || fail "/I left no save file"
echo "ok: $(wc -c <"$p/bin/emushift") bytes installed in bin/emushift"
