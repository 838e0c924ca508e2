#!/usr/bin/env bash
# Packing the batch of the engine benchmark (40 archives of 20 images, made by
# bench/make_bench_archives.cpp) with one edited picture per archive, as
# `nevrath --pack '*.tlb'`, beside converting the same batch, `nevrath
# '*.tlb'`, in the same run. Prints the median wall time of RUNS runs (each
# packing into a fresh packed/) and the peak resident memory.
# Usage: bench/pack_bench.sh [build-dir]   (RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-5}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time

work="$(mktemp -d /tmp/nevrath-bench-pack-XXXXXX)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_bench_archives.cpp" \
  "$root/tests/support/tlb_builder.cpp" "$root/src/output/built_in_palette.cpp" -o "$work/make_archives"
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/edit_first_pixel.cpp" \
  "$root/src/pack/pcx_picture_reader.cpp" "$root/tests/support/pcx_reader.cpp" "$root/tests/support/temp_dir.cpp" \
  -o "$work/edit_first_pixel"
(cd "$work" && ./make_archives)
rm -rf "$work/big"
cp -r "$work/batch" "$work/convert"

cd "$work/convert"
read -r convert_s convert_kib convert_status < <(MEASURE_BEFORE='rm -f ./*.pcx' measure_runs "$runs" "$build/nevrath" '*.tlb')

cd "$work/batch"
"$build/nevrath" '*.tlb' </dev/null >/dev/null
pictures=$(find . -name '*.pcx' | wc -l)
# The first picture of every archive, edited.
"$work/edit_first_pixel" $(ls ./*.pcx | awk -F/ '{ base = substr($2, 1, 5); if (!(base in seen)) { seen[base] = 1; print } }')
read -r pack_s pack_kib pack_status < <(MEASURE_BEFORE='rm -rf packed' measure_runs "$runs" "$build/nevrath" --pack '*.tlb')
"$build/nevrath" --pack '*.tlb' </dev/null >"$work/summary.txt"
reencoded=$(awk '{ s += $5 } END { print s + 0 }' "$work/summary.txt")

printf '%-56s %8s %10s\n' "run (median of $runs)" "seconds" "peak MiB"
if [ "$convert_status" -ne 0 ] || [ "$pack_status" -ne 0 ]; then echo "nevrath failed"; exit 1; fi
printf '%-56s %8.3f %10s\n' "nevrath '*.tlb': 40 archives, $pictures pictures" "$convert_s" "$(mib "$convert_kib")"
printf '%-56s %8.3f %10s\n' "nevrath --pack '*.tlb': one picture edited per archive" "$pack_s" "$(mib "$pack_kib")"
awk -v a="$pack_s" -v b="$convert_s" -v n="$reencoded" \
  'BEGIN { printf "pack: %d images re-encoded; packing takes %.2f times as long as converting\n", n, a / b }'
echo "RESULT pack $pack_s $pack_kib $convert_s" >>"${BENCH_RESULTS:-/dev/null}"
