#!/usr/bin/env bash
# quillmere's command line: --help and --version answer without a display
# (no DISPLAY, no platform plugin chosen: a QApplication would abort), other
# arguments are refused once Qt has taken its own.
set -uo pipefail
program=$1 version=$2
failures=0

# arguments | environment | exit status | stream | text it must contain
cases=(
    "--version|nodisplay|0|out|quillmere $version"
    "-v|nodisplay|0|out|quillmere $version"
    "--help|nodisplay|0|out|--version"
    "-platform offscreen --help|nodisplay|0|out|Usage:"
    "--help-all|offscreen|0|out|-platform"
    "extra|offscreen|1|err|unexpected argument \"extra\""
    "--bogus|offscreen|1|err|Unknown option 'bogus'"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments environment expected stream text <<<"$entry"
    if [ "$environment" = nodisplay ]; then
        run=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    else
        run=(env QT_QPA_PLATFORM=offscreen)
    fi
    # shellcheck disable=SC2086 # the arguments are split on purpose
    out=$(timeout 20 "${run[@]}" "$program" $arguments 2>/tmp/command_line_test.$$)
    status=$?
    err=$(cat /tmp/command_line_test.$$)
    [ "$stream" = out ] && seen=$out || seen=$err
    if [ "$status" -ne "$expected" ] || [[ $seen != *"$text"* ]]; then
        echo "FAIL quillmere $arguments: exit $status (want $expected), stdout: $out, stderr: $err"
        failures=$((failures + 1))
    fi
done
rm -f /tmp/command_line_test.$$
exit $((failures > 0))
