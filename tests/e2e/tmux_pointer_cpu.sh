#!/usr/bin/env bash
# An idle program uses no CPU however the pointer moves: in a real terminal
# (a private tmux server) the main menu waits while pointer motion reports
# (SGR with and without a button held, and X10) are typed into the pane for
# two seconds; the program's CPU time, read from /proc before and after,
# stays under 0.2 s. A behaviour, not a benchmark: a program that spun would
# use the whole two seconds.
# Usage: tmux_pointer_cpu.sh PATH-TO-NEVRATH
set -u
export LC_ALL=C.UTF-8

E2E_NAME=cpu
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

name=idle
start_pane $name 80 25 xterm-256color
expect_at $name 13 2 "Number: " "the main menu"
pid=$(cat "$WORK/$name/nevrath.pid")
raw $name "$(sgr_report 32 10 10)"  # one movement first: it must not start a spin
sleep 0.1
before=$(cpu_ticks "$pid")
now_ms() { echo $(($(date +%s%N) / 1000000)); }
end=$(($(now_ms) + 2000))
step=0
while [ "$(now_ms)" -lt $end ]; do
  column=$((step % 70 + 5))
  raw $name "$(sgr_report 32 $column 10)$(sgr_report 35 $column 11)$(x10_report 32 $column 12)"
  step=$((step + 1))
  sleep 0.01
done
after=$(cpu_ticks "$pid")
ticks_per_second=$(getconf CLK_TCK)
used=$((after - before))
limit=$((ticks_per_second / 5))
if [ "$used" -lt "$limit" ]; then
  pass "$name: $used ticks of CPU over $step motion bursts (limit $limit)"
else
  fail "$name: the idle menu used $used ticks of CPU (limit $limit) over $step motion bursts"
fi
expect_at $name 13 2 "Number: " "the main menu is still waiting"
key $name 3
expect_status $name 0

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES check(s) failed"; exit 1; fi
