#!/usr/bin/env bash
# The program in a real xterm on a virtual X display (Xvfb), at xterm's own
# default size (80 x 24), driven by xdotool with real key and pointer
# events: Home, End, F2 and Alt+O as xterm itself encodes them, the wheel and
# a click. The screens are followed through xterm's log of what the program
# writes, and the outcome through the files the program makes:
#   picker: End, Home, F2, one wheel turn down, Enter: b.tlb is converted;
#   again:  a click on c.tlb converts it;
#   dialog: End, Alt+O, F2, Enter enters "beta", o accepts it (nevrath.ini).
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

# Alt sends Esc before the key (as most terminals do); everything else is
# xterm's default, its size too.
xterm -T nevrath-xterm-test -xrm 'XTerm*metaSendsEscape: true' -l -lf "$WORK/output.log" \
  -e "$WORK/run.sh" >"$WORK/xterm.log" 2>&1 &
XTERM_PID=$!
window=$(xdotool search --sync --name nevrath-xterm-test | head -1)
if [ -z "$window" ]; then
  fail "no xterm window: $(cat "$WORK/xterm.log")"
  exit 1
fi
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The log holds what the program wrote; a screen is there once its text is.
LOG_MARK=0
shown() { tail -c +$((LOG_MARK + 1)) "$WORK/output.log" 2>/dev/null | grep -qF -- "$1"; }
expect_screen() { # text what
  if wait_until shown "$1"; then pass "$2"; else fail "$2: \"$1\" never shown"; fi
  LOG_MARK=$(stat -c %s "$WORK/output.log")
}
keys() { xdotool key --delay 60 "$@"; sleep 0.2; }
# A cell's middle in the window's pixels: the window is 80 x 24 cells inside
# a border of the same width on every side.
cell_xy() { # column row
  local width height
  eval "$(xdotool getwindowgeometry --shell "$window")"
  width=$WIDTH
  height=$HEIGHT
  local cw=$((width / 80)) ch=$((height / 24))
  local bx=$(((width - 80 * cw) / 2)) by=$(((height - 24 * ch) / 2))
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

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES check(s) failed"; exit 1; fi
