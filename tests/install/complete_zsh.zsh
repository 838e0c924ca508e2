# zsh -f complete_zsh.zsh FUNCTION_DIR LINE: the words zsh's completion system
# offers when Tab is pressed at the end of LINE, one a line. An interactive
# zsh on a pseudo-terminal (zpty) runs compinit with FUNCTION_DIR first in
# fpath; compadd is wrapped so that each word it adds is also written down.
zmodload zsh/zpty || exit 3
hits=$(mktemp) || exit 3
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
  local -a added; builtin compadd -O added \"\$@\"; print -rl -- \$added >> ${(q)hits}
  builtin compadd \"\$@\"
}"
zpty -w shell "complete-and-mark() { zle complete-word; print -r -- __done__ >> ${(q)hits}; }
zle -N complete-and-mark; bindkey '^I' complete-and-mark"
zpty -w -n shell "$2"$'\t'
for tick in {1..150}; do
  grep -qx __done__ $hits && break
  sleep 0.1
done
zpty -d shell
grep -qx __done__ $hits || { print -u2 "no completion within 15 seconds"; rm -f $hits; exit 4; }
grep -vx __done__ $hits
rm -f $hits
