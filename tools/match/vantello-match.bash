# bash completion for vantello-match                                  -*- shell-script -*-
# Options and their values; PATTERN and FILE operands complete as file names.

_vantello_match() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -e | --regexp | -r | --replace | -m | --max-count | --max-work)
            return  # a pattern, a replacement or a number: nothing to offer
            ;;
        -f | --file)
            _filedir
            return
            ;;
        --color | --colour)
            COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-e --regexp= -f --file= -i --ignore-case --multiline
            -m --max-count= -1 --first --max-work= -c --count -o --only-matching
            -l --files-with-matches -q --quiet -r --replace= --json --jsonl -n --line-number
            -H --with-filename -I --no-filename --color= --hidden -a --text -h --help
            --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
} &&
    complete -F _vantello_match vantello-match
