#!/usr/bin/env bash
# --show in a real terminal (a private tmux server), at 80 x 24 and at
# 132 x 43: each picture's name line, in the order a conversion names them,
# then its rows of block symbols (as many as its proportion gives at that
# width, none wider than the terminal, so none wraps), and nothing written
# beside the archives nor left in the temporary directory.
# Usage: tmux_show.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=show
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

# The program with arguments: its status in DIR/status, its temporary
# directory DIR/tmp.
SHOW_WRAPPER=$WORK/show-wrapper.sh
cat >"$SHOW_WRAPPER" <<WRAP
#!/bin/sh
cd "\$1" || exit 99
shift
TMPDIR="\$PWD/tmp" TERM=tmux-256color LC_ALL=C.UTF-8 "$BINARY" "\$@" 2>stderr
echo \$? >status
exec sleep 60
WRAP
chmod +x "$SHOW_WRAPPER"

# art1.tlb: three images of 8 x 4 (own size); page.tlb: one of 320 x 200.
setup() { # name
  mkdir -p "$WORK/$1/tmp"
  make_tlb "$WORK/$1/art1.tlb" 3 2 4
  make_tlb "$WORK/$1/page.tlb" 1 80 200
}

# The pane's lines, read back from the whole output: "NAME ROWS" for each
# picture, ROWS being the lines of block symbols under its name line;
# "WIDE n" for a line wider than the terminal.
pictures() { # capture-file columns
  "$PYTHON" - "$1" "$2" <<'PY'
import sys
columns = int(sys.argv[2])
blocks = set(chr(c) for c in range(0x2580, 0x25A0))
name, rows = None, 0
for line in open(sys.argv[1], encoding="utf-8").read().split("\n"):
    line = line.rstrip()
    if len(line) > columns:
        print("WIDE", len(line))
    if " x " in line and ".pcx: " in line:
        if name:
            print(name, rows)
        name, rows = line, 0
    elif name and any(ch in blocks for ch in line):
        rows += 1
if name:
    print(name, rows)
PY
}

check_size() { # name columns rows expected-pictures
  local name=$1 wanted=$4 seen
  setup "$name"
  tm new-session -d -s "$name" -x "$2" -y "$3" "$SHOW_WRAPPER $WORK/$name --show art1 page"
  expect_status "$name" 0
  whole_text "$name" >"$WORK/$name.capture"
  seen=$(pictures "$WORK/$name.capture" "$2")
  if [ "$seen" = "$wanted" ]; then
    pass "$name: $2 x $3: name lines in order, each over its rows of blocks, none wider"
  else
    fail "$name: $2 x $3: pictures seen:"
    echo "$seen" | sed 's/^/    |/'
    echo "  wanted:"
    echo "$wanted" | sed 's/^/    |/'
    sed 's/^/    :/' "$WORK/$name.capture"
  fi
  if [ "$(ls -A "$WORK/$name" | sort | tr '\n' ' ')" = "art1.tlb page.tlb status stderr tmp " ] &&
     [ -z "$(ls -A "$WORK/$name/tmp")" ] && [ ! -s "$WORK/$name/stderr" ]; then
    pass "$name: nothing written beside the archives, no work directory left"
  else
    fail "$name: left behind: $(ls -A "$WORK/$name") / tmp: $(ls -A "$WORK/$name/tmp") / $(cat "$WORK/$name/stderr")"
  fi
}

# 8 x 4 images take 4 columns and 1 row; the page 80 columns and 30 rows at
# 80, all 132 columns and 50 rows at 132 (4:3 in cells of 1:2).
check_size narrow 80 24 "art10001.pcx: 8 x 4 1
art10002.pcx: 8 x 4 1
art10003.pcx: 8 x 4 1
page0001.pcx: 320 x 200 30"
check_size wide 132 43 "art10001.pcx: 8 x 4 1
art10002.pcx: 8 x 4 1
art10003.pcx: 8 x 4 1
page0001.pcx: 320 x 200 50"

finish
