#!/usr/bin/env bash
# The program in a real xterm on a virtual X display (Xvfb), at xterm's own
# default size (80 x 24), driven by xdotool with real key and pointer
# events: Home, End, F2 and Alt+O as xterm itself encodes them, the wheel and
# a click. The screens are followed through xterm's log of what the program
# writes, and the outcome through the files the program makes:
#   picker: End, Home, F2, one wheel turn down, Enter: b.tlb is converted;
#   again:  a click on c.tlb converts it;
#   dialog: End, Alt+O, F2, Enter enters "beta", o accepts it (nevrath.ini).
# Then a second xterm and the program under LANG=C (no UTF-8, TERM=xterm,
# whose line-drawing set has no block): the picker's frame is solid, in
# the screenshot's pixels of its cells and in the bytes written (no "#" in
# place of a block).
# Exit status 77 (skipped) only when xterm, Xvfb or xdotool cannot be had.
# Usage: xterm_xvfb.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=xterm
X_TOOLS="xterm Xvfb xdotool"
# shellcheck source=tests/e2e/xvfb_common.sh
source "$(dirname "$0")/xvfb_common.sh"

# The input: three archives and two directories.
E2E_DIR=$WORK/run
mkdir -p "$E2E_DIR/alpha" "$E2E_DIR/beta"
for archive in a b c; do make_tlb "$E2E_DIR/$archive.tlb" 3 2 4; done

cat >"$WORK/run.sh" <<EOF
#!/bin/sh
cd "$E2E_DIR" || exit 99
"$BINARY"
echo \$? >"$WORK/status"
EOF
chmod +x "$WORK/run.sh"

# An xterm titled TITLE runs SCRIPT; its log ($LOG) holds what the program
# writes. The xterm takes the caller's environment (its locale too).
open_xterm() { # title script xterm-options...
  local title=$1 script=$2
  shift 2
  LOG=$WORK/$title.log
  LOG_MARK=0
  xterm -T "$title" "$@" -l -lf "$LOG" -e "$script" >"$WORK/$title.stderr" 2>&1 &
  XTERM_PID=$!
  window=$(xdotool search --sync --name "^$title\$" | head -1)
  if [ -z "$window" ]; then
    fail "no xterm window: $(cat "$WORK/$title.stderr")"
    exit 1
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Alt sends Esc before the key (as most terminals do); everything else is
# xterm's default, its size too.
open_xterm nevrath-xterm-test "$WORK/run.sh" -xrm 'XTerm*metaSendsEscape: true'

# A screen is there once its text is in the log.
shown() { tail -c +$((LOG_MARK + 1)) "$LOG" 2>/dev/null | grep -qF -- "$1"; }
expect_screen() { # text what
  if wait_until shown "$1"; then pass "$2"; else fail "$2: \"$1\" never shown"; fi
  LOG_MARK=$(stat -c %s "$LOG")
}
# Keys go to the window that has the focus: the test's xterm is given it
# again first, so a key never lands elsewhere on a loaded machine.
keys() {
  timeout 3 xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 60 "$@"
  sleep 0.2
}
# The window's cells: 80 x 24 inside a border of the same width on every
# side; "cw ch bx by" in pixels.
cell_geometry() {
  local width height
  eval "$(xdotool getwindowgeometry --shell "$window")"
  width=$WIDTH
  height=$HEIGHT
  local cw=$((width / 80)) ch=$((height / 24))
  echo "$cw $ch $(((width - 80 * cw) / 2)) $(((height - 24 * ch) / 2))"
}
# A cell's middle in the window's pixels.
cell_xy() { # column row
  local cw ch bx by
  read -r cw ch bx by < <(cell_geometry)
  echo "$((bx + $1 * cw + cw / 2)) $((by + $2 * ch + ch / 2))"
}
point_at() { # column row
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(cell_xy "$1" "$2")
  sleep 0.1
}

expect_screen "NEVRATH Conversion Program" "the main menu in xterm"
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
pass "xterm's own window: $size pixels"
keys 1
expect_screen "Which method would you like to use?" "the conversion menu"
keys 1
expect_screen "Selected file=" "the picker"
keys End Home F2
point_at 40 12
xdotool click 5
sleep 0.2
keys Return
expect_screen "contains 3 images" "Enter converts the selected archive"
keys a
expect_screen "Would you like to convert another file?" "the conversion finished"
if ls "$E2E_DIR"/b*.pcx >/dev/null 2>&1 && ! ls "$E2E_DIR"/[ac]*.pcx >/dev/null 2>&1; then
  pass "End, Home, F2 and one wheel turn down selected b.tlb"
else
  fail "the wrong archive was converted: $(ls "$E2E_DIR")"
fi
keys y
expect_screen "Selected file=" "the picker again"
# c.tlb is entry 2: row 4, columns 2 to 13.
point_at 5 4
xdotool click 1
expect_screen "contains 3 images" "a click converts the archive clicked"
keys a
expect_screen "Would you like to convert another file?" "converted"
if ls "$E2E_DIR"/c*.pcx >/dev/null 2>&1; then pass "the click converted c.tlb"; else fail "c.tlb was not converted: $(ls "$E2E_DIR")"; fi
keys n
expect_screen "Select a number" "the main menu"

keys 2
expect_screen "Change Directory" "the dialog"
keys End alt+o F2
keys Return
# Relisted in beta: only ".." is left.
sleep 0.3
keys o
expect_screen "Select a number" "o accepts the directory"
if grep -qi 'beta' "$E2E_DIR/nevrath.ini" 2>/dev/null; then
  pass "End, Alt+O and F2 left the dialog to enter beta, which was saved"
else
  fail "the dialog saved: $(cat "$E2E_DIR/nevrath.ini" 2>/dev/null)"
fi
keys 3
if wait_until test -s "$WORK/status"; then
  if [ "$(cat "$WORK/status")" = 0 ]; then pass "ended with status 0"; else fail "ended with status $(cat "$WORK/status")"; fi
else
  fail "the program did not end"
fi

# Under LANG=C: a second xterm, not in UTF-8 either, with its own log.
wait "$XTERM_PID" 2>/dev/null
C_DIR=$WORK/plain
mkdir -p "$C_DIR"
for archive in a b; do make_tlb "$C_DIR/$archive.tlb" 3 2 4; done
cat >"$WORK/run-c.sh" <<EOF
#!/bin/sh
cd "$C_DIR" || exit 99
LANG=C LC_ALL=C "$BINARY"
echo \$? >"$WORK/status-c"
EOF
chmod +x "$WORK/run-c.sh"
LANG=C LC_ALL=C open_xterm nevrath-xterm-c "$WORK/run-c.sh"
expect_screen "Select a number" "LANG=C: the main menu"
keys 1
expect_screen "Which method would you like to use?" "LANG=C: the conversion menu"
keys 1
expect_screen "Selected file=" "LANG=C: the picker"
sleep 0.3
if grep -qF '#' "$LOG"; then
  fail "LANG=C: a \"#\" was written in place of a block: $(grep -aoE '.{0,20}#.{0,20}' "$LOG" | head -2 | cat -v)"
else
  pass "LANG=C: no \"#\" written"
fi
# Every pixel of the frame's cells (both sides of rows 1 to 22 and the two
# cells of row 0 before the heading) is one colour, cyan, not the blue
# within: solid, with no line left under a row.
import -window "$window" "$WORK/picker-c.png"
read -r cw ch bx by < <(cell_geometry)
verdict=$("$PYTHON" - "$WORK/picker-c.png" "$cw" "$ch" "$bx" "$by" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
cw, ch, bx, by = map(int, sys.argv[2:6])
cells = [(0, 0), (1, 0)] + [(column, row) for row in range(1, 23) for column in (0, 79)]
frame = set()
for column, row in cells:
    for y in range(by + row * ch, by + (row + 1) * ch):
        for x in range(bx + column * cw, bx + (column + 1) * cw):
            frame.add(image.getpixel((x, y)))
inside = image.getpixel((bx + 40 * cw + cw // 2, by + 12 * ch + ch // 2))
if len(frame) != 1:
    print("the frame's cells hold %d colours: %s" % (len(frame), sorted(frame)[:4]))
else:
    (r, g, b), = frame
    if (r, g, b) == inside or not (g > 100 and b > 100 and r < 100):
        print("the frame is %s, inside %s: not solid cyan" % ((r, g, b), inside))
    else:
        print("ok %s" % ((r, g, b),))
PY
)
case $verdict in
  ok*) pass "LANG=C: every pixel of the frame's cells is one colour, cyan (${verdict#ok })" ;;
  *) fail "LANG=C: $verdict" ;;
esac
keys Escape
expect_screen "Select a number" "LANG=C: Esc leaves the picker"
keys 3
if wait_until test -s "$WORK/status-c" && [ "$(cat "$WORK/status-c")" = 0 ]; then
  pass "LANG=C: ended with status 0"
else
  fail "LANG=C: did not end with status 0"
fi

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES check(s) failed"; exit 1; fi
