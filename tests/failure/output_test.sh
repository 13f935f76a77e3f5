#!/usr/bin/env bash
# Output that cannot be written is never a success: every program says so on
# standard error and exits with its status for it, whether standard output is
# /dev/full or a file on a full file system. A reader that goes away early (a
# closed pipe) ends a program quietly. Runs in a private network namespace
# (the commands that discover send), and mounts its small file system in a
# mount namespace of its own.
set -uo pipefail
cli=$1 devsim=$2 window=${3:-}
failures=0
work=$(mktemp -d)
holder=
trap 'kill "$simulator" $holder 2>/dev/null; wait; rm -rf "$work"' EXIT

# 300 devices: far more JSON than the 16 KiB file system below holds.
"$devsim" --devices 300 --no-http >"$work/devsim.log" 2>&1 &
simulator=$!
for _ in $(seq 100); do grep -q ready "$work/devsim.log" && break; sleep 0.05; done
grep -q ready "$work/devsim.log" || { echo "FAIL the simulator did not start"; exit 1; }

full=$work/full
mkdir "$full"
unshare -m --propagation private sh -c "mount -t tmpfs -o size=16k tmpfs '$full' && exec sleep 300" &
holder=$!
# The file system exists only in the holder's mount namespace: commands enter it.
for _ in $(seq 100); do nsenter -t "$holder" -m mountpoint -q "$full" && break; sleep 0.05; done
nsenter -t "$holder" -m mountpoint -q "$full" || { echo "FAIL no small file system in a mount namespace"; exit 1; }
in_full() { nsenter -t "$holder" -m "$@"; }

# target | expected status | command ...
cases=(
    "/dev/full|9|$cli --help"
    "/dev/full|9|$cli --version"
    "/dev/full|9|$cli discover --json"
    "full|9|$cli discover --json"
    "full|9|$cli discover"
    "/dev/full|9|$cli set-ip 02:00:00:00:00:01 127.0.5.10/8 0.0.0.0 --json --no-probe --force"
    "/dev/full|3|$devsim --help"
    "/dev/full|3|$devsim --version"
)
[ -n "$window" ] && cases+=("/dev/full|2|$window --help" "/dev/full|2|$window --version")
for entry in "${cases[@]}"; do
    IFS='|' read -r target expected command <<<"$entry"
    if [ "$target" = full ]; then
        # shellcheck disable=SC2086 # the command is split on purpose
        in_full sh -c 'rm -f "$0/out"; exec "$@" >"$0/out"' "$full" $command 2>"$work/err"
    else
        # shellcheck disable=SC2086
        env -u DISPLAY -u WAYLAND_DISPLAY $command >"$target" 2>"$work/err"
    fi
    status=$?
    err=$(cat "$work/err")
    if [ "$status" -ne "$expected" ] || [[ $err != *"could not write the output: No space left on device"* ]]; then
        echo "FAIL $command >$target: exit $status (want $expected), stderr: $err"
        failures=$((failures + 1))
    fi
done

# A closed pipe, with the pipe's signal and without it (a parent that ignores it).
for ignore in "" "trap '' PIPE;"; do
    err=$(bash -c "$ignore \"\$0\" discover --json | head -c 1 >/dev/null" "$cli" 2>&1 >/dev/null)
    if [ -n "$err" ]; then
        echo "FAIL discover into a closed pipe (${ignore:-signal}) said: $err"
        failures=$((failures + 1))
    fi
done

exit $((failures > 0))
