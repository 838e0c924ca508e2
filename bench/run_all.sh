#!/usr/bin/env bash
# Every benchmark, on one Release build, then the goals against the figures of
# this run:
#   bench/engine_bench.sh        the batch and a 1020 x 8000 image, as the engine measures them
#   bench/batch_floor_bench.sh   the batch, and one of own-size pictures, beside cp
#                                of its output bytes
#   bench/floor_bench.sh         1020 x 8000 in every format beside the fastest
#                                plain converters (in memory, through a work
#                                file) and ImageMagick
#   bench/big_image_bench.sh     1020 x 8000 and 1020 x 32767 beside ImageMagick and cp
#   bench/big_directory_bench.sh each archive's cost beside 2,000 and 200,000 other names
#   bench/picker_bench.sh        the picker's first page over 5,000 archives
#   bench/png_bench.sh           1020 x 8000 as PNG beside ImageMagick; 1020 x 32767's memory
#   bench/pack_bench.sh          the batch packed with one edited picture per archive
#   bench/pack_memory_bench.sh   an archive of 20 images of 1020 x 32767 packed: peak memory
#   bench/jobs_bench.sh          -j 8 and -j 2 against -j 1 on ext4 and tmpfs, beside
#                                the one-directory ceiling of a stand-in converter;
#                                2,560 archives against 40;
#                                20,000 archives among 200,000 names: peak memory
#   bench/picker_bench.sh again  the picker's first page over 30,000 archives against ls -1
#   bench/preview_bench.sh       the contact sheet of 2,560 archives against converting
#                                them; --show of a 1020 x 8000 image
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
echo "== the floors of the work (bench/floor_bench.sh)"
bash "$root/bench/floor_bench.sh" "$build"
echo
echo "== big images (bench/big_image_bench.sh)"
bash "$root/bench/big_image_bench.sh" "$build" 8000 32767
echo
echo "== a directory of many names (bench/big_directory_bench.sh)"
bash "$root/bench/big_directory_bench.sh" "$build"
echo
echo "== picker (bench/picker_bench.sh)"
bash "$root/bench/picker_bench.sh" "$build"
echo
echo "== PNG pictures (bench/png_bench.sh)"
bash "$root/bench/png_bench.sh" "$build"
echo "== packing (bench/pack_bench.sh)"
bash "$root/bench/pack_bench.sh" "$build"
echo
echo "== packing large images (bench/pack_memory_bench.sh)"
bash "$root/bench/pack_memory_bench.sh" "$build"
echo
echo "== worker processes and batch sizes (bench/jobs_bench.sh)"
bash "$root/bench/jobs_bench.sh" "$build"
echo
echo "== picker over 30,000 archives (COUNT=30000 bench/picker_bench.sh)"
COUNT=30000 bash "$root/bench/picker_bench.sh" "$build"
echo
echo "== looking instead of converting (bench/preview_bench.sh)"
bash "$root/bench/preview_bench.sh" "$build"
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
    batch | batchown)
      ours_s=$1 cp_s=$3 pictures=$4 ratio=$6
      what="batch of 40 x 20"
      [ "$kind" = batchown ] && what="batch of 40 x 20 own-size pictures"
      printf 'speed, %s (%s pictures): %.3f s against cp %.3f s, %.2f times (goal: at most 2.5): %s\n' \
        "$what" "$pictures" "$ours_s" "$cp_s" "$ratio" "$(verdict "$ratio <= 2.5")"
      ;;
    floor)
      format=$1 peer=$2 ours_s=$3 peer_s=$4 ratio=$5 ours_cpu=$7 peer_cpu=$8 cpu_ratio=$9
      case "$peer" in
        memory) goal=2.0; what="the in-memory floor" ;;
        bands) goal=1.4; what="the work-file floor" ;;
        disk) goal=1.4; what="the work-file floor, nevrath's work files on the disk too," ;;
        magick) goal=0.25; what="ImageMagick" ;;
      esac
      if [ "$peer" = magick ]; then
        printf 'speed, 1020 x 8000 format %s: %.3f s against %s %.3f s, %.2f times (goal: at most %s): %s\n' \
          "$format" "$ours_s" "$what" "$peer_s" "$ratio" "$goal" "$(verdict "$ratio <= $goal")"
      else
        printf 'speed, 1020 x 8000 format %s: %.3f s (CPU %.3f s) against %s %.3f s (CPU %.3f s), %.2f times in wall time, %.2f in CPU time (goal: at most %s): %s\n' \
          "$format" "$ours_s" "$ours_cpu" "$what" "$peer_s" "$peer_cpu" "$ratio" "$cpu_ratio" "$goal" \
          "$(verdict "$ratio <= $goal && $cpu_ratio <= $goal")"
      fi
      ;;
    bigdir)
      printf 'directory of 200,000 names: %.2f x the cost per archive beside 2,000 (goal: at most 1.2): %s\n' \
        "$3" "$(verdict "$3 > 0 && $3 <= 1.2")"
      ;;
    png)
      ours_s=$1 im_s=$2 ours_bytes=$3 im_bytes=$4 tall_kib=$5
      printf 'PNG speed, 1020 x 8000: %.3f s against ImageMagick %.3f s, %.2f of its time (goal: at most 0.8): %s\n' \
        "$ours_s" "$im_s" "$(awk "BEGIN { print $ours_s / $im_s }")" "$(verdict "$ours_s <= 0.8 * $im_s")"
      printf 'PNG size, 1020 x 8000: %s bytes against %s, %.3f (goal: at most 1.1): %s\n' \
        "$ours_bytes" "$im_bytes" "$(awk "BEGIN { print $ours_bytes / $im_bytes }")" "$(verdict "$ours_bytes <= 1.1 * $im_bytes")"
      printf 'PNG memory, 1020 x 32767: peak %s MiB (goal: under 16 MiB): %s\n' "$(mib "$tall_kib")" \
        "$(verdict "$tall_kib < 16384")"
      ;;
    pack)
      ours_s=$1 convert_s=$3 ratio=$4
      printf 'packing, batch of 40 x 20 with one edit each: %.3f s against converting %.3f s, %.2f times (median of the pairs; goal: at most 2): %s\n' \
        "$ours_s" "$convert_s" "$ratio" "$(verdict "$ratio <= 2")"
      ;;
    packmem)
      unedited_kib=$1 edited_kib=$2
      printf 'packing 20 images of 1020 x 32767: peak %s MiB unedited, %s MiB with one edited (the largest of its four saves; goal: under 64 MiB): %s, %s\n' \
        "$(mib "$unedited_kib")" "$(mib "$edited_kib")" "$(verdict "$unedited_kib < 65536")" "$(verdict "$edited_kib < 65536")"
      ;;
    picker)
      plain_s=$1 terminal_s=$3 ls_s=$4 count=${5:-5000}
      if [ "$count" = 30000 ]; then
        printf 'picker, 30,000 archives: first page %s s plain against ls -1 %s s (goal: no slower): %s\n' \
          "$plain_s" "$ls_s" "$(verdict "$plain_s <= $ls_s")"
      else
        printf 'picker, %s archives: first page %s s plain, %s s in tmux (goal: within 0.2 s): %s\n' \
          "$count" "$plain_s" "$terminal_s" "$(verdict "$plain_s <= 0.2")"
      fi
      ;;
    preview)
      sheet_s=$1 sheet_kib=$2 convert_s=$3 ratio=$4 pipe_s=$5 terminal_s=$6
      printf 'contact sheet, 2,560 archives: %.3f s against converting %.3f s, %.2f times (median of the pairs; goal: at most 1.5): %s\n' \
        "$sheet_s" "$convert_s" "$ratio" "$(verdict "$ratio <= 1.5")"
      printf 'contact sheet memory: peak %s MiB (goal: under 32 MiB): %s\n' "$(mib "$sheet_kib")" "$(verdict "$sheet_kib < 32768")"
      printf -- '--show of 1020 x 8000: %.3f s into a pipe, %.3f s in tmux (goal: within 0.3 s): %s\n' \
        "$pipe_s" "$terminal_s" "$(verdict "$pipe_s <= 0.3 && $terminal_s <= 0.3")"
      ;;
    jobs)
      j1=$1 j2=$2 j8=$3 cores=$4 a40=$5 a2560=$6 m1_kib=$7 m8_kib=$8
      t1=${11} t2=${12} t8=${13} c1=${14} c2=${15} c8=${16} s1=${17} s2=${18} s8=${19} before=${20}
      u1=${21} u2=${22} u8=${23} v1=${24} v2=${25} v8=${26}
      x() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
      printf -- '-j 2 over 320 archives on ext4: %.3f s against -j 1 %.3f s, %s x (goal: at least 1.8 x): %s; the one-directory ceilings %s x, %s x\n' \
        "$j2" "$j1" "$(x "$j1" "$j2")" "$(verdict "$j1 >= 1.8 * $j2")" "$(x "$c1" "$c2")" "$(x "$u1" "$u2")"
      printf -- '-j 2 over 320 archives on tmpfs: %.3f s against -j 1 %.3f s, %s x (goal: at least 1.8 x): %s; the one-directory ceilings %s x, %s x\n' \
        "$t2" "$t1" "$(x "$t1" "$t2")" "$(verdict "$t1 >= 1.8 * $t2")" "$(x "$s1" "$s2")" "$(x "$v1" "$v2")"
      printf -- '-j 8 over 320 archives on tmpfs: %.3f s against -j 1 %.3f s, %s x (goal: at least 4 x, %s cores): %s; the one-directory ceilings %s x, %s x\n' \
        "$t8" "$t1" "$(x "$t1" "$t8")" "$cores" "$(verdict "$t1 >= 4 * $t8")" "$(x "$s1" "$s8")" "$(x "$v1" "$v8")"
      printf -- '-j 8 over 320 archives on ext4: %.3f s against -j 1 %.3f s, %s x, %s of the one-directory ceiling %s x (goal: at least 0.95): %s; %s of the matched ceiling %s x\n' \
        "$j8" "$j1" "$(x "$j1" "$j8")" "$(awk -v a="$j1" -v b="$j8" -v c="$c1" -v d="$c8" 'BEGIN { printf "%.2f", (a / b) / (c / d) }')" \
        "$(x "$c1" "$c8")" "$(verdict "($j1 / $j8) >= 0.95 * ($c1 / $c8)")" \
        "$(awk -v a="$j1" -v b="$j8" -v c="$u1" -v d="$u8" 'BEGIN { printf "%.2f", (a / b) / (c / d) }')" "$(x "$u1" "$u8")"
      if [ "$before" != 0 ]; then
        printf -- '-j 1 over 320 archives on ext4: %.3f s against the build before %.3f s (goal: no slower): %s\n' \
          "$j1" "$before" "$(verdict "$j1 <= $before")"
      fi
      printf '2,560 archives: %.2f x the cost per archive of 40 (goal: at most 1.15): %s\n' \
        "$(awk "BEGIN { print ($a2560 / 2560) / ($a40 / 40) }")" "$(verdict "$a2560 / 2560 <= 1.15 * $a40 / 40")"
      printf 'memory, 20,000 archives among 200,000 names: peak %s MiB (-j 1), %s MiB (-j 8) (goal: under 16 MiB): %s\n' \
        "$(mib "$m1_kib")" "$(mib "$m8_kib")" "$(verdict "$m1_kib < 16384 && $m8_kib < 16384")"
      ;;
  esac
done <"$BENCH_RESULTS"
