#!/usr/bin/env bash
# Every command and option a program's --help lists is in its manual page, so
# a new option cannot land undocumented. Arguments: pairs of program and page.
set -uo pipefail
failures=0

# Options in a help text: "  --name ..." or "  -h,--help ...".
options_of() { sed -n 's/^  \(-h,\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p'; }

while [ $# -ge 2 ]; do
    program=$1 page=$2
    shift 2
    commands=$("$program" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
    for command in "" $commands; do
        # An entry of its own: a line ".B set\-ip ..." as COMMANDS has them.
        if [ -n "$command" ] && ! grep -q "^\.B ${command//-/\\\\-}\( \|\$\)" "$page"; then
            echo "FAIL $(basename "$page"): command $command is not described"
            failures=$((failures + 1))
        fi
        for option in $("$program" $command --help 2>/dev/null | options_of); do
            # Roff writes each - of an option as \-.
            if ! grep -qF -- "${option//-/\\-}" "$page"; then
                echo "FAIL $(basename "$page"): ${command:+$command }$option is not described"
                failures=$((failures + 1))
            fi
        done
    done
done
exit $((failures > 0))
