#!/usr/bin/env bash
# The desktop program's accessibility tree as a screen reader reads it
# (AT-SPI), on a session bus of the test's own, on a display of its own,
# with a simulated device in the test's private network namespace.
# Usage: accessibility_test.sh QUILLMERE QUILLMERE_DEVSIM [x11|wayland]
# wayland runs the window on Qt's Wayland platform under a headless weston
# instead of on Xvfb: it must start, list the device and open every dialog.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$1 devsim=$2 display=${3:-x11}

if [ -z "${QUILLMERE_A11Y_INSIDE:-}" ]; then
    for tool in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" >/dev/null || { echo "accessibility test: $tool is missing (scripts/setup)" >&2; exit 1; }
    done
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' \
        || { echo "accessibility test: python3-pyatspi is missing (scripts/setup)" >&2; exit 1; }
    # The accessibility bus's socket lives in the runtime folder: without one
    # of this run's own, tests at once would share one bus and each other's
    # windows.
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR=$runtime QUILLMERE_A11Y_INSIDE=1
    if [ "$display" = wayland ]; then
        dbus-run-session -- "$here/with-weston" "$0" "$@"
    else
        xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- "$0" "$@"
    fi
    exit
fi

# Inside the display and the bus. Sends only in the namespace run-isolated made.
[ "${QUILLMERE_NETNS:-}" = loopback ] \
    || { echo "accessibility test: not in a namespace of tests/netns/run-isolated --loopback" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# On Wayland, with-weston has chosen the platform.
[ "$display" = wayland ] || export QT_QPA_PLATFORM=xcb

# A device that refuses the default password, so that Enter Password comes up.
cat >"$work/devices.json" <<'JSON'
[{"mac": "02:00:00:00:00:01", "ip": "127.0.5.10", "mask": "255.0.0.0", "gateway": "0.0.0.0", "password": "own"}]
JSON
"$devsim" --config "$work/devices.json" --no-http >"$work/devsim.log" 2>&1 &
pids+=($!)

run() {
    "$program" >"$work/program.log" 2>&1 &
    local shown=$!
    pids+=("$shown")
    local status=0
    /usr/bin/python3 "$here/accessibility_tree.py" "$1" || status=$?
    kill "$shown" 2>/dev/null || true
    wait "$shown" 2>/dev/null || true
    # A sanitizer build reports while the program runs, which the kill ends;
    # without Qt's Wayland plugin Qt falls back or stops with a warning.
    ! grep -qE 'Sanitizer|runtime error|qt.qpa.plugin|Could not load the Qt platform plugin' "$work/program.log" \
        || status=1
    [ "$status" -eq 0 ] || { sed 's/^/quillmere: /' "$work/program.log" >&2; exit "$status"; }
}

run main
[ "$display" = x11 ] || exit 0
# Two adapters with a link: the adapter choice opens before the main window.
for number in 1 2; do
    ip link add "a11y$number" type veth peer name "a11y${number}p"
    ip addr add "10.77.$number.1/24" dev "a11y$number"
    ip link set "a11y$number" up
    ip link set "a11y${number}p" up
done
run adapters
