#!/usr/bin/env bash
# The Windows window under Wine on the test's own display, against the Linux
# simulator behind the first of two adapters: tests/win32/window_driver.cpp
# drives it through one scenario, from the adapter choice to the close.
# Runs inside tests/netns/run-isolated --adapters, under xvfb-run.
#
#   window_test.sh WINDOW_DRIVER.exe QUILLMERE.exe RUN_WINE LINUX_DEVSIM [SCREENSHOT_DIR]
set -euo pipefail
driver=$1 program=$2 run_wine=$3 devsim=$4 screenshots=${5:-}

fail() { echo "window test: $*" >&2; exit 1; }
[ -x "$devsim" ] || fail "no $devsim: build the Linux tree first (scripts/test does)"
[ "${QUILLMERE_NETNS:-}" = adapters ] || fail "run me inside tests/netns/run-isolated --adapters"

work=$(mktemp -d)
simulator=
cleanup() {
    [ -z "$simulator" ] || kill "$simulator" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Behind adapter A (10.50.0.2): one device without an address, two with
# one, of which one wants a password of its own. Their pages are served.
cat >"$work/devices.json" <<'DEVICES'
[
  {"mac": "00:0A:1B:00:10:02", "ip": "10.99.0.20", "mask": "255.255.0.0", "gateway": "10.99.0.1",
   "name": "Lab bridge", "productCode": 1},
  {"mac": "00:0A:1B:00:10:03", "ip": "0.0.0.0", "mask": "0.0.0.0", "gateway": "0.0.0.0",
   "name": "New camera", "productCode": 8},
  {"mac": "00:0A:1B:00:10:04", "ip": "10.99.0.30", "mask": "255.255.0.0", "gateway": "10.99.0.1",
   "name": "Rack console", "productCode": 5, "password": "demo",
   "refusalMessage": "Wrong password for Rack console"}
]
DEVICES
"$devsim" --config "$work/devices.json" --interface qa1 --hex >"$work/wire" 2>&1 &
simulator=$!
for _ in $(seq 100); do
    grep -q '^ready' "$work/wire" && break
    sleep 0.05
done
grep -q '^ready' "$work/wire" || fail "the simulator did not start: $(cat "$work/wire")"

# Both programs in one Wine prefix and server: the driver starts the window.
cp "$driver" "$program" "$work/"
shots=
if [ -n "$screenshots" ]; then
    mkdir -p "$work/shots"
    shots='Z:'${work//\//\\}'\shots'
fi
status=0
"$run_wine" "$work/${driver##*/}" 'Z:'"${work//\//\\}"'\'"${program##*/}" 'Z:'"${work//\//\\}"'\pages.log' $shots \
    || status=$?
[ "$status" = 0 ] || { sed 's/^/simulator: /' "$work/wire" >&2; fail "the driver failed ($status)"; }

if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
    for shot in "$work"/shots/*.bmp; do
        name=${shot##*/}
        convert "$shot" "$screenshots/${name%.bmp}.png"
    done
fi

# The requests on the wire: every discovery, the change with the default
# password, the refusal's two attempts.
grep -E '^[A-Za-z]+Request' "$work/wire" | sed 's/ from .*//' >"$work/requests"
cat "$work/requests"
