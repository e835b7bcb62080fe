#!/bin/sh
# Every size the documents state, measured in the release the tests make: the
# rows of the table between <!-- sizes --> and <!-- /sizes --> of DOC, each
# "| `ARTEFACT` | what | N KB |", must be within 10% of the artefact's size.
# A row whose artefact this build does not make is said so and not checked;
# a row this script cannot measure fails, so that no figure goes unchecked.
# Usage: check_doc_sizes.sh DOC RELEASE_DIR VERSION
set -eu
doc=$1 release=$2 version=$3
fail=0
dos_zip=$(cd "$release" && ls EMUSH[0-9]*.ZIP 2>/dev/null | head -n 1)
windows_zip=$(cd "$release" && ls EMUW[0-9]*.ZIP 2>/dev/null | head -n 1)
tarball=$release/emushift-$version-Linux.tar.gz
# The size of a member of a zip, or nothing when the zip or member is not there.
zip_member() { [ -n "$1" ] && [ -f "$release/$1" ] && unzip -Zl "$release/$1" "$2" 2>/dev/null |
    awk 'NR == 1 { print $4 }'; }
measure() {
    case "$1" in
    EMUSHIFT.COM) zip_member "$dos_zip" EMUSHIFT.COM ;;
    'bin/emushift') [ -f "$tarball" ] && tar -tvzf "$tarball" "emushift-$version-Linux/bin/emushift" |
        awk '{ print $3 }' ;;
    'win64\emushift.exe') zip_member "$windows_zip" "emushift-$version-windows/win64/emushift.exe" ;;
    'win32\emushift.exe') zip_member "$windows_zip" "emushift-$version-windows/win32/emushift.exe" ;;
    'EMUW*.ZIP') [ -n "$windows_zip" ] && wc -c <"$release/$windows_zip" | tr -d ' ' ;;
    *) echo "unknown" ;;
    esac
}
rows=$(sed -n '/<!-- sizes -->/,/<!-- \/sizes -->/p' "$doc" | grep '^| `')
[ -n "$rows" ] || { echo "FAIL: $doc has no sizes table" >&2; exit 1; }
checked=0
printf '%s\n' "$rows" | {
    while IFS= read -r row; do
        name=$(printf '%s' "$row" | sed 's/^| `\([^`]*\)`.*/\1/')
        stated=$(printf '%s' "$row" | sed -n 's/.*| \([0-9][0-9]*\) KB |$/\1/p')
        [ -n "$stated" ] || { echo "FAIL: $doc: no size in KB in: $row" >&2; fail=1; continue; }
        size=$(measure "$name" || true)
        if [ "$size" = unknown ]; then
            printf 'FAIL: %s states a size for %s, which this check does not measure\n' "$doc" "$name" >&2
            fail=1
        elif [ -z "$size" ]; then
            printf 'not checked (not in this release): %s\n' "$name"
        else
            # Within 10% of the stated size: |size - stated*1024| * 10 <= stated*1024.
            want=$((stated * 1024))
            off=$((size > want ? size - want : want - size))
            if [ $((off * 10)) -gt "$want" ]; then
                printf 'FAIL: %s says %s is %s KB; it is %s bytes\n' "$doc" "$name" "$stated" "$size" >&2
                fail=1
            else
                printf 'ok: %s %s bytes, stated %s KB\n' "$name" "$size" "$stated"
                checked=$((checked + 1))
            fi
        fi
    done
    [ "$fail" -eq 0 ] || exit 1
    [ "$checked" -gt 0 ] || { echo "no artefact of the table is in this release"; exit 77; }
}
