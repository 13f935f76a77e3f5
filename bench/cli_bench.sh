#!/usr/bin/env bash
# The command line's `discover --json` with many simulated devices: devices
# found, wall time, CPU time and peak memory, beside the bare receive loop that
# is the floor. Every command line given is measured in the same run, in turn
# with the floor, so that two builds compare side by side; after the runs, the
# median of each figure per program. Sends, so it runs only in a private namespace:
#   tests/netns/run-isolated --loopback -- bench/cli_bench.sh \
#     --build build-rel [--counts "5000 50000"] [--runs 3] [--cpus "3 4"] [--ahead] [--rmem-max 212992] [CLI ...]
# CLI defaults to the build's own quillmere-cli; the simulator and the floor
# come from --build. On a shared machine, --cpus pins the measured program to
# the first CPU and the simulator to the second (taskset), so that neither
# waits for the other's core, and --ahead runs both ahead of ordinary
# processes (SCHED_FIFO, as root), so that the machine's load does not pass
# for the program's own time. --rmem-max grants the command lines and the
# floor the receive buffer of an ordinary user on a host with that
# net.core.rmem_max (the command lines through a preloaded library).
set -euo pipefail

build=build
counts="5000 50000"
runs=3
cpus=
ahead=()
buffer=()
capped=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --counts) counts=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --ahead) ahead=(chrt --fifo 1); shift ;;
    --rmem-max) buffer=(--rmem-max "$2"); capped=(env QUILLMERE_RMEM_MAX="$2"); shift 2 ;;
    *) break ;;
    esac
done
clis=("$@")
[[ ${#clis[@]} -gt 0 ]] || clis=("$build/tools/cli/quillmere-cli")
devsim=$build/tools/devsim/quillmere-devsim
floor=$build/bench/quillmere_bench_plain_receive
[[ ${#capped[@]} -eq 0 ]] ||
    capped+=(LD_PRELOAD="$(realpath "$build/bench/libquillmere_bench_receive_buffer_cap.so")")
measured=("${ahead[@]}")
simulated=("${ahead[@]}")
if [[ -n $cpus ]]; then
    read -r measuredCpu simulatorCpu <<<"$cpus"
    measured=(taskset -c "$measuredCpu" "${ahead[@]}")
    simulated=(taskset -c "${simulatorCpu:?--cpus takes two CPUs}" "${ahead[@]}")
fi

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
    "${measured[@]}" /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$output" 2>/dev/null
    local found
    if [[ $1 == "$floor" ]]; then
        found=$(sed -n 's/^received=//p' "$output")
    else
        found=$(grep -c '"mac":' "$output" || true)
    fi
    read -r wall user system peak <"$work/time"
    printf '%s %s %s %s\n' "$found" "$wall" "$(awk "BEGIN { print $user + $system }")" "$peak"
}

# The median of field N of the runs in $work/these, split at "=" and spaces.
median() {
    tr '=' ' ' <"$work/these" | awk -v n="$1" '{ print $n }' | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for count in $counts; do
    "${simulated[@]}" "$devsim" --no-http --devices "$count" --first-address 127.1.0.1 >"$work/simulator" 2>&1 &
    simulator=$!
    until grep -q ready "$work/simulator"; do
        kill -0 "$simulator" || { cat "$work/simulator" >&2; exit 1; }
        sleep 0.1
    done
    for ((run = 1; run <= runs; run++)); do
        for program in floor "${clis[@]}"; do
            if [[ $program == floor ]]; then
                read -r found wall cpu peak < <(measure "$floor" "${buffer[@]}")
            else
                read -r found wall cpu peak < <(measure "${capped[@]}" "$program" discover --json)
            fi
            printf 'devices=%s program=%s found=%s wall=%s s cpu=%s s max-rss=%s kB\n' \
                "$count" "$program" "$found" "$wall" "$cpu" "$peak" | tee -a "$work/runs"
        done
    done
    for program in floor "${clis[@]}"; do
        grep -F " program=$program " "$work/runs" | grep "^devices=$count " >"$work/these"
        printf 'devices=%s program=%s median: found=%s wall=%s s cpu=%s s max-rss=%s kB\n' "$count" "$program" \
            "$(median 6)" "$(median 8)" "$(median 11)" "$(median 14)"
    done
    kill "$simulator"
    wait "$simulator" 2>/dev/null || true
    simulator=
done
