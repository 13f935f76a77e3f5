#!/usr/bin/env bash
# A host with two cables, each to a device network of its own, and no
# multicast route: --adapter all lists the devices behind both cables, each
# with its adapter; a change to a device behind the second cable leaves
# through that cable; a cable pulled during the search is named while the
# devices behind the other are listed.
# Usage (inside run-isolated): two_cables_test.sh CLI SIMULATOR
set -euo pipefail
cli=$1 sim=$2
[[ ${QUILLMERE_NETNS:-} == loopback ]] || { echo "two_cables_test: run me through run-isolated --loopback" >&2; exit 97; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# A field host routes no multicast anywhere: each request must be aimed.
ip route del 224.0.0.0/4

tag=qm2c-$$-$RANDOM
simulators=()
cleanup() {
    for pid in "${simulators[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    ip netns del "$tag-a" 2>/dev/null || true
    ip netns del "$tag-b" 2>/dev/null || true
}
trap cleanup EXIT

# cable HOST-LINK NET: HOST-LINK here at 10.NET.0.2, its peer in namespace
# $tag-<a|b> at 10.NET.0.3 with the multicast route a device's side has.
cable() {
    local link=$1 net=$2 ns=$tag-$3
    ip netns add "$ns"
    ip link add "$link" type veth peer name "${link}p"
    ip link set "${link}p" netns "$ns"
    ip addr add "10.$net.0.2/24" dev "$link"
    ip link set "$link" up
    ip netns exec "$ns" sh -c "ip link set lo up; ip addr add 10.$net.0.3/24 dev ${link}p; ip link set ${link}p up;
                               ip route add 224.0.0.0/4 dev ${link}p"
}
cable c0 50 a
cable e0 70 b

# Two devices behind each cable, with MACs of their own, and behind e0 also
# one that answers with the MAC of c0's first device: one device heard on both.
config=$(mktemp)
trap 'cleanup; rm -f "$config"' EXIT
cat >"$config" <<'EOF'
[{"mac": "02:00:00:00:70:01", "ip": "10.70.0.11", "mask": "255.255.255.0", "name": "Behind e0 one"},
 {"mac": "02:00:00:00:70:02", "ip": "10.70.0.12", "mask": "255.255.255.0", "name": "Behind e0 two"},
 {"mac": "02:00:00:00:00:01", "ip": "10.50.0.11", "mask": "255.255.255.0", "name": "Device 1"}]
EOF
ip netns exec "$tag-a" "$sim" --devices 2 --first-address 10.50.0.11 --interface c0p --no-http >/dev/null 2>&1 &
simulators+=($!)
ip netns exec "$tag-b" "$sim" --config "$config" --interface e0p --no-http --reboot-silence-ms 200 >/dev/null 2>&1 &
simulators+=($!)
for ns in a b; do
    for _ in $(seq 250); do
        [[ -z $(ip netns exec "$tag-$ns" ss -Hlun 'sport = :2362') ]] || break
        sleep 0.02
    done
done

# One search, both groups, each device with the adapter it answered on; the
# one heard on both is one row with both adapters.
listing=$("$cli" discover --adapter all --json --quiet-wait 300)
seen=$(jq -r '.[] | "\(.ip) \([.adapter, .otherAdapter] | map(select(. != "")) | sort | join(","))"' <<<"$listing")
expected=$'10.50.0.11 10.50.0.2,10.70.0.2\n10.50.0.12 10.50.0.2\n10.70.0.11 10.70.0.2\n10.70.0.12 10.70.0.2'
[[ $seen == "$expected" ]] || fail "discover --adapter all listed:"$'\n'"$seen"
table=$("$cli" discover --adapter all --quiet-wait 300)
grep -q '^10\.70\.0\.11 .*10\.70\.0\.2 (e0)$' <<<"$table" || fail "the table shows no adapter column:"$'\n'"$table"

# The wire counts each cable's requests by type (after the magic): 1
# discovery, 3 the NetConfigRequest.
nft add table inet wire
nft add chain inet wire out '{ type filter hook output priority 0; }'
for link in c0 e0; do
    for type in 1 3; do
        nft add rule inet wire out oifname "$link" udp dport 2362 @th,96,16 $type counter comment "\"$link-$type\""
    done
done
counted() { nft -j list chain inet wire out | jq "[.nftables[].rule? | select(.comment == \"$1\") | .expr[] | .counter?.packets | select(.)] | add"; }

# The change to a device behind e0 leaves through e0, and through e0 only.
"$cli" set-ip 02:00:00:00:70:02 10.70.0.42 255.255.255.0 0.0.0.0 --adapter all --no-probe --quiet-wait 300 ||
    fail "set-ip through e0 failed"
[[ $(counted e0-3) -ge 1 ]] || fail "no NetConfigRequest left through e0"
[[ $(counted c0-3) -eq 0 ]] || fail "a NetConfigRequest left through c0"

# A cable pulled while the search waits (once its request has gone out of
# e0): e0 is named, c0's devices listed.
sent=$(counted e0-1)
(
    for _ in $(seq 500); do
        [[ $(counted e0-1) -le $sent ]] || break
        sleep 0.01
    done
    ip netns exec "$tag-b" ip link set e0p down
) &
puller=$!
errors=$(mktemp)
listing=$("$cli" discover --adapter all --json --quiet-wait 1500 2>"$errors") || fail "discover failed: $(cat "$errors")"
wait "$puller"
grep -q '10\.70\.0\.2 (e0) lost its link' "$errors" || fail "the pulled cable was not named: $(cat "$errors")"
jq -e 'map(.ip) | index("10.50.0.11") and index("10.50.0.12")' <<<"$listing" >/dev/null ||
    fail "c0's devices are missing: $listing"
rm -f "$errors"
echo "two cables: ok"
