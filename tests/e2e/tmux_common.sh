# Shared set-up of the real-terminal tests, sourced after E2E_NAME is set:
# the program's path, a private tmux server and a work directory removed at
# the end, the terminal type, the pass/fail counters, and the helpers that
# read a pane back.
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH-TO-NEVRATH" >&2
  exit 2
fi
BINARY=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

SOCKET=nevrath-$E2E_NAME-$$
WORK=$(mktemp -d "/tmp/nevrath-$E2E_NAME-XXXXXX")
WORK=$(cd "$WORK" && pwd -P)
FAILURES=0

tm() { LC_ALL=C.UTF-8 tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

TERM_NAME=xterm-256color
if infocmp tmux-256color >/dev/null 2>&1; then TERM_NAME=tmux-256color; fi

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}
pass() { echo "ok: $*"; }

# The failures so far decide the script's status.
finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

screen_text() { tm capture-pane -p -N -t "$1"; }
# With the lines scrolled off the top: a dead pane's notice scrolls one away.
whole_text() { tm capture-pane -p -S - -t "$1"; }
row() { screen_text "$1" | sed -n "$(($2 + 1))p"; }
pane() { tm display-message -p -t "$1" "$2"; }
cursor() { pane "$1" '#{cursor_x},#{cursor_y}'; }

expect_no_work_files() { # name
  local left
  left=$(find "$WORK/$1" -name '*.tmp' -o -name '.nevrath-*')
  if [ -z "$left" ]; then pass "$1: no work file left"; else fail "$1: work files left: $left"; fi
}

# A Linux path in the program's DOS form: drive C:, backslashes, upper case.
dos_path() { echo "C:$(echo "$1" | tr '/a-z' '\\A-Z')"; }

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

# The pane's wrapper: runs the program in DIR under the given TERM (its
# process id in DIR/nevrath.pid, its standard error in DIR/stderr) and notes
# its exit status in DIR/status; then holds the pane until killed.
PANE_WRAPPER=$WORK/pane-wrapper.sh
cat >"$PANE_WRAPPER" <<WRAP
#!/bin/sh
cd "\$1" || exit 99
trap : INT
TERM=\$2 LC_ALL=C.UTF-8 sh -c 'echo \$\$ >nevrath.pid; exec "\$0" 2>stderr' "$BINARY"
echo \$? >"\$1/status"
echo "nevrath ended"
exec sleep 60
WRAP
chmod +x "$PANE_WRAPPER"

start_pane() { # name columns rows term
  mkdir -p "$WORK/$1"
  tm new-session -d -s "$1" -x "$2" -y "$3" "$PANE_WRAPPER $WORK/$1 $4"
}
key() { tm send-keys -t "$1" "${@:2}"; }
# Bytes as a terminal sends them (printf escapes: \033, \r, ...).
raw() { tm send-keys -t "$1" -l "$(printf "$2")"; }

# Waits until a condition holds, at most ten seconds: a loaded machine (a
# build beside the tests) can take seconds to start a terminal or a program.
wait_until() { # command...
  local i
  for i in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
shows_at() { local line; line=$(row "$1" "$2"); [ "${line:$3:${#4}}" = "$4" ]; }
shows() { screen_text "$1" | grep -qF -- "$2"; }

expect_at() { # name row col text what
  if wait_until shows_at "$1" "$2" "$3" "$4"; then
    pass "$1: $5"
  else
    fail "$1: $5: row $2 column $3 should read \"$4\"; the screen is:"
    screen_text "$1" | sed 's/^/    |/'
  fi
}

# The screen stays as it is: what was sent meant nothing here. A key read
# after the bytes proves they have been taken.
expect_unchanged() { # name what
  local before after
  before=$(screen_text "$1")
  sleep 0.15
  after=$(screen_text "$1")
  if [ "$before" = "$after" ] && [ ! -s "$WORK/$1/status" ]; then
    pass "$1: $2"
  else
    fail "$1: $2: the screen changed or the program ended; it is:"
    echo "$after" | sed 's/^/    |/'
  fi
}

expect_status() { # name status
  if wait_until test -s "$WORK/$1/status" && [ "$(cat "$WORK/$1/status")" = "$2" ]; then
    pass "$1: ended with status $2"
  else
    fail "$1: did not end with status $2 (status: $(cat "$WORK/$1/status" 2>/dev/null))"
  fi
}

# CPU time (user + system) of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Mouse reports as terminals send them.
sgr_report() { printf '\\033[<%d;%d;%d%s' "$1" $(($2 + 1)) $(($3 + 1)) "${4:-M}"; } # code col row [M|m]
x10_report() { printf '\\033[M\\%03o\\%03o\\%03o' $((32 + $1)) $((33 + $2)) $((33 + $3)); } # code col row

# An archive of up to three images of 4 x QUARTER columns and HEIGHT rows
# (storage format 16, whole-image planes) with a palette of two colours.
make_tlb() { # path images quarter-width height
  "$PYTHON" - "$@" <<'PY'
import struct, sys
path, count, quarter, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
size = 4 * quarter * height
images = []
for n in range(count):
    pattern = bytes((k * 7 + n * 11) % 200 for k in range(251))
    images.append(struct.pack('<hhhBB', height, 0, 0, quarter, 16) + (pattern * (size // 251 + 1))[:size])
out = bytearray(struct.pack('<IIhhI', 0x31424C54, 0, count + 1, 0, 0x7A7A7A01))
out += bytes(34 - len(out))
out[32] = 1
offset = len(out)
for k, image in enumerate(images):
    struct.pack_into('<I', out, 20 + 4 * k, offset)
    offset += len(image)
struct.pack_into('<I', out, 16, offset)
for image in images:
    out += image
out += struct.pack('<hhhh', 0, 0, 2, 0) + bytes([10, 20, 30, 40, 50, 60])
open(path, 'wb').write(out)
PY
}

cursor_of() { pane "$1" '#{cursor_x},#{cursor_y}'; }
cursor_is() { [ "$(cursor_of "$1")" = "$2" ]; }
expect_cursor() { # name col,row what
  if wait_until cursor_is "$1" "$2"; then pass "$1: $3"; else fail "$1: $3: the cursor is at $(cursor_of "$1"), not $2"; fi
}
