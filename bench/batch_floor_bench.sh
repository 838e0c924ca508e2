#!/usr/bin/env bash
# The batch of the engine benchmark (40 archives of 20 images, made by
# bench/make_bench_archives.cpp) converted as one command-line run,
# `nevrath '*.tlb'`, beside its floor from the same run: cp writing the same
# output bytes into as many files. Prints the median wall time of RUNS runs
# (each from a directory without pictures) and the peak resident memory.
# Usage: bench/batch_floor_bench.sh [build-dir]   (RUNS=5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-5}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time

work="$(mktemp -d /tmp/nevrath-bench-batch-XXXXXX)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_bench_archives.cpp" \
  "$root/tests/support/tlb_builder.cpp" "$root/src/output/built_in_palette.cpp" -o "$work/make_archives"
(cd "$work" && ./make_archives)
rm -rf "$work/big"

cd "$work/batch"
read -r ours_s ours_kib ours_status < <(MEASURE_BEFORE='rm -f ./*.pcx' measure_runs "$runs" "$build/nevrath" '*.tlb')
pictures=$(find . -name '*.pcx' | wc -l)
bytes=$(find . -name '*.pcx' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
cd "$work"
read -r cp_s cp_kib cp_status < <(MEASURE_BEFORE='rm -rf floor && mkdir floor' \
  measure_runs "$runs" sh -c 'cp batch/*.pcx floor/')

printf '%-52s %8s %10s\n' "run (median of $runs)" "seconds" "peak MiB"
if [ "$ours_status" -ne 0 ]; then echo "nevrath failed (status $ours_status)"; exit 1; fi
printf '%-52s %8.3f %10s\n' "nevrath '*.tlb': 40 archives, $pictures pictures" "$ours_s" "$(mib "$ours_kib")"
printf '%-52s %8.3f %10s\n' "cp of the same $bytes bytes into $pictures files" "$cp_s" "$(mib "$cp_kib")"
awk -v a="$ours_s" -v b="$cp_s" 'BEGIN { printf "batch: nevrath takes %.1f times as long as cp\n", a / b }'
echo "RESULT batch $ours_s $ours_kib $cp_s $pictures $bytes" >>"${BENCH_RESULTS:-/dev/null}"
