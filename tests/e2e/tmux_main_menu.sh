#!/usr/bin/env bash
# The program in a real terminal: a private tmux server runs it in an 80 x 25
# pane, and the pane's text, colours, cursor and the way the program ends are
# checked. Usage: tmux_main_menu.sh PATH-TO-NEVRATH
set -u

E2E_NAME=e2e
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

# The pane runs a small wrapper: it notes the terminal modes, runs the
# program, and reports how it ended and whether the modes came back.
WRAPPER=$WORK/run-nevrath.sh
cat >"$WRAPPER" <<EOF
#!/bin/sh
cd "\$1" || exit 99
trap : INT
stty -g >"\$1/stty.before"
TERM=\$2 LC_ALL=C.UTF-8 "$BINARY"
status=\$?
stty -g >"\$1/stty.after"
echo \$status >"\$1/status"
echo "nevrath ended with status \$status"
sleep 0.3  # lets tmux read the last lines before the pane dies
exit \$status
EOF
chmod +x "$WRAPPER"

# Starts the program in a fresh session of the given size, in its own
# directory under WORK.
start() { # name width height [terminal type]
  mkdir -p "$WORK/$1"
  tm new-session -d -s "$1" -x "$2" -y "$3" "$WRAPPER $WORK/$1 ${4:-$TERM_NAME}" \; \
    set-option -g remain-on-exit on >/dev/null
}

# Waits (at most ten seconds) until the pane shows the text.
wait_for_text() { # name text
  local i
  for i in $(seq 100); do
    if whole_text "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits (at most ten seconds) until the pane's program has ended. The
# wrapper's note of the status is the record: tmux may mark a pane dead
# before it has collected the exit status.
wait_for_end() { # name
  local i
  for i in $(seq 100); do
    if [ -s "$WORK/$1/status" ] && [ "$(pane "$1" '#{pane_dead}')" = 1 ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

expect_text_at() { # name row col text
  local line
  line=$(row "$1" "$2")
  if [ "${line:$3:${#4}}" = "$4" ]; then
    pass "$1: row $2 column $3 reads \"$4\""
  else
    fail "$1: row $2 column $3 should read \"$4\", the row is \"$line\""
  fi
}

expect_ended() { # name status
  if ! wait_for_end "$1"; then
    fail "$1: the program did not end: $(pane "$1" '#{pane_dead} [#{pane_dead_status}] #{pane_current_command}') $(screen_text "$1")"
    return
  fi
  local status tmux_status
  status=$(cat "$WORK/$1/status")
  tmux_status=$(pane "$1" '#{pane_dead_status}')
  if [ "$status" = "$2" ] && { [ -z "$tmux_status" ] || [ "$tmux_status" = "$2" ]; }; then
    pass "$1: ended with status $2"
  else
    fail "$1: ended with status $status (tmux: $tmux_status), not $2"
  fi
  if wait_for_text "$1" "nevrath ended with status $2"; then
    pass "$1: the shell's line follows on the restored terminal"
  else
    fail "$1: the pane does not show the shell's line: $(whole_text "$1")"
  fi
  if cmp -s "$WORK/$1/stty.before" "$WORK/$1/stty.after"; then
    pass "$1: terminal modes restored"
  else
    fail "$1: terminal modes differ after the program"
  fi
  if [ "$(pane "$1" '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}#{mouse_standard_flag}')" = 0000 ]; then
    pass "$1: mouse tracking off"
  else
    fail "$1: mouse tracking still on"
  fi
}

# 1. The main menu: text, colours, cursor; an unknown key; quitting with 3.
start menu 80 25
if wait_for_text menu "Number:"; then
  DOS_DIR=$(dos_path "$WORK/menu")
  expect_text_at menu 1 21 "NEVRATH Conversion Program, V1.20"
  expect_text_at menu 2 32 "By: Ostrevik"
  expect_text_at menu 5 2 "Current Input directory is $DOS_DIR"
  expect_text_at menu 7 2 "Select a number, 1 to 3"
  expect_text_at menu 9 2 "1)  Convert TLB files to PCX images.."
  expect_text_at menu 11 2 "3)  Quit.."
  expect_text_at menu 13 2 "Number: "
  cursor=$(cursor menu)
  if [ "$cursor" = 10,13 ]; then pass "menu: cursor behind \"Number: \""; else fail "menu: cursor at $cursor"; fi
  # With 256 colours, green and cyan are the colour cube's entries 34 and 37.
  coloured=$(tm capture-pane -p -e -t menu)
  if printf '%s\n' "$coloured" | sed -n 2p | grep -qE $'\e\\[[0-9;]*38;5;34[;m].*NEVRATH'; then
    pass "menu: green title"
  else
    fail "menu: the title is not green: $(printf '%s\n' "$coloured" | sed -n 2p | od -c | head -5)"
  fi
  if printf '%s\n' "$coloured" | sed -n 6p | grep -qE $'\e\\[[0-9;]*38;5;37[;m].*Current Input'; then
    pass "menu: cyan text"
  else
    fail "menu: the menu text is not cyan"
  fi
  if [ "$(pane menu '#{mouse_button_flag}')" = 1 ]; then
    pass "menu: the pointer is followed while a button is held"
  else
    fail "menu: button-motion mouse tracking is off"
  fi

  before=$(screen_text menu)
  tm send-keys -t menu x
  sleep 0.3
  if [ "$(screen_text menu)" = "$before" ] && [ "$(pane menu '#{pane_dead}')" = 0 ]; then
    pass "menu: x changes nothing"
  else
    fail "menu: x changed the screen"
  fi
  tm send-keys -t menu 3
  expect_ended menu 0
  if whole_text menu | grep -qF "NEVRATH Conversion"; then
    fail "menu: the program's screen is still shown after the end"
  fi
  expect_no_work_files menu
else
  fail "menu: the main menu did not appear: $(screen_text menu)"
fi

# 2. Ctrl-C ends through the program's ending: work files deleted, the
# terminal restored, the last words printed again, status 130.
start interrupt 80 25
if wait_for_text interrupt "Number:"; then
  tm send-keys -t interrupt C-c
  expect_ended interrupt 130
  if whole_text interrupt | grep -qF "Program terminated prematurely.."; then
    pass "interrupt: the last words are on the restored terminal"
  else
    fail "interrupt: the last words are missing: $(whole_text interrupt)"
  fi
  expect_no_work_files interrupt
else
  fail "interrupt: the main menu did not appear"
fi

# 3. A terminal too short for even the 23 rows shows a notice until it is enlarged.
start small 80 22
if wait_for_text small "Terminal is 80 x 22; nevrath needs 80 x 23. Please enlarge the window."; then
  pass "small: the size notice is shown"
  tm resize-window -t small -x 80 -y 25
  if wait_for_text small "Number:"; then
    expect_text_at small 1 21 "NEVRATH Conversion Program, V1.20"
    expect_text_at small 13 2 "Number: "
  else
    fail "small: the menu did not come back after enlarging: $(screen_text small)"
  fi
  tm send-keys -t small Escape
  expect_ended small 0
else
  fail "small: no size notice: $(screen_text small)"
fi

# 4. The art file picker: its frame glyphs and colours, a cursor key, and the
# pointer in both report encodings that ncurses decodes (X10 for tmux's own
# description, SGR 1006 for xterm's). Typed mouse reports reach the program
# exactly as a terminal would send them.
mouse_report() { # encoding button(0 press, 3 release, 32 drag) column row
  if [ "$1" = sgr ]; then
    if [ "$2" = 3 ]; then printf '\033[<0;%d;%dm' $(($3 + 1)) $(($4 + 1)); else printf '\033[<%d;%d;%dM' "$2" $(($3 + 1)) $(($4 + 1)); fi
  else
    printf '\033[M%b' "$(printf '\\%03o\\%03o\\%03o' $((32 + $2)) $((33 + $3)) $((33 + $4)))"
  fi
}

for mouse in x10 sgr; do
  name=picker-$mouse
  term=tmux-256color
  if [ "$mouse" = sgr ] || ! infocmp tmux-256color >/dev/null 2>&1; then term=xterm-256color; fi
  if [ "$mouse" = x10 ] && [ "$term" != tmux-256color ]; then continue; fi
  start "$name" 80 25 "$term"
  : >"$WORK/$name/alpha.tlb"
  : >"$WORK/$name/beta.tlb"
  if ! wait_for_text "$name" "Number:"; then
    fail "$name: the main menu did not appear"
    continue
  fi
  tm send-keys -t "$name" 1
  wait_for_text "$name" "Which method" || fail "$name: no conversion menu"
  tm send-keys -t "$name" 1
  if ! wait_for_text "$name" "Selected file=alpha.tlb"; then
    fail "$name: the picker did not appear: $(screen_text "$name")"
    tm send-keys -t "$name" C-c
    continue
  fi
  # The frame's full blocks are blanks in reversed colours: cyan (the
  # colour cube's entry 37) on blue (19) reversed.
  expect_text_at "$name" 0 0 "  Imported art (*.tlb) files in"
  expect_text_at "$name" 2 0 "  alpha.tlb"
  expect_text_at "$name" 23 0 "  Selected file=alpha.tlb"
  if tm capture-pane -p -e -t "$name" | sed -n 1p | grep -qE $'^\e\\[7m\e\\[38;5;37m\e\\[48;5;19m  '; then
    pass "$name: the frame is solid cyan"
  else
    fail "$name: the frame is not solid cyan: $(tm capture-pane -p -e -t "$name" | sed -n 1p | cat -v)"
  fi
  # The list is held in memory: the run has made its work directory, and
  # nothing of it lies beside the archives.
  if compgen -G "$WORK/$name/.nevrath-*/lock" >/dev/null && [ ! -e "$WORK/$name/art.tmp" ]; then pass "$name: the list is the run's own (its work directory made, nothing beside the archives)"; else fail "$name: no work directory, or a list beside the archives"; fi
  tm send-keys -t "$name" Down
  if wait_for_text "$name" "Selected file=beta.tlb"; then pass "$name: Down moves the selection"; else fail "$name: Down did nothing"; fi
  # Pressed on beta, dragged to an empty cell and released there: no choice.
  tm send-keys -t "$name" -l "$(mouse_report $mouse 0 3 3)$(mouse_report $mouse 32 3 6)$(mouse_report $mouse 3 3 6)"
  sleep 0.3
  if screen_text "$name" | grep -qF "Selected file=beta.tlb"; then
    pass "$name: a release off the names chooses nothing"
  else
    fail "$name: the release off the names changed the picker: $(screen_text "$name")"
  fi
  # A click on alpha chooses it, as Enter would: the picker closes.
  tm send-keys -t "$name" -l "$(mouse_report $mouse 0 3 2)$(mouse_report $mouse 3 3 2)"
  for i in $(seq 100); do
    if ! screen_text "$name" | grep -qF "Selected file="; then break; fi
    sleep 0.1
  done
  if screen_text "$name" | grep -qF "Selected file="; then
    fail "$name: the click did not choose"
  else
    pass "$name: a click on a name chooses it"
  fi
  tm send-keys -t "$name" C-c
  expect_ended "$name" 130
  expect_no_work_files "$name"
done

finish
