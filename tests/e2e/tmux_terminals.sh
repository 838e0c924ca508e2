#!/usr/bin/env bash
# Keys as each terminal sends them, in a real terminal (a private tmux
# server): the raw bytes of xterm, VT220, PuTTY, rxvt, st, the Linux
# console, tmux and screen are typed into the pane (send-keys -l), each under its own
# TERM and all of them under xterm-256color, in the main menu, the Change
# Directory dialog, the picker and during a long conversion. Each means its
# key or nothing, never Esc.
# Usage: tmux_terminals.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=terminals
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

ESC='\033'
# Each terminal's Home, End, F2, Up, Down and a few keys with modifiers, as
# "name:bytes" lists (printf escapes).
declare -A HOME_KEY END_KEY F2_KEY UP_KEY DOWN_KEY EXTRA_KEYS TERM_OF
# st (keypad in its normal mode) as "st": Shift+Home and Shift+End, and as
# "st-ctrl": Home and Ctrl+End.
HOME_KEY=([xterm]="$ESC[H" [xterm-ss3]="$ESC""OH" [vt220]="$ESC[1~" [putty]="$ESC[1~" [rxvt]="$ESC[7~"
          [linux]="$ESC[1~" [tmux]="$ESC[1~" [screen]="$ESC[1~" [st]="$ESC[2J" [st-ctrl]="$ESC[H")
END_KEY=([xterm]="$ESC[F" [xterm-ss3]="$ESC""OF" [vt220]="$ESC[4~" [putty]="$ESC[4~" [rxvt]="$ESC[8~"
         [linux]="$ESC[4~" [tmux]="$ESC[4~" [screen]="$ESC[4~" [st]="$ESC[K" [st-ctrl]="$ESC[J")
F2_KEY=([xterm]="$ESC""OQ" [xterm-ss3]="$ESC[1;2Q" [vt220]="$ESC""OQ" [putty]="$ESC[12~" [rxvt]="$ESC[12~"
        [linux]="$ESC[[B" [tmux]="$ESC""OQ" [screen]="$ESC""OQ" [st]="$ESC""OQ" [st-ctrl]="$ESC[1;5Q")
UP_KEY=([xterm]="$ESC[A" [xterm-ss3]="$ESC""OA" [vt220]="$ESC[A" [putty]="$ESC""OA" [rxvt]="$ESC[a"
        [linux]="$ESC[A" [tmux]="$ESC[1;5A" [screen]="$ESC""OA" [st]="$ESC[1;2A" [st-ctrl]="$ESC[1;5A")
DOWN_KEY=([xterm]="$ESC[B" [xterm-ss3]="$ESC""OB" [vt220]="$ESC[B" [putty]="$ESC""OB" [rxvt]="$ESC$ESC[B"
          [linux]="$ESC[B" [tmux]="$ESC[1;3B" [screen]="$ESC""OB" [st]="$ESC[B" [st-ctrl]="$ESC[1;5B")
# Keys and reports that mean nothing on these screens.
# A click off every name and button: press and release.
CLICK_X10="$(x10_report 0 40 30) $(x10_report 3 40 30)"
CLICK_SGR="$(sgr_report 0 70 30) $(sgr_report 0 70 30 m)"
EXTRA_KEYS=([xterm]="$ESC[1;5C $ESC[15;5~ ${ESC}x $ESC[200~ $ESC[201~ $ESC[I $ESC[O $CLICK_X10"
            [xterm-ss3]="$ESC""O5P $ESC[1;2D ${ESC}o $ESC]11;rgb:0/0/0\a"
            [vt220]="$ESC[2~ $ESC[3~ $ESC[17~ $ESC[28~ ${ESC}1"
            [putty]="$ESC""OC $ESC[11~ $ESC[13~ ${ESC}x $ESC[G"
            [rxvt]="$ESC[8\$ $ESC[7^ $ESC""Oc $ESC[2@ ${ESC}2"
            [linux]="$ESC[[A $ESC[[E $ESC[G $ESC[25~ ${ESC}x"
            [tmux]="$ESC[1;5C $ESC[I $ESC[O $ESC[200~ $ESC[201~ $CLICK_SGR"
            [screen]="$ESC[5~ $ESC[6~ ${ESC}3 $ESC""OP"
            [st]="$ESC[P $ESC[4h $ESC[2K $ESC[5;2~ $ESC[1;2P"
            [st-ctrl]="$ESC[L $ESC[4l $ESC[3;5~ $ESC[6;5~ ${ESC}x")
TERM_OF=([xterm]=xterm-256color [xterm-ss3]=xterm [vt220]=vt220 [putty]=putty [rxvt]=rxvt-unicode
         [linux]=linux [tmux]=$TERM_NAME [screen]=screen [st]=st-256color [st-ctrl]=st-256color)
TERMINALS="xterm xterm-ss3 vt220 putty rxvt st st-ctrl linux tmux screen"

# A directory of three small archives and two subdirectories.
make_input() { # dir
  mkdir -p "$1/alpha" "$1/beta"
  make_tlb "$1/a.tlb" 3 2 4
  make_tlb "$1/b.tlb" 3 2 4
  make_tlb "$1/c.tlb" 3 2 4
}

send_all() { # name "bytes bytes ..."
  local seq
  for seq in $2; do raw "$1" "$seq"; done
}

# One terminal's keys through the main menu, the dialog and the picker.
drive_terminal() { # name terminal term
  local name=$1 t=$2
  make_input "$WORK/$name"
  start_pane "$name" 80 25 "$3"
  expect_at "$name" 13 2 "Number: " "the main menu"

  send_all "$name" "${HOME_KEY[$t]} ${END_KEY[$t]} ${F2_KEY[$t]} ${UP_KEY[$t]} ${DOWN_KEY[$t]} ${EXTRA_KEYS[$t]}"
  expect_unchanged "$name" "$t keys mean nothing in the main menu"

  # The dialog: End to the last entry, Home back to "..", F2 and the extra
  # keys nothing; Esc alone cancels.
  key "$name" 2
  expect_at "$name" 9 19 ".." "the Change Directory dialog"
  raw "$name" "${END_KEY[$t]}"
  expect_cursor "$name" 19,11 "$t End selects the last directory"
  raw "$name" "${UP_KEY[$t]}"
  expect_cursor "$name" 19,10 "$t Up moves up"
  raw "$name" "${DOWN_KEY[$t]}"
  expect_cursor "$name" 19,11 "$t Down moves down"
  raw "$name" "${HOME_KEY[$t]}"
  if wait_until cursor_is "$name" 19,9; then
    pass "$name: $t Up, Down and Home move the selection"
  else
    fail "$name: $t Home did not return to \"..\" (cursor at $(cursor_of "$name"))"
  fi
  send_all "$name" "${F2_KEY[$t]} ${EXTRA_KEYS[$t]}"
  expect_unchanged "$name" "$t F2 and other keys neither cancel nor accept the dialog"
  raw "$name" "$ESC"
  expect_at "$name" 13 2 "Number: " "a lone Esc cancels the dialog"

  # The picker: End selects c.tlb, Home a.tlb; F2 converts nothing.
  key "$name" 1
  expect_at "$name" 5 2 "Which method would you like to use?" "the conversion menu"
  key "$name" 1
  expect_at "$name" 23 2 "Selected file=a.tlb" "the picker"
  raw "$name" "${END_KEY[$t]}"
  expect_at "$name" 23 2 "Selected file=c.tlb" "$t End selects the last archive"
  raw "$name" "${UP_KEY[$t]}"
  expect_at "$name" 23 2 "Selected file=b.tlb" "$t Up moves up"
  raw "$name" "${HOME_KEY[$t]}"
  expect_at "$name" 23 2 "Selected file=a.tlb" "$t Home selects the first"
  send_all "$name" "${F2_KEY[$t]} ${EXTRA_KEYS[$t]}"
  expect_unchanged "$name" "$t F2 and other keys convert nothing in the picker"
  if ls "$WORK/$name"/*.pcx >/dev/null 2>&1; then fail "$name: pictures were made"; else pass "$name: no picture made"; fi
  raw "$name" "$ESC"
  expect_at "$name" 1 21 "NEVRATH Conversion Program" "Esc leaves the picker for the main menu"
  key "$name" 3
  expect_status "$name" 0
}

# The terminals side by side, each in its own session; their reports are
# gathered in order.
for t in $TERMINALS; do
  drive_terminal "$t" "$t" "${TERM_OF[$t]}" >"$WORK/$t.log" 2>&1 &
done
# Every terminal's sequences under the one TERM most terminals claim.
for t in vt220 putty rxvt st st-ctrl linux screen; do
  drive_terminal "$t-as-xterm" "$t" xterm-256color >"$WORK/$t-as-xterm.log" 2>&1 &
done
wait
for log in "$WORK"/*.log; do
  cat "$log"
  FAILURES=$((FAILURES + $(grep -c '^FAIL' "$log")))
done

# The pointer is asked for (button events, SGR) where the terminal has one,
# and not on vt220.
start_pane modes 80 25 xterm-256color
start_pane modes-vt 80 25 vt220
expect_at modes 13 2 "Number: " "the main menu under xterm-256color"
expect_at modes-vt 13 2 "Number: " "the main menu under vt220"
modes=$(pane modes 'any=#{mouse_all_flag} button=#{mouse_button_flag} sgr=#{mouse_sgr_flag}')
if [ "$modes" = "any=0 button=1 sgr=1" ]; then pass "modes: button events with SGR, never any motion"; else fail "modes: $modes"; fi
modes=$(pane modes-vt 'button=#{mouse_button_flag}#{mouse_standard_flag}#{mouse_any_flag}')
if [ "$modes" = "button=000" ]; then pass "modes-vt: vt220 gets no pointer"; else fail "modes-vt: $modes"; fi

# An unknown xterm-* falls back to xterm-256color with one line naming TERM.
start_pane fallback 80 25 xterm-nosuchterm
expect_at fallback 13 2 "Number: " "an unknown xterm-* TERM still gets the menu"
if [ "$(cat "$WORK/fallback/stderr")" = "nevrath: TERM=xterm-nosuchterm is unknown here; using xterm-256color" ]; then
  pass "fallback: one line on standard error names TERM"
else
  fail "fallback: standard error holds: $(cat "$WORK/fallback/stderr")"
fi
key fallback 3
expect_status fallback 0

# During a long conversion every terminal's keys are taken and discarded:
# none aborts it. The program is slowed by stopping it most of the time, so
# the bytes surely arrive while it converts.
name=long
mkdir -p "$WORK/$name"
make_tlb "$WORK/$name/big.tlb" 2 255 3000
start_pane $name 80 25 xterm-256color
expect_at $name 13 2 "Number: " "the main menu"
key $name 1
expect_at $name 5 2 "Which method would you like to use?" "the conversion menu"
key $name 1
expect_at $name 23 2 "Selected file=big.tlb" "the picker"
key $name Enter
expect_at $name 5 2 "Press <O> for one image, or <A> for all." "the one-or-all question"
pid=$(cat "$WORK/$name/nevrath.pid")
( while kill -STOP "$pid" 2>/dev/null; do sleep 0.05; kill -CONT "$pid" 2>/dev/null; sleep 0.001; done ) &
throttle=$!
key $name a
converting() { shows $name "Extracting" || shows $name "....."; }
if wait_until converting; then pass "$name: the conversion runs"; else fail "$name: no conversion: $(screen_text $name)"; fi
# Each terminal's keys in one burst, as a quick typist's would arrive.
for t in $TERMINALS; do
  raw $name "$(echo "${HOME_KEY[$t]} ${END_KEY[$t]} ${F2_KEY[$t]} ${UP_KEY[$t]} ${DOWN_KEY[$t]} ${EXTRA_KEYS[$t]}" | tr -d ' ')"
done
raw $name "ab12 "
still_running=no
if ! shows $name "Would you like to convert another file?" && ! shows $name "terminated"; then still_running=yes; fi
kill "$throttle" 2>/dev/null
wait "$throttle" 2>/dev/null
kill -CONT "$pid" 2>/dev/null
if [ $still_running = yes ]; then pass "$name: every key was sent during the conversion"; else fail "$name: the conversion ended too soon"; fi
if wait_until shows $name "Would you like to convert another file?"; then
  pass "$name: the conversion finished: no key aborted it"
else
  fail "$name: the conversion did not finish; the screen is:"
  screen_text $name | sed 's/^/    |/'
fi
if [ -s "$WORK/$name/big00002.pcx" ]; then pass "$name: the pictures are written"; else fail "$name: no pictures"; fi
raw $name "n"
expect_at $name 1 21 "NEVRATH Conversion Program" "the main menu again"
key $name 3
expect_status $name 0

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES check(s) failed"; exit 1; fi
