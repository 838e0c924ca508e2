#!/usr/bin/env bash
# Conversion engine benchmark: time and peak memory of
#   (a) a batch of 40 archives of 20 images each, converted as `nevrath <pattern>`
#   (b) one 1020 x 8000 image, side by side with ImageMagick's convert writing
#       the same pixels (an 8-bit BMP with the same palette) as a PCX.
# Usage: bench/engine_bench.sh [build-dir]   (default: build-bench, Release)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ ! -x "$build/nevrath" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNEVRATH_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target nevrath >/dev/null
fi
for tool in /usr/bin/time /usr/bin/convert /usr/bin/pcxtoppm /usr/bin/bmptoppm; do
  [ -x "$tool" ] || { echo "missing $tool (Debian: time, imagemagick, netpbm)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/nevrath-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_bench_archives.cpp" \
  "$root/tests/support/tlb_builder.cpp" "$root/src/output/built_in_palette.cpp" -o "$work/make_archives"
(cd "$work" && ./make_archives)

# Runs a command under /usr/bin/time -v; prints "seconds peak-KiB".
measure() {
  local report="$work/time.txt"
  /usr/bin/time -v -o "$report" "$@" </dev/null >/dev/null 2>&1
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$report")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  # m:ss.cc or h:mm:ss to seconds
  local seconds
  seconds=$(echo "$wall" | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
  echo "$seconds $rss"
}

cd "$work/batch"
read -r batch_s batch_kib < <(measure "$build/nevrath" '*.tlb')
batch_pictures=$(ls ./*.pcx | wc -l)

cd "$work/big"
read -r big_s big_kib < <(measure "$build/nevrath" big.tlb)
read -r im_s im_kib < <(MAGICK_THREAD_LIMIT=1 measure /usr/bin/convert big.bmp -compress RLE im.pcx)

# The picture must show the pixels the reference converter was given.
/usr/bin/pcxtoppm big00001.pcx > ours.ppm 2>/dev/null
/usr/bin/bmptoppm big.bmp > given.ppm 2>/dev/null
if cmp -s ours.ppm given.ppm; then same="same pixels"; else same="PIXELS DIFFER"; fi

printf '%-44s %8s %10s\n' "run" "seconds" "peak MiB"
printf '%-44s %8.2f %10.1f\n' "(a) 40 archives x 20 images ($batch_pictures pictures)" "$batch_s" "$(awk "BEGIN {print $batch_kib/1024}")"
printf '%-44s %8.2f %10.1f\n' "(b) nevrath, 1020 x 8000 image" "$big_s" "$(awk "BEGIN {print $big_kib/1024}")"
printf '%-44s %8.2f %10.1f\n' "(b) ImageMagick convert, same pixels" "$im_s" "$(awk "BEGIN {print $im_kib/1024}")"
echo "(b) check: $same"
