#!/usr/bin/env bash
# The Windows installer and window under Wine on the test's own display,
# against the Linux simulator behind the first of two adapters:
# tests/win32/window_driver.cpp installs an older version and this one over
# it, drives the installed window through one scenario from the adapter
# choice to the close, starts it again on the second adapter, behind which
# 5,000 devices answer, and uninstalls it. Runs inside
# tests/netns/run-isolated --adapters, under xvfb-run.
#
#   window_test.sh WINDOW_DRIVER.exe PREVIOUS.msi CURRENT.msi RUN_WINE LINUX_DEVSIM [SCREENSHOT_DIR]
set -euo pipefail
driver=$1 previous=$2 current=$3 run_wine=$4 devsim=$5 screenshots=${6:-}

fail() { echo "window test: $*" >&2; exit 1; }
[ -x "$devsim" ] || fail "no $devsim: build the Linux tree first (scripts/test does)"
[ "${QUILLMERE_NETNS:-}" = adapters ] || fail "run me inside tests/netns/run-isolated --adapters"

work=$(mktemp -d)
simulators=()
cleanup() {
    for simulator in "${simulators[@]}"; do kill "$simulator" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Behind adapter A (10.50.0.2): one device without an address, two with
# one, of which one wants a password of its own and one has a name beyond
# ASCII with a control and a bidirectional control in it ("Café", BEL,
# U+202E). Their pages are served.
cat >"$work/devices.json" <<'DEVICES'
[
  {"mac": "00:0A:1B:00:10:02", "ip": "10.99.0.20", "mask": "255.255.0.0", "gateway": "10.99.0.1",
   "nameHex": "436166c3a907e280ae", "productCode": 1},
  {"mac": "00:0A:1B:00:10:03", "ip": "0.0.0.0", "mask": "0.0.0.0", "gateway": "0.0.0.0",
   "name": "New camera", "productCode": 8},
  {"mac": "00:0A:1B:00:10:04", "ip": "10.99.0.30", "mask": "255.255.0.0", "gateway": "10.99.0.1",
   "name": "Rack console", "productCode": 5, "password": "demo",
   "refusalMessage": "Wrong password for Rack console"}
]
DEVICES
"$devsim" --config "$work/devices.json" --interface qa1 --hex >"$work/wire" 2>&1 &
simulators+=($!)
# Behind adapter B (10.60.0.2): 5,000 devices from 10.99.1.1 on.
"$devsim" --devices 5000 --first-address 10.99.1.1 --interface qb1 --no-http >"$work/many" 2>&1 &
simulators+=($!)
for log in wire many; do
    for _ in $(seq 100); do
        grep -q '^ready' "$work/$log" && break
        sleep 0.05
    done
    grep -q '^ready' "$work/$log" || fail "a simulator did not start: $(cat "$work/$log")"
done

# Everything in one Wine prefix and server: the driver runs the installer
# and starts the window.
cp "$driver" "$work/"
cp "$previous" "$work/previous.msi"
cp "$current" "$work/current.msi"
windows_work='Z:'${work//\//\\}
shots=()
if [ -n "$screenshots" ]; then
    mkdir -p "$work/shots"
    shots=("$windows_work\shots")
fi
status=0
"$run_wine" "$work/${driver##*/}" "$windows_work\previous.msi" "$windows_work\current.msi" "$windows_work\pages.log" \
    "${shots[@]}" || status=$?
[ "$status" = 0 ] || { sed 's/^/simulator: /' "$work/wire" >&2; fail "the driver failed ($status)"; }

if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
    for shot in "$work"/shots/*.bmp; do
        name=${shot##*/}
        convert "$shot" "$screenshots/${name%.bmp}.png"
    done
fi

# The requests on the wire, byte for byte: the discovery, the change of the
# device without an address with the default password (no reboot asked:
# it had none), the next discovery, the change refused with the default
# password and with the one typed, and the discovery of F5: the requests
# as the engine both windows share lays them out.
# A discovery repeats its request within its quiet wait: its repeats count
# as one here.
sed -n 's/ from [0-9.:]*$//; /^[A-Za-z]*Request/{p;n;p}' "$work/wire" \
    | awk 'NR % 2 { name = $0; next } !(name == "DiscoveryRequest" && last == "DiscoveryRequest") { print name; print } { last = name }' \
    >"$work/requests"
cat >"$work/expected" <<'WIRE'
DiscoveryRequest
  5441525100010006ffffffffffff
NetConfigRequest for 00:0A:1B:00:10:03 ip=10.99.0.10 mask=255.255.0.0 gateway=10.99.0.1 password=accepted
  54415251000300170a63000affff00000a630001000a1b0010030471687a74
DiscoveryRequest
  5441525100010006ffffffffffff
NetConfigRequest for 00:0A:1B:00:10:04 ip=10.99.0.31 mask=255.255.0.0 gateway=10.99.0.1 password=refused
  54415251000300170a63001fffff00000a630001000a1b0010040471687a74
NetConfigRequest for 00:0A:1B:00:10:04 ip=10.99.0.31 mask=255.255.0.0 gateway=10.99.0.1 password=refused
  54415251000300180a63001fffff00000a630001000a1b0010040577726f6e67
DiscoveryRequest
  5441525100010006ffffffffffff
WIRE
diff -u "$work/expected" "$work/requests" || fail "the requests on the wire differ from those expected"
echo "window test: passed"
