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
