#!/usr/bin/env bash
# PNG pictures: the 1020 x 8000 image written as a PNG by nevrath, beside
# ImageMagick's convert writing the same pixels as a PNG from an 8-bit BMP at
# the same zlib level (6, nevrath's), with one thread; the file sizes of
# both; and the peak resident memory of nevrath writing the 1020 x 32767
# image as a PNG. Prints the median wall time of RUNS runs.
# Usage: bench/png_bench.sh [build-dir]   (RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-5}
level=6
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time /usr/bin/convert

work="$(mktemp -d /tmp/nevrath-bench-png-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_big_image_maker "$root" "$work"
magick_policy "$work/magick"

cd "$work"
"$work/make_big_image" 8000 huge
read -r ours_s ours_kib ours_status < <(measure_runs "$runs" "$build/nevrath" --format png huge.tlb)
read -r im_s im_kib im_status < <(MAGICK_THREAD_LIMIT=1 MAGICK_CONFIGURE_PATH="$work/magick" \
  measure_runs "$runs" /usr/bin/convert huge.bmp -define png:compression-level=$level im.png)
ours_bytes=$(stat -c %s huge0001.png)
im_bytes=$(stat -c %s im.png)
# The picture shows exactly the pixels the reference converter was given.
if [ "$(convert huge0001.png rgb:- | md5sum)" = "$(convert huge.bmp rgb:- | md5sum)" ]; then
  same="same pixels"
else
  same="PIXELS DIFFER"
fi
rm -f huge.* huge0001.png im.png
"$work/make_big_image" 32767 tall
read -r tall_s tall_kib tall_status < <(measure_runs "$runs" "$build/nevrath" --format png tall.tlb)

printf '%-52s %8s %10s %10s\n' "run (median of $runs)" "seconds" "peak MiB" "bytes"
printf '%-52s %8.3f %10s %10s\n' "nevrath --format png, 1020 x 8000" "$ours_s" "$(mib "$ours_kib")" "$ours_bytes"
printf '%-52s %8.3f %10s %10s\n' "ImageMagick, same pixels, zlib level $level, 1 thread" "$im_s" "$(mib "$im_kib")" "$im_bytes"
printf '%-52s %8.3f %10s\n' "nevrath --format png, 1020 x 32767" "$tall_s" "$(mib "$tall_kib")"
[ "$ours_status$im_status$tall_status" = 000 ] || echo "a run failed (status $ours_status $im_status $tall_status)"
awk -v a="$ours_s" -v b="$im_s" -v x="$ours_bytes" -v y="$im_bytes" -v same="$same" 'BEGIN {
  printf "1020 x 8000 as PNG: %.2f of ImageMagick'"'"'s time, %.3f of its file size; check: %s\n", a / b, x / y, same }'
echo "RESULT png $ours_s $im_s $ours_bytes $im_bytes $tall_kib $same" >>"${BENCH_RESULTS:-/dev/null}"
