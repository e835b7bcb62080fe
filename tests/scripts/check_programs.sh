#!/bin/sh
# scripts/programs.sh on this build directory names each program a sysop
# installs: the ones the build made with their sizes, the others with why
# not (the 8086 DOS program without Open Watcom, the Windows programs
# without the cross build), and no test program (emushift-8086).
#   sh check_programs.sh PROGRAMS_SH BUILD DOS DOS8086 WINDOWS
# (each of the last three 1 when the build makes those programs, else 0).
set -eu
programs=$1 build=$2 dos=$3 dos8086=$4 windows=$5
have=$(sh "$programs" "$build")
problems=""
# A line of the listing must be there.
want() {
    printf '%s\n' "$have" | grep -qxF -- "$1" || problems="$problems  no line \"$1\"
"
}
size() {
    echo "$(($(wc -c <"$build/$1")))"
}
# A program the build makes: its size; one it does not: the reason.
built() {
    if [ -f "$build/$1" ]; then
        want "  $1: $(size "$1") bytes, $2"
    else
        problems="$problems  $build/$1 is not there
"
    fi
}
not_built() {
    printf '%s\n' "$have" | grep -q -- "^  $1, $2: $3" || problems="$problems  no line saying $1 was not built: $3
"
}
built emushift "the Linux program"
if [ "$dos" = 1 ]; then
    built EMUSHIFT.COM "the DOS program for the 80386 and later"
else
    not_built EMUSHIFT.COM "the DOS program for the 80386 and later" "configured with -DEMUSHIFT_DOS=OFF"
fi
if [ "$dos8086" = 1 ]; then
    built dos8086/EMUSHIFT.COM "the DOS program for any PC from the 8088 on"
elif [ "$dos" = 1 ]; then
    not_built dos8086/EMUSHIFT.COM "the DOS program for any PC from the 8088 on" "Open Watcom not found"
fi
if [ "$windows" = 1 ]; then
    built windows-x86_64/emushift.exe "the Windows program for 64-bit Windows"
    built windows-i686/emushift.exe "the Windows program for 32-bit Windows"
else
    not_built windows-x86_64/emushift.exe "the Windows program for 64-bit Windows" ""
    not_built windows-i686/emushift.exe "the Windows program for 32-bit Windows" ""
fi
case "$have" in
*emushift-8086*) problems="$problems  the test program emushift-8086 is listed
" ;;
esac
if [ -n "$problems" ]; then
    printf 'scripts/programs.sh printed:\n%s\nand:\n%s' "$have" "$problems"
    exit 1
fi
echo "ok: the programs a sysop installs"
