# bash completion for nevrath                              -*- shell-script -*-
# Loaded by bash-completion from its completions directory. The options are
# those of the program's option table (a test holds the two together).

_nevrath()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'png pcx' -- "$cur"))
            return
            ;;
        -o | --output-dir | --from)
            _filedir -d
            return
            ;;
        -j | --jobs)
            return
            ;;
        --contact-sheet)
            _filedir
            return
            ;;
        --show)
            # The value comes only after "=": "--show WORD" names an archive.
            if $split; then
                COMPREPLY=($(compgen -W 'symbols' -- "$cur"))
                return
            fi
            ;;
    esac
    $split && return

    # "--" ends the options: every later word is an archive.
    local i options=true
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && options=false
    done

    if $options && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help --version -k --keep-going -q --quiet
            --format -o --output-dir -l --list --json --pack --from
            --ignore-palette --show --contact-sheet -j --jobs' -- "$cur"))
        return
    fi

    # Archives, whatever the letter case of their .tlb, and the directories
    # that may hold them.
    _filedir '[Tt][Ll][Bb]'
} &&
    complete -F _nevrath nevrath

# ex: filetype=sh
