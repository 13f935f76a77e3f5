#!/usr/bin/env bash
# The desktop program's time to a usable list beside the protocol's floor (the
# bare receive loop against the same simulator, just before, and the run's own
# quiet end), run after run, then the medians per size. Sends and needs a display, so it runs like this:
#   tests/netns/run-isolated --loopback -- xvfb-run -a bench/window_bench.sh \
#     --build build-rel [--counts "1000 20000 100000"] [--runs 5] [--cpus "12,13 14"] [--ahead] [--rmem-max 212992] [BENCH ...]
# BENCH defaults to the build's own quillmere_bench_window; give two builds'
# to compare them in turn. --cpus pins the window (its two threads) to the
# first CPU list and the simulator to the second; --ahead runs them ahead of
# ordinary processes (SCHED_FIFO, as root), so that a shared machine's load
# does not pass for the window's own time. --rmem-max grants the window and
# the floor the receive buffer of an ordinary user on such a host.
set -euo pipefail

build=build
counts="1000 20000 100000"
runs=5
cpus=
ahead=()
buffer=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --counts) counts=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --ahead) ahead=(chrt --fifo 1); shift ;;
    --rmem-max) buffer=(--rmem-max "$2"); shift 2 ;;
    *) break ;;
    esac
done
benches=("$@")
[[ ${#benches[@]} -gt 0 ]] || benches=("$build/bench/quillmere_bench_window")
floor=$build/bench/quillmere_bench_plain_receive
devsim=$build/tools/devsim/quillmere-devsim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measured=("${ahead[@]}")
simulated=$devsim
if [[ -n $cpus ]]; then
    read -r windowCpus simulatorCpu <<<"$cpus"
    measured=(taskset -c "$windowCpus" "${ahead[@]}")
    # The window starts the simulator itself; a wrapper pins it apart.
    simulated=$work/devsim
    printf '#!/bin/sh\nexec taskset -c %s %s "%s" "$@"\n' "${simulatorCpu:?--cpus takes two CPU lists}" \
        "${ahead[*]}" "$(realpath "$devsim")" >"$simulated"
    chmod +x "$simulated"
fi

# The median of one key's values (KEY=VALUE) over the lines given on standard input.
median() {
    grep -o " $1=[0-9-]*" | cut -d= -f2 | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Run after run, each build in turn, so that a change in the machine's load
# falls on all of them alike.
for count in $counts; do
    rm -f "$work"/runs.*
    for ((run = 1; run <= runs; run++)); do
        for i in "${!benches[@]}"; do
            output=$("${measured[@]}" "${benches[$i]}" --devices "$count" --devsim "$simulated" --floor "$floor" "${buffer[@]}")
            echo "bench=${benches[$i]} $(tr '\n' ' ' <<<"$output")" | tee -a "$work/runs.$i"
        done
    done
    for i in "${!benches[@]}"; do
        figures=$(<"$work/runs.$i")
        printf 'devices=%s bench=%s median: floor=%s ms' "$count" "${benches[$i]}" "$(median wall <<<"$figures")"
        for key in shown answering shown-over-floor answering-over-floor quiet-end shown-over-quiet-end; do
            printf ' %s=%s ms' "$key" "$(median "$key" <<<"$figures")"
        done
        printf ' kernel-drops=%s peak-rss=%s kB\n' "$(median kernel-drops <<<"$figures")" \
            "$(median peak-rss <<<"$figures")"
    done
done
