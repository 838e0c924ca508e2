#!/usr/bin/env bash
# Looking at pictures instead of converting them:
#   the contact sheet of the 2,560-archive batch (the 40 benchmark archives
#   64 times over, 32,640 pictures), `nevrath --contact-sheet sheet.png '*'`,
#   beside converting the same batch, `nevrath '*'`, the two in turn (sheet,
#   convert, sheet, ...), with the sheet's peak resident memory;
#   --show of the 1020 x 8000 image: its symbols through a pipe
#   (--show=symbols, 80 columns), and in a real terminal (tmux, 80 x 24,
#   the terminal asked what it draws), from the start to the end.
# Goals: the sheet within 1.5 x the conversion's time, under 32 MiB;
# --show of 1020 x 8000 within 0.3 s.
# Usage: bench/preview_bench.sh [build-dir]   (PAIRS=5, RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
pairs=${PAIRS:-5}
runs=${RUNS:-5}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time

work="$(mktemp -d /tmp/nevrath-bench-preview-XXXXXX)"
trap 'tmux -L "nevrath-bench-preview-$$" kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
build_bench_archive_maker "$root" "$work"
(cd "$work" && ./make_archives)
build_run_timed "$root" "$work"

# The 40 archives 64 times over, under names whose pictures never meet.
copy_batch "$work/batch" "$work/sheet" 64
mkdir -p "$work/convert"
cp "$work"/sheet/*.tlb "$work/convert/"

PAIR_A=(env -C "$work/sheet" "$build/nevrath" -q --contact-sheet "$work/sheet.png" '*')
PAIR_BEFORE_A="rm -f '$work/sheet.png'"
PAIR_B=(env -C "$work/convert" "$build/nevrath" -q '*')
PAIR_BEFORE_B="find '$work/convert' -name '*.pcx' -delete"
read -r sheet_s convert_s ratio sheet_kib convert_kib status _ < <(measure_pair "$pairs")
[ "$status" -eq 0 ] || { echo "nevrath failed" >&2; exit 1; }
size=$(/usr/bin/python3 -c "
import struct, sys
head = open(sys.argv[1], 'rb').read(24)
print('%d x %d' % struct.unpack('>II', head[16:24]))" "$work/sheet.png")
pictures=$(find "$work/convert" -name '*.pcx' | wc -l)

# --show of the tall image: through a pipe, and in tmux.
read -r pipe_s pipe_kib pipe_status < <(cd "$work/big" && COLUMNS=80 measure_runs "$runs" "$build/nevrath" --show=symbols big)
[ "$pipe_status" -eq 0 ] || { echo "--show=symbols failed" >&2; exit 1; }
terminal_times=()
if command -v tmux >/dev/null 2>&1; then
  cat >"$work/show.sh" <<WRAP
#!/bin/sh
cd "$work/big" || exit 99
start=\$(date +%s%N)
"$build/nevrath" --show big
echo \$(( (\$(date +%s%N) - start) / 1000 )) >"$work/show.us"
exec sleep 30
WRAP
  chmod +x "$work/show.sh"
  for n in $(seq "$runs"); do
    rm -f "$work/show.us"
    LC_ALL=C.UTF-8 tmux -L "nevrath-bench-preview-$$" -f /dev/null new-session -d -s "show$n" -x 80 -y 24 "$work/show.sh"
    for _ in $(seq 200); do [ -s "$work/show.us" ] && break; sleep 0.05; done
    terminal_times+=("$(awk '{ printf "%.3f", $1 / 1e6 }' "$work/show.us")")
    LC_ALL=C.UTF-8 tmux -L "nevrath-bench-preview-$$" kill-session -t "show$n"
  done
fi
terminal_s=$(median_of "${terminal_times[@]:-0}")

printf '%-64s %8s %10s\n' "run" "seconds" "peak MiB"
printf '%-64s %8.3f %10s\n' "nevrath '*': 2,560 archives, $pictures pictures (median of $pairs)" "$convert_s" "$(mib "$convert_kib")"
printf '%-64s %8.3f %10s\n' "nevrath --contact-sheet: the same, one sheet of $size" "$sheet_s" "$(mib "$sheet_kib")"
printf '%-64s %8.3f %10s\n' "nevrath --show=symbols: 1020 x 8000 into a pipe, 80 columns" "$pipe_s" "$(mib "$pipe_kib")"
printf '%-64s %8.3f\n' "nevrath --show: 1020 x 8000 in tmux, 80 x 24" "$terminal_s"
awk -v r="$ratio" 'BEGIN { printf "contact sheet: %.2f times as long as converting (median of the pairs)\n", r }'
echo "RESULT preview $sheet_s $sheet_kib $convert_s $ratio $pipe_s $terminal_s" >>"${BENCH_RESULTS:-/dev/null}"
