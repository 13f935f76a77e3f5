#!/usr/bin/env bash
# A change whose reply, or whose restart's reply, is lost on the way: set-ip
# looks for the device by its MAC and says what is true, each with its own
# exit status. The losses are nftables rules in this private namespace (on
# the way in, so that every send still goes out),
# matched on the message type the protocol header carries.
set -uo pipefail
cli=$1 devsim=$2
failures=0
work=$(mktemp -d)
simulator=
trap 'kill $simulator 2>/dev/null; wait; nft delete table inet lost 2>/dev/null; rm -rf "$work"' EXIT

# One device with an address, so that a change is followed by a restart.
"$devsim" --devices 1 --no-http --reboot-silence-ms 0 >"$work/devsim.log" 2>&1 &
simulator=$!
for _ in $(seq 100); do grep -q ready "$work/devsim.log" && break; sleep 0.05; done
grep -q ready "$work/devsim.log" || { echo "FAIL the simulator did not start"; exit 1; }

# Drops the datagrams of one message type: requests (to port 2362) or replies (from it).
lose() {
    nft add rule inet lost in udp "$1" 2362 @th,96,16 "$2" drop
}

# rules | exit status | JSON result | words on standard error
cases=(
    "dport 3|1|no-reply|it still has its old settings"
    "sport 4|0|ok|"
    "sport 6|11|restart-unconfirmed|did not confirm its restart"
    "sport 4,later sport 2|12|unconfirmed|whether it took the settings is not known"
)
n=20
for entry in "${cases[@]}"; do
    IFS='|' read -r rules expected result words <<<"$entry"
    nft delete table inet lost 2>/dev/null
    nft add table inet lost
    nft add chain inet lost in '{ type filter hook input priority 0; }'
    later=
    IFS=',' read -ra parts <<<"$rules"
    for rule in "${parts[@]}"; do
        # shellcheck disable=SC2086 # "sport 4" is two words
        case $rule in later*) later=${rule#later } ;; *) lose $rule ;; esac
    done
    n=$((n + 1))
    for json in "" --json; do
        : >"$work/devsim.log"
        "$cli" set-ip 02:00:00:00:00:01 "127.0.5.$n/8" 0.0.0.0 --force --no-probe --quiet-wait 300 \
            --reply-wait 800 $json >"$work/out" 2>"$work/err" &
        run=$!
        if [ -n "$later" ]; then
            # Once the change went out the device answers no search either.
            for _ in $(seq 200); do grep -q NetConfigRequest "$work/devsim.log" && break; sleep 0.01; done
            # shellcheck disable=SC2086
            lose $later
        fi
        wait "$run"
        status=$?
        if [ -z "$json" ]; then
            [ -n "$words" ] && [[ $(cat "$work/err") != *"$words"* ]] && status="$status, without \"$words\""
        else
            grep -q "\"result\": \"$result\"" "$work/out" || status="$status, not \"result\": \"$result\""
        fi
        if [ "$status" != "$expected" ]; then
            echo "FAIL losing \"$rules\" $json: exit $status (want $expected $result)"
            echo "  stdout: $(cat "$work/out")"; echo "  stderr: $(cat "$work/err")"
            failures=$((failures + 1))
        fi
        # Taken back for the JSON run: the device answers the search again.
        if [ -n "$later" ]; then
            nft flush chain inet lost in
            # shellcheck disable=SC2086
            lose ${parts[0]}
        fi
        n=$((n + 1))
    done
done
exit $((failures > 0))
