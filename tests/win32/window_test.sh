#!/usr/bin/env bash
# The Windows installer and window under Wine on the test's own display,
# against the Linux simulator behind the first of two adapters:
# tests/win32/window_driver.cpp installs an older version and this one over
# it, drives the installed window through one scenario from the adapter
# choice to the close, starts it again on the second adapter, behind which
# 5,000 devices answer, and uninstalls it. Then the Linux window goes
# through the same steps against the same devices (tests/win32/
# linux_window_steps.py, through AT-SPI), and both windows' requests on the
# wire must be the same. Runs inside tests/netns/run-isolated --adapters,
# under xvfb-run.
#
#   window_test.sh WINDOW_DRIVER.exe PREVIOUS.msi CURRENT.msi RUN_WINE LINUX_DEVSIM LINUX_WINDOW [SCREENSHOT_DIR]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
driver=$1 previous=$2 current=$3 run_wine=$4 devsim=$5 linux_window=$6 screenshots=${7:-}

fail() { echo "window test: $*" >&2; exit 1; }
for built in "$devsim" "$linux_window"; do
    [ -x "$built" ] || fail "no $built: build the Linux tree first (scripts/test does)"
done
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
started() {
    for _ in $(seq 100); do
        grep -q '^ready' "$1" && return
        sleep 0.05
    done
    fail "a simulator did not start: $(cat "$1")"
}
"$devsim" --config "$work/devices.json" --interface qa1 --hex >"$work/wire" 2>&1 &
simulators+=($!)
# Behind adapter B (10.60.0.2): 5,000 devices from 10.99.1.1 on.
"$devsim" --devices 5000 --first-address 10.99.1.1 --interface qb1 --no-http >"$work/many" 2>&1 &
simulators+=($!)
started "$work/wire"
started "$work/many"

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

# The Linux window for the same steps, against the same devices afresh (the
# camera without an address again), on a session bus of its own for AT-SPI;
# its browser writes down what it was asked to open.
kill "${simulators[0]}"
wait "${simulators[0]}" 2>/dev/null || true
"$devsim" --config "$work/devices.json" --interface qa1 --hex >"$work/linux-wire" 2>&1 &
simulators+=($!)
started "$work/linux-wire"
mkdir -p "$work/bin" "$work/config"
mkdir -m 700 "$work/runtime"
: >"$work/linux-pages"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/linux-pages" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
status=0
# The accessibility bus's socket lives in the runtime folder: one of its own.
PATH=$work/bin:$PATH XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    dbus-run-session -- bash -c '"$1" >"$2" 2>&1 & shown=$!
        /usr/bin/python3 "$3" "$4"; status=$?
        kill $shown; wait $shown 2>/dev/null; exit $status' \
    _ "$linux_window" "$work/linux-window.log" "$here/linux_window_steps.py" "$work/linux-pages" || status=$?
[ "$status" = 0 ] || { sed 's/^/quillmere: /' "$work/linux-window.log" >&2; fail "the Linux window's steps failed"; }

# The requests on the wire, byte for byte: the discovery, the change of the
# device without an address with the default password, the next discovery,
# the change refused with the default password and with the one typed, and
# the discovery of Refresh. A discovery repeats its request within its quiet
# wait: its repeats count as one here.
requests() {
    sed -n 's/ from [0-9.:]*$//; /^[A-Za-z]*Request/{p;n;p}' "$1" \
        | awk 'NR % 2 { name = $0; next } !(name == "DiscoveryRequest" && last == "DiscoveryRequest") { print name; print } { last = name }'
}
requests "$work/wire" >"$work/windows-requests"
requests "$work/linux-wire" >"$work/linux-requests"
[ "$(grep -c '^NetConfigRequest' "$work/windows-requests")" = 3 ] \
    || fail "the Windows window's requests are not the three changes: $(cat "$work/windows-requests")"
diff -u "$work/linux-requests" "$work/windows-requests" \
    || fail "the Windows window's requests on the wire (+) differ from the Linux window's (-)"
echo "window test: passed"
