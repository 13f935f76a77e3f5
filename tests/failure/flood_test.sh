#!/usr/bin/env bash
# A flood of replies from more distinct MACs than any network holds: the
# command line lists the devices that answered first, up to the table's
# bound, and says the list was cut; under a memory limit of 64 MiB it does
# that or says it ran out of memory, with its status, and never aborts (the
# flood once took gigabytes, and aborted under such a limit).
set -uo pipefail
cli=$1 flood=$2
failures=0
work=$(mktemp -d)
flooder=
trap 'kill $flooder 2>/dev/null; wait; rm -rf "$work"' EXIT

# A flood of its own for each run: one still answering an earlier run's
# repeated requests would come too late.
start_flood() {
    kill $flooder 2>/dev/null
    wait $flooder 2>/dev/null
    "$flood" 400000 >"$work/flood.log" 2>&1 &
    flooder=$!
    for _ in $(seq 100); do grep -q ready "$work/flood.log" && return; sleep 0.05; done
    echo "FAIL the flood did not start: $(cat "$work/flood.log")"
    exit 1
}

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
    "tight|$((64 << 20))|10|out of memory"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r room bytes expected words <<<"$entry"
    start_flood
    limited "$room" "$bytes" "$cli" discover --quiet-wait 700 --max-wait 15000 >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 125 ] && continue
    # A build whose libraries alone do not fit under the tight limit shows nothing.
    [ "$status" -eq 127 ] && grep -q "error while loading shared libraries" "$work/err" && continue
    err=$(head -c 2000 "$work/err")
    # Where the bound is reached first, the tight run lists as the roomy one does.
    if [ "$room" = tight ] && [ "$status" -eq 0 ]; then
        expected=0 words="The list stops at 262144 devices"
    fi
    if [ "$status" -ne "$expected" ] || [[ $err != *"$words"* ]]; then
        echo "FAIL $room: exit $status (want $expected), stderr: $err"
        failures=$((failures + 1))
    fi
    if [ "$expected" -eq 0 ] && [ "$(wc -l <"$work/out")" -ne 262145 ]; then
        echo "FAIL $room: $(wc -l <"$work/out") lines listed, not the heading and 262144 devices"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
