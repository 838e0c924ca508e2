#!/usr/bin/env bash
# Terminal sizes, in a real terminal (a private tmux server):
#   1. 80 x 24, the size terminals open at: the menu, the picker, a
#      conversion whose lines scroll to the bottom row, the question after it,
#      the dialog and quit, each whole on the screen.
#   2. 80 x 23, tmux's pane in an 80 x 24 window (its status line takes a
#      row): the 23 rows around the cursor, the same whole flow, the lines
#      of a conversion followed down as they scroll, the dialog (one row
#      fewer is the notice: tmux_main_menu.sh).
#   3. A smaller terminal shows a notice with its size and the size needed;
#      keys typed meanwhile are discarded; enlarged, the menu comes back.
#   4. 132 x 43: the screen centred, the wheel moving the picker's selection
#      and a click converting the archive clicked.
# Usage: tmux_sizes.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=sizes
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

# 1. The whole flow at 80 x 24.
name=small
mkdir -p "$WORK/$name/sub"
make_tlb "$WORK/$name/castle.tlb" 3 255 300
start_pane $name 80 24 xterm-256color
expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "the main menu's title on row 1"
expect_at $name 13 2 "Number: " "the main menu's prompt on row 13"
key $name 1
expect_at $name 5 2 "Which method would you like to use?" "the conversion menu"
key $name 1
expect_at $name 0 2 "Imported art (*.tlb) files in" "the picker's heading on row 0"
expect_at $name 23 2 "Selected file=castle.tlb" "the picker's selection line on row 23"
key $name Enter
expect_at $name 1 2 "CASTLE.TLB contains 3 images." "the one-or-all question"
key $name a
# The dots of three images fill more than the screen, so the last line, on
# the model's row 24, shows on the terminal's last row.
expect_at $name 23 2 "Would you like to convert another file? (Y)es or (N)o:" \
  "the question after the conversion on the last row"
if [ "$(ls "$WORK/$name"/*.pcx 2>/dev/null | wc -l)" = 3 ]; then pass "$name: three pictures"; else fail "$name: not three pictures"; fi
key $name n
expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "the main menu comes back from the top row"
key $name 2
expect_at $name 3 15 "╔═[■]═══════════ Change Directory" "the dialog's frame"
expect_at $name 20 15 "╚════" "the dialog's bottom edge"
expect_at $name 10 19 "sub" "the dialog lists the subdirectory"
key $name Escape
expect_at $name 13 2 "Number: " "Esc cancels the dialog"
key $name 3
expect_status $name 0

# 2. The whole flow at 80 x 23: model rows 0-22 while the cursor is there,
# rows 2-24 once a conversion's lines scroll on the bottom row.
name=short
mkdir -p "$WORK/$name/sub"
make_tlb "$WORK/$name/castle.tlb" 3 255 300
make_tlb "$WORK/$name/tower.tlb" 3 2 4
start_pane $name 80 23 xterm-256color
expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "80 x 23: the main menu's title on row 1"
expect_at $name 13 2 "Number: " "80 x 23: the main menu's prompt on row 13"
expect_cursor $name 10,13 "80 x 23: the cursor behind the prompt"
key $name 1
expect_at $name 5 2 "Which method would you like to use?" "80 x 23: the conversion menu"
key $name 1
expect_at $name 0 2 "Imported art (*.tlb) files in" "80 x 23: the picker's heading on row 0"
expect_at $name 2 2 "castle.tlb" "80 x 23: the first name on row 2"
expect_cursor $name 2,2 "80 x 23: the cursor on the highlight"
key $name Down
expect_cursor $name 2,3 "80 x 23: Down moves the highlight"
key $name Up
expect_cursor $name 2,2 "80 x 23: Up moves it back"
if [ "$(screen_text $name | wc -l)" = 23 ]; then pass "$name: 23 rows shown"; else fail "$name: $(screen_text $name | wc -l) rows shown"; fi
key $name Enter
expect_at $name 1 2 "CASTLE.TLB contains 3 images." "80 x 23: the one-or-all question"
key $name a
# The dots of three images fill more than the screen: the view follows the
# cursor down, and the question on the model's last row is on the last row.
expect_at $name 22 2 "Would you like to convert another file? (Y)es or (N)o:" \
  "80 x 23: the question after the conversion on the last row"
expect_cursor $name 56,22 "80 x 23: the cursor behind the question"
if [ "$(ls "$WORK/$name"/castle*.pcx 2>/dev/null | wc -l)" = 3 ]; then pass "$name: three pictures"; else fail "$name: not three pictures"; fi
key $name n
expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "80 x 23: the main menu comes back from the top row"
key $name 2
expect_at $name 3 15 "╔═[■]═══════════ Change Directory" "80 x 23: the dialog's frame"
expect_at $name 20 15 "╚════" "80 x 23: the dialog's bottom edge"
expect_at $name 10 19 "sub" "80 x 23: the dialog lists the subdirectory"
key $name End
expect_cursor $name 19,10 "80 x 23: End selects the subdirectory"
key $name Escape
expect_at $name 13 2 "Number: " "80 x 23: Esc cancels the dialog"
key $name 3
expect_status $name 0

# 3. Too small: a notice; keys typed are discarded; enlarged, the menu.
name=tiny
start_pane $name 60 20 xterm-256color
expect_at $name 0 0 "Terminal is 60 x 20;" "the notice gives the size"
expect_at $name 1 0 "nevrath needs 80 x 23." "and the size needed"
key $name 2
key $name 3
sleep 0.2
tm resize-window -t $name -x 80 -y 24
expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "enlarged, the main menu comes back"
expect_at $name 13 2 "Number: " "whole"
if [ ! -s "$WORK/$name/status" ] && ! shows $name "Change Directory"; then
  pass "$name: the keys typed below the notice were discarded"
else
  fail "$name: a key typed below the notice acted"
fi
tm resize-window -t $name -x 60 -y 30
expect_at $name 0 0 "Terminal is 60 x 30;" "made narrow, the notice again"
tm resize-window -t $name -x 80 -y 25
expect_at $name 13 2 "Number: " "and the menu again"
key $name 3
expect_status $name 0

# 4. Centred on 132 x 43: column offset 26, row offset 9.
name=large
mkdir -p "$WORK/$name"
for archive in a b c; do make_tlb "$WORK/$name/$archive.tlb" 3 2 4; done
start_pane $name 132 43 xterm-256color
expect_at $name 10 47 "NEVRATH Conversion Program, V1.20" "the title centred"
expect_at $name 22 28 "Number: " "the prompt centred"
key $name 1
expect_at $name 14 28 "Which method would you like to use?" "the conversion menu centred"
key $name 1
expect_at $name 32 28 "Selected file=a.tlb" "the picker centred"
raw $name "$(sgr_report 65 40 12)"
expect_at $name 32 28 "Selected file=b.tlb" "the wheel moves the selection down"
raw $name "$(sgr_report 65 40 12)$(sgr_report 64 40 12)"
expect_at $name 32 28 "Selected file=b.tlb" "and up, without a click"
# c.tlb is entry 2: model row 4, columns 2 to 13.
raw $name "$(sgr_report 0 30 13)$(sgr_report 0 30 13 m)"
expect_at $name 10 28 "C.TLB contains 3 images." "a click converts the archive clicked"
key $name a
expect_at $name 11 28 "Would you like to convert another file?" "converted"
if ls "$WORK/$name"/c*.pcx >/dev/null 2>&1 && ! ls "$WORK/$name"/[ab]*.pcx >/dev/null 2>&1; then
  pass "$name: only c.tlb's pictures"
else
  fail "$name: pictures: $(ls "$WORK/$name")"
fi
key $name n
expect_at $name 22 28 "Number: " "the main menu"
key $name 3
expect_status $name 0

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES check(s) failed"; exit 1; fi
