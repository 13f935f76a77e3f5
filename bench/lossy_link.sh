#!/usr/bin/env bash
# How discover and set-ip fare on a cable that loses, delays or duplicates
# datagrams (tests/netns/lossy-link), for builds side by side: per build the
# devices found per discovery (fewest, mean, most, and how many runs found
# all), its wall time, the requests it sent and the replies it drew, and
# set-ip's successes. Root only; runs in namespaces of its own.
#   bench/lossy_link.sh [--runs N] [--loss P] [--delay MS] [--duplicate P]
#     [--devices N] [--quiet-wait MS] [--no-set-ip] BUILD [BUILD ...]
set -u
runs=20 devices=50 wait=() link=() setip=1
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --loss|--delay|--duplicate) link+=("$1" "$2"); shift 2 ;;
    --devices) devices=$2; link+=("$1" "$2"); shift 2 ;;
    --quiet-wait) wait=(--quiet-wait "$2"); shift 2 ;;
    --no-set-ip) setip=0; shift ;;
    *) break ;;
  esac
done
here=$(dirname "$(readlink -f "$0")")
# Runs in the cable's host side: one line per discovery,
# "found ms requests replies cpu-seconds".
discoveries='
  export XDG_CONFIG_HOME=$(mktemp -d)
  packets() { nft list table inet cable | sed -n "s/.*$1 2362 counter packets \([0-9]*\).*/\1/p"; }
  for r in $(seq "$RUNS"); do
    requests=$(packets dport) replies=$(packets sport) start=$(date +%s%N)
    found=$(/usr/bin/time -f "%U %S" -o "$XDG_CONFIG_HOME/cpu" timeout 60 "$CLI" discover --json "$@" 2>/dev/null |
      grep -c "\"mac\"")
    end=$(date +%s%N)
    echo "$found $(( (end - start) / 1000000 )) $(( $(packets dport) - requests )) $(( $(packets sport) - replies ))" \
      "$(awk "{ print \$1 + \$2 }" "$XDG_CONFIG_HOME/cpu")"
  done'
changes='
  export XDG_CONFIG_HOME=$(mktemp -d)
  ok=0
  for r in $(seq "$RUNS"); do
    timeout 90 "$CLI" set-ip 02:00:00:00:00:05 10.50.2.$r 255.255.0.0 0.0.0.0 --no-probe --quiet "$@" >/dev/null 2>&1 &&
      ok=$((ok + 1))
    # The device restarts after each change (for half a second): the next
    # run finds it back, however soon a build returns.
    sleep 1
  done
  echo $ok'
echo "cable: ${link[*]:-clean} ${wait[*]:-}; $devices devices, $runs runs"
for build in "$@"; do
  export CLI=$(readlink -f "$build/tools/cli/quillmere-cli") RUNS=$runs
  sim=$(readlink -f "$build/tools/devsim/quillmere-devsim")
  rows=$("$here/../tests/netns/lossy-link" "${link[@]}" -- "$sim" bash -c "$discoveries" discover "${wait[@]}")
  summary=$(echo "$rows" | awk -v all="$devices" '
    { n++; f += $1; if (n == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1; if ($1 == all) full++
      ms += $2; q += $3; r += $4; cpu += $5 }
    END { printf "found %d-%d, mean %.1f, all %d of %d runs; %.2f s (CPU %.3f s); %.1f requests, %.0f replies each",
          lo, hi, f / n, full, n, ms / n / 1000, cpu / n, q / n, r / n }')
  set=
  if [ "$setip" = 1 ]; then
    set="; set-ip $("$here/../tests/netns/lossy-link" "${link[@]}" -- "$sim" bash -c "$changes" set-ip "${wait[@]}") of $runs"
  fi
  echo "$build: discover $summary$set"
done
