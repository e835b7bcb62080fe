#!/bin/sh
# One version everywhere. It is written once, in the project() line of the
# top CMakeLists.txt (the README names the files it gives); the banner's
# texts in emuconf.h carry its major number; and the programs, the manual
# page, and every artefact of the release (the DOS texts, the LSM, the
# packages' fields and folders, the sources' CMakeLists.txt) say the same.
# Usage: check_version.sh version=V source=DIR release=DIR program=PATH
#        man=PATH dos_zip=NAME windows_zip=NAME [com=PATH] [com8086=PATH; both
#        as linked: the release packs them]
#        [exe64=PATH] [exe32=PATH]
# (an artefact the release skipped is said so and not checked).
set -eu
version="" source="" release="" program="" man="" dos_zip="" windows_zip="" com="" com8086=""
exe64="" exe32=""
for arg in "$@"; do
    case "$arg" in
    version=* | source=* | release=* | program=* | man=* | dos_zip=* | windows_zip=* | com=* | \
        com8086=* | exe64=* | exe32=*)
        eval "${arg%%=*}=\${arg#*=}" ;;
    "") ;; # a program this build does not make
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
    esac
done
fail() { echo "FAIL: $*" >&2; exit 1; }
major=${version%%.*}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
checked=""
# The version's dots are no wildcards in the patterns below.
v=$(printf '%s' "$version" | sed 's/[.]/[.]/g')

# ---- Written once ------------------------------------------------------------------
cd "$source"
if git rev-parse --show-toplevel >/dev/null 2>&1 &&
    [ "$(cd "$(git rev-parse --show-toplevel)" && pwd -P)" = "$(pwd -P)" ]; then
    git ls-files >"$scratch/files"
else
    find . -path './build*' -prune -o -type f -print | sed 's|^\./||' >"$scratch/files"
fi
grep -qx "project(emushift VERSION $v LANGUAGES CXX)" CMakeLists.txt ||
    fail "CMakeLists.txt's project() line does not give version $version"
[ "$(grep -cF "$version" CMakeLists.txt)" -eq 1 ] || fail "CMakeLists.txt writes $version more than once"
others=$(tr '\n' '\0' <"$scratch/files" | xargs -0 grep -lF -e "$version" -e "$dos_zip" -- 2>/dev/null |
    grep -vx -e CMakeLists.txt -e README.md || true)
[ -z "$others" ] || fail "the version ($version, $dos_zip) is written outside CMakeLists.txt:
$others"
checked="$checked CMakeLists.txt"

# ---- The banner -----------------------------------------------------------------------
grep -qF "#define EMU_VERSION_TEXT_386 \" $major (DOS 386)\"" emuconf.h ||
    fail "emuconf.h: EMU_VERSION_TEXT_386 is not \" $major (DOS 386)\""
grep -qF "#define EMU_VERSION_TEXT_8086 \" $major (DOS 808X)\"" emuconf.h ||
    fail "emuconf.h: EMU_VERSION_TEXT_8086 is not \" $major (DOS 808X)\""
[ "$("$program" --version)" = "EMUSHIFT $major (DOS 386)  [C++]" ] ||
    fail "$program --version says \"$("$program" --version)\""
holds() { # FILE TEXT: the program FILE holds the bytes TEXT
    [ -z "$1" ] && return 0
    grep -qaF -- "$2" "$1" || fail "$1 does not hold \"$2\""
    checked="$checked $(basename "$(dirname "$1")")/$(basename "$1")"
}
holds "$com" "EMUSHIFT $major (DOS 386)"
holds "$com8086" "EMUSHIFT $major (DOS 808X)"
holds "$exe64" "EMUSHIFT $major (DOS 386)"
holds "$exe32" "EMUSHIFT $major (DOS 386)"
checked="$checked emuconf.h emushift"

# ---- The manual page -------------------------------------------------------------------
grep -qx "[.]Os EMUSHIFT $v" "$man" || fail "$man: no .Os EMUSHIFT $version"
grep -qF "$dos_zip" "$man" || fail "$man does not name $dos_zip"
grep -qE '@[A-Z_]+@' "$man" && fail "$man keeps a @VARIABLE@"
checked="$checked emushift.1"

# ---- The release's artefacts ----------------------------------------------------------
cd "$release"
have() { # NAME: the release holds NAME (else says it skipped it)
    if [ -f "$1" ]; then checked="$checked $1"; return 0; fi
    echo "not in the release (skipped there): $1"
    return 1
}
first_line() { unzip -p "$1" "$2" | head -n 1 | tr -d '\r'; }

if have "$dos_zip"; then
    case "$(first_line "$dos_zip" FILE_ID.DIZ)" in
    "EMUSHIFT $version - "*) ;; *) fail "$dos_zip: FILE_ID.DIZ does not begin EMUSHIFT $version" ;;
    esac
    case "$(first_line "$dos_zip" README.1ST)" in
    "EMUSHIFT $version - "*) ;; *) fail "$dos_zip: README.1ST does not begin EMUSHIFT $version" ;;
    esac
    unzip -p "$dos_zip" EMUSHIFT.DOC | sed -n 2p | grep -qF " EMUSHIFT $version " ||
        fail "$dos_zip: EMUSHIFT.DOC's title is not EMUSHIFT $version"
fi
if have EMUSHIFT.ZIP; then
    unzip -p EMUSHIFT.ZIP APPINFO/EMUSHIFT.LSM | tr -d '\r' | grep -qx "Version: *$v" ||
        fail "EMUSHIFT.ZIP: the LSM's Version is not $version"
    [ "$(first_line EMUSHIFT.ZIP DOC/EMUSHIFT/README.TXT)" = "EMUSHIFT $version for FreeDOS" ] ||
        fail "EMUSHIFT.ZIP: README.TXT is not of EMUSHIFT $version"
    unzip -p EMUSHIFT.ZIP DOC/EMUSHIFT/EMUSHIFT.DOC | sed -n 2p | grep -qF " EMUSHIFT $version " ||
        fail "EMUSHIFT.ZIP: EMUSHIFT.DOC's title is not EMUSHIFT $version"
    unzip -p EMUSHIFT.ZIP SOURCE/EMUSHIFT/SOURCES.ZIP >"$scratch/SOURCES.ZIP"
    unzip -p "$scratch/SOURCES.ZIP" CMakeLists.txt | grep -qx "project(emushift VERSION $v LANGUAGES CXX)" ||
        fail "EMUSHIFT.ZIP: SOURCES.ZIP is not of version $version"
fi
windows=emushift-$version-windows
if have "$windows_zip"; then
    [ "$(unzip -Z1 "$windows_zip" | cut -d/ -f1 | sort -u)" = "$windows" ] ||
        fail "$windows_zip: its one folder is not $windows"
    [ "$(first_line "$windows_zip" "$windows/README.TXT")" = "EMUSHIFT $version for Windows" ] ||
        fail "$windows_zip: README.TXT is not of EMUSHIFT $version"
    unzip -p "$windows_zip" "$windows/EMUSHIFT.TXT" | tr -d '\r' | tail -n 1 |
        grep -q "^EMUSHIFT $v  .*  EMUSHIFT $v\$" ||
        fail "$windows_zip: the footer of EMUSHIFT.TXT is not of EMUSHIFT $version"
fi
for deb in emushift_"$version"_*.deb; do
    have "$deb" || break
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: Version is not $version"
    dpkg-deb -x "$deb" "$scratch/deb"
    zcat "$scratch/deb/usr/share/doc/emushift/changelog.gz" | head -n 1 | grep -qF "emushift ($version)" ||
        fail "$deb: the changelog is not of $version"
    zcat "$scratch/deb/usr/share/man/man1/emushift.1.gz" | grep -qx "[.]Os EMUSHIFT $v" ||
        fail "$deb: the manual page is not of $version"
done
if have "emushift-$version-Linux.tar.gz"; then
    [ "$(tar -tzf "emushift-$version-Linux.tar.gz" | cut -d/ -f1 | sort -u)" = "emushift-$version-Linux" ] ||
        fail "emushift-$version-Linux.tar.gz: its one folder is not emushift-$version-Linux"
fi
if have "emushift-$version.tar.gz"; then
    [ "$(tar -tzf "emushift-$version.tar.gz" | cut -d/ -f1 | sort -u)" = "emushift-$version" ] ||
        fail "emushift-$version.tar.gz: its one folder is not emushift-$version"
    tar -xzOf "emushift-$version.tar.gz" "emushift-$version/CMakeLists.txt" |
        grep -qx "project(emushift VERSION $v LANGUAGES CXX)" ||
        fail "emushift-$version.tar.gz: its CMakeLists.txt is not of version $version"
fi
# No artefact is named for another version.
for name in *; do
    case "$name" in
    SHA256SUMS | EMUSHIFT.ZIP | "$dos_zip" | emushift-"$version".tar.gz | \
        emushift-"$version"-*.tar.gz | emushift_"$version"_*.deb | "$windows_zip") ;;
    *) fail "the release holds $name, which is not named for version $version" ;;
    esac
done

# ---- The README ---------------------------------------------------------------------
cd "$source"
grep -oE 'emushift[-_][0-9]+[.][0-9]+[.][0-9]+|EMUSH[0-9]+[.]ZIP' README.md | sort -u >"$scratch/named"
while IFS= read -r name; do
    case "$name" in
    "emushift-$version" | "emushift_$version" | "$dos_zip") ;;
    *) fail "README.md names $name, not version $version" ;;
    esac
done <"$scratch/named"
for name in "$dos_zip" EMUSHIFT.ZIP "$windows_zip" "emushift_${version}_" \
    "emushift-$version-Linux.tar.gz" "emushift-$version.tar.gz"; do
    grep -qF "$name" README.md || fail "README.md does not name $name"
done
checked="$checked README.md"
echo "ok: version $version in$checked"
