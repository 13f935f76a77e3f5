#!/usr/bin/env bash
# A flood of replies from more distinct MACs than any network holds: the
# command line lists the devices that answered first, up to the table's
# bound, and says the list was cut; under a memory limit too small even for
# that, it says it ran out of memory and exits with its status, never aborts.
set -uo pipefail
cli=$1 flood=$2
failures=0
work=$(mktemp -d)
flooder=
trap 'kill $flooder 2>/dev/null; wait; rm -rf "$work"' EXIT

"$flood" 400000 >"$work/flood.log" 2>&1 &
flooder=$!
for _ in $(seq 100); do grep -q ready "$work/flood.log" && break; sleep 0.05; done
grep -q ready "$work/flood.log" || { echo "FAIL the flood did not start: $(cat "$work/flood.log")"; exit 1; }

# A sanitizer's shadow memory does not fit under an address-space limit.
limited() {
    if [ -n "${ASAN_OPTIONS:-}${TSAN_OPTIONS:-}" ]; then
        [ "$1" = roomy ] && { shift 2; "$@"; return; }
        return 125
    fi
    shift
    prlimit --as="$1" -- "${@:2}"
}

# room | address space | exit status | words on standard error
cases=(
    "roomy|$((1536 << 20))|0|The list stops at 262144 devices"
    "tight|$((400 << 20))|10|out of memory"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r room bytes expected words <<<"$entry"
    limited "$room" "$bytes" "$cli" discover --quiet-wait 700 --max-wait 15000 >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 125 ] && continue
    err=$(head -c 2000 "$work/err")
    if [ "$status" -ne "$expected" ] || [[ $err != *"$words"* ]]; then
        echo "FAIL $room: exit $status (want $expected), stderr: $err"
        failures=$((failures + 1))
    fi
    if [ "$room" = roomy ] && [ "$(wc -l <"$work/out")" -ne 262145 ]; then
        echo "FAIL $room: $(wc -l <"$work/out") lines listed, not the heading and 262144 devices"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
