#!/usr/bin/env bash
# A cable that loses a fifth of the protocol's datagrams each way, 50 devices
# behind it: the repeated request finds (nearly) every device where one request
# finds four in five, and a change whose request or reply was lost still goes
# through, its request sent again. A single request and a single exchange fail
# these bounds far more often than they pass them.
# Usage (inside run-isolated): lossy_link_test.sh CLI SIMULATOR
set -euo pipefail
cli=$1 sim=$2
[[ ${QUILLMERE_NETNS:-} == loopback ]] || { echo "lossy_link_test: run me through run-isolated --loopback" >&2; exit 97; }
here=$(dirname "$(readlink -f "$0")")

export CLI=$cli
exec "$here/../netns/lossy-link" --loss 20 -- "$sim" bash -c '
  set -u
  fail() { echo "FAIL: $*" >&2; exit 1; }
  export XDG_CONFIG_HOME=$(mktemp -d)
  packets() { nft list table inet cable | sed -n "s/.*dport 2362 counter packets \([0-9]*\).*/\1/p"; }

  for run in 1 2 3; do
    before=$(packets)
    found=$("$CLI" discover --json | grep -c "\"mac\"") || true
    sent=$(( $(packets) - before ))
    [ "$found" -ge 44 ] || fail "discovery $run found $found of 50 devices, its request sent $sent times"
    [ "$sent" -ge 3 ] || fail "discovery $run sent its request $sent times"
  done

  # Each change sets the device to a new address, so that each is a change.
  set=0
  for run in 1 2 3; do
    "$CLI" set-ip 02:00:00:00:00:05 10.50.2.$run 255.255.0.0 0.0.0.0 --no-probe --quiet >/dev/null && set=$((set + 1))
  done
  requests=$(grep -c "^NetConfigRequest for 02:00:00:00:00:05" "$QUILLMERE_LOSSY_DEVICES_LOG") || true
  [ "$set" -ge 2 ] || fail "set-ip succeeded $set times of 3 ($requests of its requests reached the device)"
  echo "lossy_link_test: 3 discoveries of at least 44 of 50 devices, set-ip $set of 3"
'
