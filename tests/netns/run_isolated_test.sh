#!/usr/bin/env bash
# Checks the private-network wrapper itself: what each mode builds, that the
# command's status comes through, and that it refuses rather than falls back.
set -uo pipefail

isolate=$1
failures=0

check() {
    local what=$1 expected=$2 actual=$3
    if [[ $actual != "$expected" ]]; then
        echo "FAIL: $what: expected [$expected], got [$actual]" >&2
        failures=$((failures + 1))
    fi
}

outer=$(readlink /proc/self/ns/net)

"$isolate" 2>/dev/null
check "no arguments" 2 $?
"$isolate" --bridged -- true 2>/dev/null
check "unknown mode" 2 $?
"$isolate" --loopback true 2>/dev/null
check "missing --" 2 $?

"$isolate" --loopback -- sh -c 'exit 7'
check "exit status" 7 $?

inner=$("$isolate" --loopback -- readlink /proc/self/ns/net)
[[ -n $inner && $inner != "$outer" ]]
check "a namespace of its own" 0 $?

check "loopback addresses" "lo 127.0.0.1/8" \
    "$("$isolate" --loopback -- ip -4 -o addr show | awk '{print $2, $4}' | tr '\n' ' ' | sed 's/ $//')"
check "multicast through lo" "224.0.0.0/4 dev lo scope link src 127.0.0.1" \
    "$("$isolate" --loopback -- ip route show 224.0.0.0/4 | sed 's/ *$//')"
check "a local range outside loopback" "local 10.99.0.0/16 dev lo scope host" \
    "$("$isolate" --loopback -- ip route show table local 10.99.0.0/16 | sed 's/ *$//')"
check "environment" "loopback yes" \
    "$("$isolate" --loopback -- sh -c '[ "$QUILLMERE_NETNS_ID" = "$(readlink /proc/self/ns/net)" ] && echo "$QUILLMERE_NETNS yes"')"

check "adapter addresses" "qa0 10.50.0.2/24 qb0 10.60.0.2/24" \
    "$("$isolate" --adapters -- ip -4 -o addr show | awk '$2 != "lo" {print $2, $4}' | tr '\n' ' ' | sed 's/ $//')"

# A field host: one address, no route at all but its own subnet's, and a device behind the cable.
check "a field host without the simulator" 97 "$(QUILLMERE_DEVSIM= "$isolate" --cable -- true 2>/dev/null; echo $?)"
if [[ -x ${QUILLMERE_DEVSIM:-} ]]; then
    check "cable addresses and routes" "c0 10.50.0.2/24|10.50.0.0/24 dev c0 proto kernel scope link src 10.50.0.2" \
        "$("$isolate" --cable -- sh -c 'ip -4 -o addr show | awk "\$2 != \"lo\" {print \$2, \$4}";
                                         echo "|$(ip route show | sed "s/ *$//")"' | tr -d '\n')"
fi

# Told it is already inside while it is not: it must refuse, not run.
QUILLMERE_NETNS_STAGE=inside QUILLMERE_NETNS_OUTER=$outer "$isolate" --loopback -- echo ran 2>/dev/null
check "refuses the namespace it started in" 97 $?

if [[ $failures -gt 0 ]]; then
    exit 1
fi
echo "run-isolated: all checks passed"
