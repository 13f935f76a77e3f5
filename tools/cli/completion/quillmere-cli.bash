# bash completion for quillmere-cli
_quillmere_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="discover set-ip apply probe open"
    local network="--adapter --quiet-wait"
    local passwords="--password-stdin --default-password-file --reply-wait --probe-limit"
    local command="" word
    for word in "${words[@]:1:cword-1}"; do
        case $word in
            discover|set-ip|apply|probe|open) command=$word; break ;;
        esac
    done

    case $prev in
        --default-password-file)
            _filedir
            return ;;
        --adapter)
            # The host's own IPv4 addresses.
            COMPREPLY=($(compgen -W "$(ip -o -4 addr show 2>/dev/null | awk '{ sub(/\/.*/, "", $4); print $4 }')" -- "$cur"))
            return ;;
        --quiet-wait|--reply-wait|--probe-limit)
            return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local options
    case $command in
        discover) options="--json $network" ;;
        set-ip)   options="--reboot --no-reboot --no-probe $network $passwords" ;;
        apply)    options="--dry-run --no-probe $network $passwords" ;;
        probe)    options="--adapter --probe-limit" ;;
        open)     options="--print $network --probe-limit" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ $command == apply ]]; then
        _filedir
    fi
} &&
    complete -F _quillmere_cli quillmere-cli
