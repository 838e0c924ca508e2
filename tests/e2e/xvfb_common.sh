# Shared set-up of the tests in a real xterm, sourced after E2E_NAME and
# X_TOOLS (the programs the test needs, e.g. "xterm Xvfb xdotool") are
# set: the tools installed when missing (else the test is skipped, status
# 77), the shared set-up of tmux_common.sh (the work directory, the archive
# maker, the pass/fail counters; its tmux server is not used), and a
# virtual X display of our own in DISPLAY. An xterm the test starts goes in
# XTERM_PID, to be stopped at the end with the display.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
have_tools() {
  local tool
  for tool in $X_TOOLS; do command -v "$tool" >/dev/null 2>&1 || return 1; done
}
have_tools || bash "$ROOT/scripts/install-deps.sh" test >/dev/null 2>&1 || true
if ! have_tools; then
  echo "SKIP: one of $X_TOOLS cannot be installed"
  exit 77
fi

# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"
XVFB_PID=
XTERM_PID=
stop_x() {
  [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  cleanup
}
trap stop_x EXIT

# A display of our own: Xvfb names the first free one.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
if ! wait_until test -s "$WORK/display"; then
  echo "SKIP: Xvfb did not start: $(cat "$WORK/xvfb.log")"
  exit 77
fi
export DISPLAY=:$(cat "$WORK/display")
