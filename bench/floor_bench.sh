#!/usr/bin/env bash
# nevrath against the floors of the work, each pair run in turn in one run
# (A, B, A, B, ...; the median of the pairs' ratios, of wall time and of CPU
# time):
#   - one 1020 x 8000 image of each storage format (16, 17, 18, 21, 23) over
#     the fastest straightforward converter of that format in memory (the
#     archive mapped, SIMD planes and run search, the picture in one write;
#     bench/floor_converter.cpp);
#   - format 16 over the same converter going through one work file on disk
#     in bands of 256 rows, beside nevrath with its work files on disk too
#     (NEVRATH_WORK_MEMORY=0), and over ImageMagick's convert writing the
#     same pixels from an 8-bit BMP as a PCX (one thread).
# The floors' pictures are checked byte for byte against nevrath's (cmp), and
# nevrath's against the BMP's pixels.
# Usage: bench/floor_bench.sh [build-dir]   (PAIRS=11 pairs per figure)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
pairs=${PAIRS:-11}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/convert /usr/bin/pcxtoppm /usr/bin/bmptoppm

work="$(mktemp -d /tmp/nevrath-bench-floor-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_bench_tools "$root" "$work"
floor="$work/floor_converter"
export MAGICK_THREAD_LIMIT=1

# ratio LABEL: runs the pair PAIR_A / PAIR_B and prints its line; leaves the
# figures in PAIR_FIGURES (wall A, wall B, wall ratio, peak KiB of A, CPU A,
# CPU B, CPU ratio).
ratio() {
  read -r a_s b_s r a_kib b_kib status a_cpu b_cpu cpu_r < <(measure_pair "$pairs")
  if [ "$status" -ne 0 ]; then
    echo "$1: a run failed (status $status)"
    exit 1
  fi
  printf '%-52s %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f %8s\n' "$1" "$a_s" "$b_s" "$r" "$a_cpu" "$b_cpu" "$cpu_r" \
    "$(mib "$a_kib")"
  PAIR_FIGURES="$a_s $b_s $r $a_kib $a_cpu $b_cpu $cpu_r"
}

same_bytes() { # file file
  cmp -s "$1" "$2" || { echo "DIFFERENT BYTES: $1 and $2" >&2; exit 1; }
}

printf '%-52s %8s %8s %6s %8s %8s %6s %8s\n' "nevrath over (median of $pairs pairs)" "wall" "other" "ratio" \
  "CPU" "other" "ratio" "peak MiB"
for format in 16 17 18 21 23; do
  dir="$work/f$format"
  mkdir -p "$dir"
  cd "$dir"
  "$work/make_big_image" 8000 huge "$format"
  "$build/nevrath" huge.tlb </dev/null >/dev/null
  "$floor" huge.tlb floor.pcx
  same_bytes huge0001.pcx floor.pcx
  if [ "$(/usr/bin/pcxtoppm huge0001.pcx 2>/dev/null | md5sum)" != "$(/usr/bin/bmptoppm huge.bmp 2>/dev/null | md5sum)" ]; then
    echo "PIXELS DIFFER from the BMP's, format $format" >&2
    exit 1
  fi
  PAIR_A=("$build/nevrath" huge.tlb)
  PAIR_B=("$floor" huge.tlb floor.pcx)
  ratio "format $format: the in-memory floor"
  echo "RESULT floor $format memory $PAIR_FIGURES" >>"${BENCH_RESULTS:-/dev/null}"
  if [ "$format" = 16 ]; then
    "$floor" --bands huge.tlb bands.pcx
    same_bytes huge0001.pcx bands.pcx
    PAIR_B=("$floor" --bands huge.tlb bands.pcx)
    ratio "format 16: the work-file floor (256-row bands)"
    echo "RESULT floor 16 bands $PAIR_FIGURES" >>"${BENCH_RESULTS:-/dev/null}"
    PAIR_BEFORE_A='export NEVRATH_WORK_MEMORY=0' PAIR_BEFORE_B='unset NEVRATH_WORK_MEMORY'
    ratio "format 16, work files on disk: the work-file floor"
    echo "RESULT floor 16 disk $PAIR_FIGURES" >>"${BENCH_RESULTS:-/dev/null}"
    unset PAIR_BEFORE_A PAIR_BEFORE_B
    PAIR_B=(/usr/bin/convert huge.bmp -compress RLE im.pcx)
    ratio "format 16: ImageMagick, same pixels, 1 thread"
    echo "RESULT floor 16 magick $PAIR_FIGURES" >>"${BENCH_RESULTS:-/dev/null}"
  fi
  cd "$work"
  rm -rf "$dir"
done
echo "check: every floor's picture is nevrath's byte for byte; nevrath's shows the BMP's pixels"
