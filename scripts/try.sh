#!/bin/sh
# Installs what the build needs, builds EMUSHIFT and runs it on the sample drop file in a scratch directory:
# /D shows it, /I lowers its emulation, /D shows it again, /O puts it back.
# Each command is named before its screen (every run clears the screen) and
# followed by its exit status; the programs a sysop installs (their sizes,
# and why any was not built) and all the statuses are summed up at the end,
# where no screen clears them away.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/install-deps.sh" build
echo "Building EMUSHIFT in $top/build (without the tests) ..."
cmake -S "$top" -B "$top/build" -DEMUSHIFT_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"${EMUSHIFT_JOBS:-$(nproc)}" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/samples/DORINFO1.DEF" "$top/samples/EXITINFO.BBS" "$work"
cd "$work"
statuses=""
for args in "/D" "/I /D" "/O"; do
    echo
    echo "\$ emushift $args"
    sleep 2
    status=0
    # shellcheck disable=SC2086
    "$top/build/emushift" $args || status=$?
    echo "(exit status $status)"
    statuses="$statuses  emushift $args: exit status $status
"
    sleep 2
done
echo
sh "$top/scripts/programs.sh" "$top/build"
echo "Ran in a scratch directory on samples/DORINFO1.DEF and samples/EXITINFO.BBS:"
printf "%s" "$statuses"
