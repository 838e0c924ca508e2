# Shared set-up of the real-terminal tests, sourced after E2E_NAME is set:
# the program's path, a private tmux server and a work directory removed at
# the end, the terminal type, and the pass/fail counters.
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
