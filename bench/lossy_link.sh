#!/usr/bin/env bash
# How discover and set-ip fare on a cable that loses LOSS % each way, for a
# build and, side by side, an older one: devices found of 50 per run, and
# set-ip's successes. Root only; runs in namespaces of its own (lossy-link).
#   bench/lossy_link.sh RUNS LOSS BUILD [BUILD ...]
set -u
runs=$1 loss=$2; shift 2
here=$(dirname "$(readlink -f "$0")")
for build in "$@"; do
  cli=$(readlink -f "$build/tools/cli/quillmere-cli") sim=$(readlink -f "$build/tools/devsim/quillmere-devsim")
  found=$("$here/../tests/netns/lossy-link" --loss "$loss" -- "$sim" bash -c '
    for r in $(seq '"$runs"'); do timeout 60 '"$cli"' discover --json 2>/dev/null | grep -o "\"mac\"" | wc -l; done')
  set=$("$here/../tests/netns/lossy-link" --loss "$loss" -- "$sim" bash -c '
    ok=0; for r in $(seq '"$runs"'); do
      timeout 60 '"$cli"' set-ip 02:00:00:00:00:05 10.50.2.$r 255.255.0.0 0.0.0.0 --no-probe --quiet >/dev/null 2>&1 && ok=$((ok+1))
    done; echo $ok')
  echo "$build, $loss % loss each way: discover found $(echo $found) of 50; set-ip succeeded $set of $runs"
done
