#!/usr/bin/env bash
# One 1020-wide image of each given height (default 8000 and 32767 rows, the
# largest an archive can hold), converted by nevrath as a picture of its own
# size; beside it, from the same run, ImageMagick's convert writing the same
# pixels (an 8-bit BMP with the same palette, one thread) as a PCX, and cp of
# nevrath's output bytes into a new file as the floor. Prints the median wall
# time of RUNS runs and the peak resident memory of each. ImageMagick runs
# with a private policy that lifts Debian's default limits (16K rows, 256 MiB
# of pixel cache in memory), so that it converts the tallest image in memory.
# Usage: bench/big_image_bench.sh [build-dir] [height...]   (RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
shift || true
heights=("$@")
[ ${#heights[@]} -eq 0 ] && heights=(8000 32767)
runs=${RUNS:-5}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time /usr/bin/convert /usr/bin/pcxtoppm /usr/bin/bmptoppm

work="$(mktemp -d /tmp/nevrath-bench-big-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_big_image_maker "$root" "$work"
magick_policy "$work/magick"

report() { # label seconds kib status
  if [ "$4" -ne 0 ]; then
    printf '%-46s %8s %10s\n' "$1" "failed" "(status $4)"
  else
    printf '%-46s %8.3f %10s\n' "$1" "$2" "$(mib "$3")"
  fi
}

printf '%-46s %8s %10s\n' "run (median of $runs)" "seconds" "peak MiB"
for height in "${heights[@]}"; do
  dir="$work/h$height"
  mkdir -p "$dir"
  cd "$dir"
  "$work/make_big_image" "$height" huge
  read -r ours_s ours_kib ours_status < <(measure_runs "$runs" "$build/nevrath" huge.tlb)
  read -r im_s im_kib im_status < <(MAGICK_THREAD_LIMIT=1 MAGICK_CONFIGURE_PATH="$work/magick" \
    measure_runs "$runs" /usr/bin/convert huge.bmp -compress RLE im.pcx)
  read -r cp_s cp_kib cp_status < <(measure_runs "$runs" cp huge0001.pcx floor.pcx)
  # The picture shows exactly the pixels the reference converter was given.
  if [ "$(/usr/bin/pcxtoppm huge0001.pcx 2>/dev/null | md5sum)" = "$(/usr/bin/bmptoppm huge.bmp 2>/dev/null | md5sum)" ]; then
    same="same pixels"
  else
    same="PIXELS DIFFER"
  fi
  bytes=$(stat -c %s huge0001.pcx 2>/dev/null || echo 0)
  report "nevrath, 1020 x $height image" "$ours_s" "$ours_kib" "$ours_status"
  report "ImageMagick convert, same pixels, 1 thread" "$im_s" "$im_kib" "$im_status"
  report "cp of the $bytes output bytes" "$cp_s" "$cp_kib" "$cp_status"
  awk -v a="$ours_s" -v b="$im_s" -v h="$height" -v same="$same" \
    'BEGIN { printf "1020 x %d: nevrath takes %.2f of ImageMagick'"'"'s time; check: %s\n", h, a / b, same }'
  echo "RESULT big $height $ours_s $ours_kib $im_s $im_kib $cp_s $same" >>"${BENCH_RESULTS:-/dev/null}"
  cd "$work"
  rm -rf "$dir"
done
