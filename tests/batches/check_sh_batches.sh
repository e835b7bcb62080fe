#!/bin/sh
# The Linux door batches every manual ships (packaging/manual/door-*.sh), run
# by sh against a stub emushift that ends with each status: the door runs,
# and emushift's second call after it, on 0 and 3 alone; on every other
# status the batch says so and ends with 1 before the door.
# Usage: check_sh_batches.sh BATCH...
set -eu
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for batch in "$@"; do
    batch=$(cd "$(dirname "$batch")" && pwd)/$(basename "$batch")
    # The switches it calls: the first before the door, the second after it.
    first=$(grep -m1 '^emushift ' "$batch" | cut -d' ' -f2)
    second=$(grep '^emushift ' "$batch" | tail -n 1 | cut -d' ' -f2)
    for status in 0 1 2 3 4 5 255; do
        dir=$scratch/$(basename "$batch" .sh)-$status
        mkdir -p "$dir/bin"
        printf '#!/bin/sh\necho "$*" >>calls\nexit %s\n' "$status" >"$dir/bin/emushift"
        printf '#!/bin/sh\necho door >>calls\n' >"$dir/thedoor"
        chmod +x "$dir/bin/emushift" "$dir/thedoor"
        ended=0
        (cd "$dir" && PATH="$dir/bin:$PATH" sh "$batch" >out 2>&1) || ended=$?
        calls=$(tr '\n' ' ' <"$dir/calls")
        case $status in
        # Ready, the batch ends as the second call does (the stub's status).
        0 | 3) want_calls="$first door $second " want_end=$status ;;
        *) want_calls="$first " want_end=1 ;;
        esac
        if [ "$calls" != "$want_calls" ] || [ "$ended" -ne "$want_end" ]; then
            echo "FAIL: $batch with status $status: ran \"$calls\" and ended with $ended," \
                "not \"$want_calls\" and $want_end" >&2
            fail=1
        elif [ "$want_calls" = "$first " ] && ! grep -q 'could not be prepared' "$dir/out"; then
            echo "FAIL: $batch with status $status: the trouble line is not shown" >&2
            fail=1
        fi
    done
done
[ "$fail" -eq 0 ] && echo "ok: $* on statuses 0 to 5 and 255"
exit "$fail"
