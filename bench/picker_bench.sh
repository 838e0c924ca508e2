#!/usr/bin/env bash
# The art file picker over a directory of 5,000 archives (COUNT=5000): the
# time from the key press that opens it to its first page on the screen, on
# the plain console (bench/picker_driver.py, which reads the page as the
# program flushes it) and in a real terminal (tmux, the screen read back with
# capture-pane until the page shows: an upper bound, as every look costs a
# few milliseconds). Beside it, `ls` listing the same directory in name order.
# Prints medians of RUNS runs and the program's peak resident memory.
# Usage: bench/picker_bench.sh [build-dir]   (RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-5}
count=${COUNT:-5000}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work="$(mktemp -d /tmp/nevrath-bench-picker-XXXXXX)"
socket=nevrath-bench-$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir "$work/art"
# Names created in a shuffled order, so the listing has to sort them; the
# archives are empty (the picker only lists names).
"$python" - "$work/art" "$count" <<'PY'
import os, random, sys
directory, count = sys.argv[1], int(sys.argv[2])
names = ["art%05d.tlb" % n for n in range(1, count + 1)]
random.Random(7).shuffle(names)
for name in names:
    open(os.path.join(directory, name), "wb").close()
PY
first=art00001.tlb
pages=$(((count - 1) / 100 + 1))

read -r plain_s plain_kib < <("$python" "$root/bench/picker_driver.py" "$build/nevrath" "$work/art" "$first" "$runs")

terminal_s=skipped
if command -v tmux >/dev/null 2>&1; then
  tm() { LC_ALL=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }
  times=()
  for n in $(seq "$runs"); do
    tm new-session -d -s "p$n" -x 80 -y 25 "cd '$work/art' && TERM=xterm-256color LC_ALL=C.UTF-8 '$build/nevrath'"
    for i in $(seq 200); do tm capture-pane -p -t "p$n" | grep -qF "Number:" && break; sleep 0.02; done
    tm send-keys -t "p$n" 1
    for i in $(seq 200); do tm capture-pane -p -t "p$n" | grep -qF "Which method" && break; sleep 0.02; done
    start=$(date +%s%N)
    tm send-keys -t "p$n" 1
    until tm capture-pane -p -t "p$n" | grep -qF "Page: 1 of $pages"; do :; done
    until tm capture-pane -p -t "p$n" | grep -qF "Selected file=$first"; do :; done
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
    tm send-keys -t "p$n" Escape
    sleep 0.1
    tm send-keys -t "p$n" 3
    sleep 0.1
  done
  terminal_s=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1e6 }')
fi

read -r ls_s ls_kib ls_status < <(measure_runs "$runs" ls -1 "$work/art")

printf '%-58s %8s %10s\n' "run (median of $runs)" "seconds" "peak MiB"
printf '%-58s %8s %10s\n' "picker, $count archives: key to first page, plain console" "$plain_s" "$(mib "$plain_kib")"
printf '%-58s %8s %10s\n' "picker, $count archives: key to first page, tmux (bound)" "$terminal_s" ""
printf '%-58s %8.3f %10s\n' "ls -1 of the same directory" "$ls_s" "$(mib "$ls_kib")"
echo "RESULT picker $plain_s $plain_kib $terminal_s $ls_s $count" >>"${BENCH_RESULTS:-/dev/null}"
