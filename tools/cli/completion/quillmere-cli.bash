# bash completion for quillmere-cli. The commands and options are read from
# the program's own --help, so new ones complete without changes here.

# Lines "  --option VALUE  description" of a help text: the option, a space, the
# value's name if it takes one.
_quillmere_cli_options()
{
    "$1" ${2:+"$2"} --help 2>/dev/null |
        sed -n 's/^  \(-h,\)\{0,1\}\(--[a-z-]*\)\( [A-Z][A-Z]*\)\{0,1\}\( .*\)\{0,1\}$/\2\3/p'
}

_quillmere_cli()
{
    local cur prev words cword
    _init_completion || return
    local program=${words[0]}

    local commands command="" word
    commands=$("$program" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-][a-z-]*\) .*/\1/p')
    commands=${commands//$'\n'/ }
    for word in "${words[@]:1:cword-1}"; do
        [[ " $commands " == *" $word "* ]] && { command=$word; break; }
    done

    local options value
    options=$(_quillmere_cli_options "$program" "$command")
    if [[ $prev == --* ]]; then
        value=$(sed -n "s/^$prev \(.*\)/\1/p" <<<"$options")
        case $value in
            FILE|PLAN) _filedir; return ;;
            ADDRESS)
                # The host's own IPv4 addresses.
                COMPREPLY=($(compgen -W "$(ip -o -4 addr show 2>/dev/null | awk '{ sub(/\/.*/, "", $4); print $4 }')" -- "$cur"))
                return ;;
            ADAPTER)
                # The host's own IPv4 addresses and the names of their interfaces.
                COMPREPLY=($(compgen -W "$(ip -o -4 addr show 2>/dev/null | awk '{ sub(/\/.*/, "", $4); print $4, $2 }')" -- "$cur"))
                return ;;
            HOST) _known_hosts_real -- "$cur"; return ;;   # as ssh knows them
            ?*) return ;;
        esac
    fi

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    elif [[ $command == apply ]]; then
        _filedir    # the plan
    fi
} &&
    complete -F _quillmere_cli quillmere-cli
