#!/usr/bin/env bash
# The command line's `discover --json` with many simulated devices: devices
# found, wall time, CPU time and peak memory, beside the bare receive loop that
# is the floor. Every command line given is measured in the same run, in turn
# with the floor, so that two builds compare side by side. Sends, so it runs
# only in a private namespace:
#   tests/netns/run-isolated --loopback -- bench/cli_bench.sh \
#     --build build-rel [--counts "5000 50000"] [--runs 3] [CLI ...]
# CLI defaults to the build's own quillmere-cli; the simulator and the floor
# come from --build.
set -euo pipefail

build=build
counts="5000 50000"
runs=3
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --counts) counts=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
    esac
done
clis=("$@")
[[ ${#clis[@]} -gt 0 ]] || clis=("$build/tools/cli/quillmere-cli")
devsim=$build/tools/devsim/quillmere-devsim
floor=$build/bench/quillmere_bench_plain_receive

work=$(mktemp -d)
simulator=
cleanup() {
    [[ -n $simulator ]] && kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

# Prints: found wall-seconds cpu-seconds peak-kB
measure() {
    local output=$work/output
    /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$output" 2>/dev/null
    local found
    if [[ $1 == "$floor" ]]; then
        found=$(sed -n 's/^received=//p' "$output")
    else
        found=$(grep -c '"mac":' "$output" || true)
    fi
    read -r wall user system peak <"$work/time"
    printf '%s %s %s %s\n' "$found" "$wall" "$(awk "BEGIN { print $user + $system }")" "$peak"
}

for count in $counts; do
    "$devsim" --no-http --devices "$count" --first-address 127.1.0.1 >"$work/simulator" 2>&1 &
    simulator=$!
    until grep -q ready "$work/simulator"; do
        kill -0 "$simulator" || { cat "$work/simulator" >&2; exit 1; }
        sleep 0.1
    done
    for ((run = 1; run <= runs; run++)); do
        for program in floor "${clis[@]}"; do
            if [[ $program == floor ]]; then
                read -r found wall cpu peak < <(measure "$floor")
            else
                read -r found wall cpu peak < <(measure "$program" discover --json)
            fi
            printf 'devices=%s program=%s found=%s wall=%s s cpu=%s s max-rss=%s kB\n' \
                "$count" "$program" "$found" "$wall" "$cpu" "$peak"
        done
    done
    kill "$simulator"
    wait "$simulator" 2>/dev/null || true
    simulator=
done
