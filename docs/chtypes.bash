# SPDX-License-Identifier: MIT
# bash completion for chtypes: commands, options, and file names where a
# command or option takes files. Installed as
# share/bash-completion/completions/chtypes; needs bash alone (no helper
# functions of the bash-completion package).

_chtypes()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The argument of --file is a file name.
    if [ "$prev" = "--file" ]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
    fi

    # The value of --color.
    if [ "$prev" = "--color" ]; then
        mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
        return 0
    fi

    # The command given so far: the first word after chtypes that is not an
    # option or the argument of --file.
    local command="" i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --file | --color | --format | -o | --output) ((i++)) ;;
            -*) ;;
            *) command=$word; break ;;
        esac
    done

    # The value of --format, which depends on the command; the argument of
    # -o is a file name.
    case $prev in
        --format)
            local formats="text json sarif"
            [ "$command" = export ] && formats="xml json"
            [ "$command" = diff ] && formats="text json"
            mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
            return 0
            ;;
        -o | --output)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0
            ;;
    esac

    local words
    case $command in
        "")
            words="list name sub default check export import diff --file --json --strict --color --help --version"
            ;;
        list)
            words="--file --json --help"
            ;;
        name | sub | default)
            # Type and sub-type ids: nothing to offer but the options.
            words="--file --help"
            ;;
        check)
            if [[ $cur != -* ]]; then
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return 0
            fi
            words="--strict --format --quiet --help"
            ;;
        export)
            words="--file --format -o --output --help"
            ;;
        import | diff)
            if [[ $cur != -* ]]; then
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return 0
            fi
            words="--help"
            [ "$command" = import ] && words="-o --output --help"
            [ "$command" = diff ] && words="--format --lookups --help"
            ;;
        *)
            return 0
            ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _chtypes chtypes
