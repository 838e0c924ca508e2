#!/usr/bin/env bash
# complete_bash.sh DATA_DIR LINE: the words bash offers when Tab is pressed at
# the end of LINE, one a line. bash-completion loads nevrath's completion as
# it does for a user, from DATA_DIR/bash-completion/completions; the line is
# cut into COMP_WORDS as readline cuts it ("=" is a word of its own).
set -u
data_dir=$1
COMP_LINE=$2
COMP_POINT=${#COMP_LINE}
export BASH_COMPLETION_USER_DIR=/nonexistent XDG_DATA_DIRS=$data_dir
source /usr/share/bash-completion/bash_completion || exit 3
_completion_loader nevrath
function=$(complete -p nevrath 2>/dev/null | sed -n 's/.*-F \([^ ]*\).*/\1/p')
[[ -n $function ]] || { echo "no completion loaded for nevrath" >&2; exit 4; }

read -ra typed <<<"$COMP_LINE"
[[ $COMP_LINE == *' ' ]] && typed+=('')
COMP_WORDS=()
for word in "${typed[@]}"; do
  while [[ $word == *=* ]]; do
    COMP_WORDS+=("${word%%=*}" '=')
    word=${word#*=}
  done
  COMP_WORDS+=("$word")
done
# A line ending in "=" has no empty word after it.
[[ ${#COMP_WORDS[@]} -gt 1 && -z ${COMP_WORDS[-1]} && ${COMP_WORDS[-2]} == = ]] && unset 'COMP_WORDS[-1]'
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))

COMPREPLY=()
"$function" nevrath "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
