#!/usr/bin/env bash
# The Windows command line under Wine and the Linux one, each against a fresh
# Linux simulator: the same output, the same exit statuses and the same
# requests on the wire, byte for byte. Runs inside tests/netns/run-isolated.
#
# Then the Windows simulator under Wine answers the Linux command line alike.
#
#   windows_cli_test.sh WINDOWS_CLI.exe RUN_WINE LINUX_CLI LINUX_DEVSIM WINDOWS_DEVSIM.exe
set -euo pipefail
windows_cli=$1 run_wine=$2 linux_cli=$3 devsim=$4 windows_devsim=$5

fail() { echo "windows cli test: $*" >&2; exit 1; }
for program in "$linux_cli" "$devsim"; do
    [ -x "$program" ] || fail "no $program: build the Linux tree first, it is the reference (scripts/test does)"
done
[ -f "$windows_cli" ] || fail "no $windows_cli"

work=$(mktemp -d)
simulator=
cleanup() {
    [ -z "$simulator" ] || stop_simulator
    rm -rf "$work"
}
trap cleanup EXIT

# A device with a name beyond ASCII and a password of its own, and one
# without an address that takes the default password.
cat >"$work/devices.json" <<'DEVICES'
[
  {"mac": "02:00:00:00:07:01", "ip": "127.0.7.10", "mask": "255.0.0.0", "gateway": "127.0.0.1",
   "name": "Caf\u00e9 \u2603 lobby", "productText": "Tarq \u00dcberbr\u00fccke", "password": "site"},
  {"mac": "02:00:00:00:07:02", "ip": "0.0.0.0", "name": "New camera"}
]
DEVICES

# A fresh simulator that logs into $1/wire: the Linux one, or the program
# given after the folder.
start_simulator() {
    local out=$1
    shift
    [ $# -gt 0 ] || set -- "$devsim"
    mkdir "$out"
    "$@" --config "$work/devices.json" --hex >"$out/wire" 2>&1 &
    simulator=$!
    # Wine takes a few seconds to start.
    for _ in $(seq 400); do
        grep -q '^ready' "$out/wire" && return
        sleep 0.05
    done
    fail "the simulator did not start: $(cat "$out/wire")"
}
stop_simulator() {
    # Under Wine, the program itself hears Ctrl+C; its runner would wait for it.
    local windows_program
    windows_program=$(pgrep -P "$simulator" -f '\.exe' || true)
    kill ${windows_program:+-INT} "${windows_program:-$simulator}" 2>/dev/null || true
    wait "$simulator" 2>/dev/null || true
    simulator=
}

# The commands of one side; every output and exit status goes into $1.
run_side() {
    local out=$1
    shift
    start_simulator "$out"
    local step=0
    run() {
        step=$((step + 1))
        local status=0
        "$@" >"$out/$step.out" 2>"$out/$step.err" </dev/null || status=$?
        echo "$status" >"$out/$step.status"
    }
    run "$@" discover --json
    run "$@" discover
    run "$@" set-ip 02:00:00:00:07:02 127.0.7.20 255.0.0.0 0.0.0.0 --json
    step=$((step + 1))
    status=0
    echo site | "$@" set-ip 02:00:00:00:07:01 127.0.7.30/8 127.0.0.1 --password-stdin --no-probe --json \
        >"$out/$step.out" 2>"$out/$step.err" || status=$?
    echo "$status" >"$out/$step.status"
    run "$@" discover --json
    stop_simulator
    # Windows ends its lines with CRLF; the sender's port is the system's choice.
    sed -i 's/\r$//' "$out"/*.out "$out"/*.err
    sed -i -E 's/ from 127\.0\.0\.1:[0-9]+/ from 127.0.0.1/' "$out/wire"
}

run_side "$work/linux" "$linux_cli"
run_side "$work/windows" "$run_wine" "$windows_cli"

# The reference must itself have done what it should, or equal outputs prove nothing.
grep -q 'Caf\\u00e9 \\u2603 lobby' "$work/linux/1.out" || fail "the Linux program did not list the device: $(cat "$work/linux/1.err")"
grep -q '"result": "ok"' "$work/linux/4.out" || fail "the Linux program did not set the address: $(cat "$work/linux/4.err")"
[ "$(grep -c '^  [0-9a-f]*$' "$work/linux/wire")" -ge 6 ] || fail "the simulator logged no request bytes"

for file in "$work"/linux/*; do
    name=$(basename "$file")
    diff -u "$file" "$work/windows/$name" >"$work/diff" || fail "the Windows program differs in $name:
$(cat "$work/diff")"
done
# The default password from the registry, where "reg add" puts it: one Wine
# run for both, since every run gets a fresh copy of the prefix.
start_simulator "$work/registry"
windows_path="Z:${windows_cli//\//\\}"
"$run_wine" cmd /c "reg add HKCU\\Software\\Tarq\\quillmere /v DefaultPassword /t REG_SZ /d site /f >NUL && $windows_path set-ip 02:00:00:00:07:01 127.0.7.30/8 127.0.0.1 --no-probe --json" \
    </dev/null >"$work/registry/out" 2>&1 || fail "set-ip with the registry's default password failed: $(cat "$work/registry/out")"
stop_simulator
first=$(grep -A1 '^NetConfigRequest' "$work/registry/wire" | sed -n 2p)
[ "${first: -10}" = 0473697465 ] || fail "the first NetConfigRequest does not carry the registry's password: $first"

# The Windows simulator (without web pages) answers as the Linux one does.
start_simulator "$work/devsim" "$run_wine" "$windows_devsim" --no-http
"$linux_cli" discover --json >"$work/devsim/1.out" || fail "nothing found at the Windows simulator"
cmp -s "$work/devsim/1.out" "$work/linux/1.out" || fail "the Windows simulator's devices differ:
$(diff -u "$work/linux/1.out" "$work/devsim/1.out")"
"$linux_cli" set-ip 02:00:00:00:07:02 127.0.7.20 255.0.0.0 0.0.0.0 --no-probe >/dev/null \
    || fail "the Windows simulator did not take an address"
"$linux_cli" discover --json | grep -q '"ip": "127.0.7.20"' || fail "the Windows simulator kept its old address"
stop_simulator

echo "windows cli test: passed ($(grep -c '^  ' "$work/linux/wire") requests alike)"
