#!/usr/bin/env bash
# --show in a terminal that answers that it draws sixel graphics: a real
# xterm emulating a VT340 (-ti vt340) on a virtual X display. Its log of
# what the program wrote holds the picture's name line and then a sixel
# sequence (DCS ... q, ended by ST); nothing is left beside the archive.
# Exit status 77 (skipped) only when xterm or Xvfb cannot be had.
# Usage: xterm_sixel.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=sixel
X_TOOLS="xterm Xvfb"
# shellcheck source=tests/e2e/xvfb_common.sh
source "$(dirname "$0")/xvfb_common.sh"

DIR=$WORK/run
mkdir -p "$DIR/tmp"
make_tlb "$DIR/page.tlb" 1 80 200
cat >"$WORK/run.sh" <<EOF
#!/bin/sh
cd "$DIR" || exit 99
TMPDIR="$DIR/tmp" "$BINARY" --show page 2>"$WORK/stderr"
echo \$? >"$WORK/status"
sleep 30
EOF
chmod +x "$WORK/run.sh"

xterm -ti vt340 -T nevrath-sixel-test -l -lf "$WORK/output.log" -e "$WORK/run.sh" >"$WORK/xterm.log" 2>&1 &
XTERM_PID=$!
wait_until test -s "$WORK/status" || { sleep 5; test -s "$WORK/status"; }
if [ ! -s "$WORK/status" ]; then
  fail "the program did not end: $(cat "$WORK/xterm.log")"
  finish
fi
if [ "$(cat "$WORK/status")" = 0 ]; then pass "ended with status 0"; else fail "status $(cat "$WORK/status"): $(cat "$WORK/stderr")"; fi
sleep 0.5  # xterm writes its log as it reads
if "$PYTHON" - "$WORK/output.log" <<'PY'
import re, sys
log = open(sys.argv[1], "rb").read()
name = log.find(b"page0001.pcx: 320 x 200")
sixel = re.search(rb"\x1bP[0-9;]*q", log)
sys.exit(0 if name >= 0 and sixel and sixel.start() > name and log.find(b"\x1b\\", sixel.end()) > 0 else 1)
PY
then
  pass "a sixel sequence under the picture's name line"
else
  fail "no sixel sequence after the name line in xterm's log: $(head -c 300 "$WORK/output.log" | od -c | head -8)"
fi
if [ "$(ls -A "$DIR" | tr '\n' ' ')" = "page.tlb tmp " ] && [ -z "$(ls -A "$DIR/tmp")" ]; then
  pass "nothing written beside the archive, no work directory left"
else
  fail "left behind: $(ls -A "$DIR") / $(ls -A "$DIR/tmp")"
fi
finish
