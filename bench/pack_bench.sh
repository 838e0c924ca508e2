#!/usr/bin/env bash
# Packing the batch of the engine benchmark (40 archives of 20 images, made by
# bench/make_bench_archives.cpp) with one edited picture per archive, as
# `nevrath --pack '*.tlb'`, beside converting the same batch, `nevrath
# '*.tlb'`, in the same run, the two run in turn (pack, convert, pack, ...).
# Prints the median wall time of each (each pack into a fresh packed/, each
# conversion from a directory without pictures), the median of the pairs'
# ratios and the peak resident memory.
# Usage: bench/pack_bench.sh [build-dir]   (PAIRS=11)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
pairs=${PAIRS:-11}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time

work="$(mktemp -d /tmp/nevrath-bench-pack-XXXXXX)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_bench_archives.cpp" \
  "$root/tests/support/tlb_builder.cpp" "$root/src/output/built_in_palette.cpp" -o "$work/make_archives"
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/edit_first_pixel.cpp" \
  "$root/tests/support/pcx_reader.cpp" "$root/tests/support/temp_dir.cpp" \
  -o "$work/edit_first_pixel"
(cd "$work" && ./make_archives)
rm -rf "$work/big"
cp -r "$work/batch" "$work/convert"

build_run_timed "$root" "$work"

cd "$work/batch"
"$build/nevrath" '*.tlb' </dev/null >/dev/null
pictures=$(find . -name '*.pcx' | wc -l)
"$work/edit_first_pixel" $(ls ./*.pcx | awk -F/ '{ base = substr($2, 1, 5); if (!(base in seen)) { seen[base] = 1; print } }')
"$build/nevrath" --pack '*.tlb' </dev/null >"$work/summary.txt"
reencoded=$(awk '{ s += $5 } END { print s + 0 }' "$work/summary.txt")

PAIR_A=(env -C "$work/batch" "$build/nevrath" --pack '*.tlb')
PAIR_BEFORE_A="rm -rf '$work/batch/packed'"
PAIR_B=(env -C "$work/convert" "$build/nevrath" '*.tlb')
PAIR_BEFORE_B="rm -f '$work/convert/'*.pcx"
read -r pack_s convert_s ratio pack_kib convert_kib status _ < <(measure_pair "$pairs")

printf '%-56s %8s %10s\n' "run (median of $pairs pairs)" "seconds" "peak MiB"
if [ "$status" -ne 0 ]; then echo "nevrath failed"; exit 1; fi
printf '%-56s %8.3f %10s\n' "nevrath '*.tlb': 40 archives, $pictures pictures" "$convert_s" "$(mib "$convert_kib")"
printf '%-56s %8.3f %10s\n' "nevrath --pack '*.tlb': one picture edited per archive" "$pack_s" "$(mib "$pack_kib")"
awk -v r="$ratio" -v n="$reencoded" \
  'BEGIN { printf "pack: %d images re-encoded; packing takes %.2f times as long as converting (median of the pairs)\n", n, r }'
echo "RESULT pack $pack_s $pack_kib $convert_s $ratio" >>"${BENCH_RESULTS:-/dev/null}"
