#!/usr/bin/env bash
# The window under a limit on open files that leaves it too few (ulimit -n):
# it says so on standard error and ends with its status at once, where Qt's
# event loop would abort or the window stay blank waiting for a box it cannot
# show. Runs on a display of its own, inside a private network namespace.
set -uo pipefail
window=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work

# 12 hung with a blank window, 11 and below aborted in GLib; 20 lets it start
# but leaves too few for a session.
for limit in 20 12 11 8; do
    (ulimit -n "$limit" && exec timeout 20 "$window") 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
    if [ "$status" -ne 4 ] || [[ $err != *"the limit on open files (ulimit -n) is $limit, with "*"; the window needs"* ]]; then
        echo "FAIL ulimit -n $limit: exit $status (want 4), stderr: $err"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
