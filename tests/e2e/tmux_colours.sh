#!/usr/bin/env bash
# The colours a real terminal is sent (a private tmux server; the program's
# own bytes through pipe-pane, while the Change Directory dialog, which uses
# eleven of the sixteen colours, is drawn):
#   xterm-256color: the sixteen as fixed entries of the colour cube (the
#     yellow "P" of Path 227, light grey 145, white 231, blue 19, cyan 37,
#     green 34, black 16), never the terminal's own palette;
#   xterm-16color: the terminal's sixteen (bright ones as 90-97);
#   xterm: the terminal's eight, bright foregrounds in bold.
# Usage: tmux_colours.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=colours
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

ESC=$'\e'
PALETTE_COLOUR="$ESC\\[(3[0-7]|4[0-7]|9[0-7]|10[0-7])m"

# The bytes written while the dialog is drawn under TERM.
dialog_bytes() { # name term
  mkdir -p "$WORK/$1/sub"
  start_pane "$1" 80 25 "$2"
  expect_at "$1" 13 2 "Number: " "$2: the main menu"
  tm pipe-pane -O -t "$1" "cat >>'$WORK/$1.bytes'"
  key "$1" 2
  expect_at "$1" 10 19 "sub" "$2: the dialog"
  sleep 0.2
  tm pipe-pane -t "$1"
  key "$1" Escape
  expect_at "$1" 13 2 "Number: " "$2: Esc cancels the dialog"
  key "$1" 3
  expect_status "$1" 0
}

expect_bytes() { # name what sequence...
  local name=$1 what=$2 seq missing=""
  shift 2
  for seq in "$@"; do grep -qF -- "$seq" "$WORK/$name.bytes" || missing="$missing $(printf '%q' "$seq")"; done
  if [ -z "$missing" ]; then pass "$name: $what"; else fail "$name: $what: missing$missing"; fi
}
expect_no_bytes() { # name what extended-regex
  if grep -qE -- "$3" "$WORK/$1.bytes"; then
    fail "$1: $2: found $(grep -oE -- "$3" "$WORK/$1.bytes" | head -3 | cat -v | tr '\n' ' ')"
  else
    pass "$1: $2"
  fi
}

name=cube
dialog_bytes $name xterm-256color
expect_bytes $name "the sixteen are cube entries" \
  "$ESC[38;5;227m" "$ESC[38;5;145m" "$ESC[38;5;231m" "$ESC[38;5;83m" "$ESC[48;5;19m" "$ESC[48;5;37m" \
  "$ESC[48;5;34m" "$ESC[38;5;37m" "$ESC[48;5;16m"
expect_no_bytes $name "the terminal's own palette is not used" "$PALETTE_COLOUR|$ESC\\[38;5;([0-9]|1[0-5])m"

name=sixteen
dialog_bytes $name xterm-16color
expect_bytes $name "the terminal's sixteen colours" "$ESC[93m" "$ESC[37m" "$ESC[97m" "$ESC[92m" "$ESC[44m" "$ESC[46m"
expect_no_bytes $name "no cube entry" "38;5;|48;5;"

name=eight
dialog_bytes $name xterm
expect_bytes $name "the terminal's eight colours" "$ESC[33m" "$ESC[37m" "$ESC[32m" "$ESC[44m" "$ESC[46m" "$ESC[42m"
expect_no_bytes $name "no cube entry and no bright colour number" "38;5;|48;5;|$ESC\\[(9[0-7]|10[0-7])m"
if grep -qF "$ESC[0;1m" "$WORK/$name.bytes" || grep -qF "$ESC[1m" "$WORK/$name.bytes"; then
  pass "$name: bright foregrounds in bold"
else
  fail "$name: no bold for the bright foregrounds"
fi

finish
