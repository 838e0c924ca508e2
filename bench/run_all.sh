#!/usr/bin/env bash
# Every benchmark, on one Release build, then the goals against the figures of
# this run:
#   bench/engine_bench.sh        the batch and a 1020 x 8000 image, as the engine measures them
#   bench/batch_floor_bench.sh   the batch beside cp of its output bytes
#   bench/big_image_bench.sh     1020 x 8000 and 1020 x 32767 beside ImageMagick and cp
#   bench/picker_bench.sh        the picker's first page over 5,000 archives
#   bench/pack_bench.sh          the batch packed with one edited picture per archive
# Usage: bench/run_all.sh [build-dir]   (default build-bench; RUNS=5 per figure)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"

export BENCH_RESULTS
BENCH_RESULTS="$(mktemp /tmp/nevrath-bench-results-XXXXXX)"
trap 'rm -f "$BENCH_RESULTS"' EXIT

echo "== engine benchmark (bench/engine_bench.sh)"
bash "$root/bench/engine_bench.sh" "$build"
echo
echo "== batch and its floor (bench/batch_floor_bench.sh)"
bash "$root/bench/batch_floor_bench.sh" "$build"
echo
echo "== big images (bench/big_image_bench.sh)"
bash "$root/bench/big_image_bench.sh" "$build" 8000 32767
echo
echo "== picker (bench/picker_bench.sh)"
bash "$root/bench/picker_bench.sh" "$build"
echo
echo "== packing (bench/pack_bench.sh)"
bash "$root/bench/pack_bench.sh" "$build"
echo

# Goals, from this run's figures.
verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo MISSED; fi; }
echo "== goals"
while read -r tag kind rest; do
  [ "$tag" = RESULT ] || continue
  set -- $rest
  case "$kind" in
    big)
      height=$1 ours_s=$2 ours_kib=$3 im_s=$4
      if [ "$height" = 32767 ]; then
        printf 'memory, 1020 x 32767: peak %s MiB (goal: under 16 MiB): %s\n' "$(mib "$ours_kib")" \
          "$(verdict "$ours_kib < 16384")"
      fi
      if [ "$height" = 8000 ]; then
        printf 'speed, 1020 x 8000: %.3f s against ImageMagick %.3f s, %.2f of its time (goal: at most 0.5): %s\n' \
          "$ours_s" "$im_s" "$(awk "BEGIN { print $ours_s / $im_s }")" "$(verdict "$ours_s <= 0.5 * $im_s")"
      fi
      ;;
    batch)
      ours_s=$1 cp_s=$3
      printf 'speed, batch of 40 x 20: %.3f s against cp %.3f s, %.1f times (goal: at most 6): %s\n' \
        "$ours_s" "$cp_s" "$(awk "BEGIN { print $ours_s / $cp_s }")" "$(verdict "$ours_s <= 6 * $cp_s")"
      ;;
    pack)
      ours_s=$1 convert_s=$3
      printf 'packing, batch of 40 x 20 with one edit each: %.3f s against converting %.3f s, %.2f times (goal: at most 2): %s\n' \
        "$ours_s" "$convert_s" "$(awk "BEGIN { print $ours_s / $convert_s }")" "$(verdict "$ours_s <= 2 * $convert_s")"
      ;;
    picker)
      plain_s=$1 terminal_s=$3
      printf 'picker, 5,000 archives: first page %s s plain, %s s in tmux (goal: within 0.2 s): %s\n' \
        "$plain_s" "$terminal_s" "$(verdict "$plain_s <= 0.2")"
      ;;
  esac
done <"$BENCH_RESULTS"
