#!/usr/bin/env bash
# The batch of the engine benchmark (40 archives of 20 images, made by
# bench/make_bench_archives.cpp), and a batch of 40 archives of 20 pictures of
# their own size (64 to 320 pixels wide, formats 18 and 21), each converted as
# one command-line run, `nevrath '*.tlb'`, beside its floor from the same
# run: cp writing the same output bytes into as many files, the two run in
# turn (nevrath, cp, nevrath, ...). Prints the median wall time of each (nevrath's runs each from a
# directory without pictures), the median of the pairs' ratios and the peak
# resident memory.
# Usage: bench/batch_floor_bench.sh [build-dir]   (PAIRS=11)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
pairs=${PAIRS:-11}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"

work="$(mktemp -d /tmp/nevrath-bench-batch-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_bench_tools "$root" "$work"
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_bench_archives.cpp" \
  "$root/tests/support/tlb_builder.cpp" "$root/src/output/built_in_palette.cpp" -o "$work/make_archives"
(cd "$work" && ./make_archives)
rm -rf "$work/big"

"$work/make_archives" ownsize "$work/own"

printf '%-62s %8s %10s\n' "run (median of $pairs pairs)" "seconds" "peak MiB"
# shape DIR TAG WHAT: the batch in DIR beside cp of its output bytes.
shape() {
  local dir=$1 tag=$2 what=$3
  cd "$dir"
  "$build/nevrath" '*.tlb' </dev/null >/dev/null
  local pictures bytes
  pictures=$(find . -name '*.pcx' | wc -l)
  bytes=$(find . -name '*.pcx' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  PAIR_A=("$build/nevrath" '*.tlb')
  PAIR_BEFORE_A='rm -f ./*.pcx'
  PAIR_B=(sh -c 'cp ./*.pcx ../floor/')
  PAIR_BEFORE_B='rm -rf ../floor && mkdir ../floor'
  read -r ours_s cp_s ratio ours_kib cp_kib status _ < <(measure_pair "$pairs")
  if [ "$status" -ne 0 ]; then echo "a run failed (status $status)"; exit 1; fi
  printf '%-62s %8.3f %10s\n' "nevrath '*.tlb': $what, $pictures pictures" "$ours_s" "$(mib "$ours_kib")"
  printf '%-62s %8.3f %10s\n' "cp of the same $bytes bytes into $pictures files" "$cp_s" "$(mib "$cp_kib")"
  printf '%s: nevrath takes %.2f times as long as cp (median of the pairs)\n' "$what" "$ratio"
  echo "RESULT $tag $ours_s $ours_kib $cp_s $pictures $bytes $ratio" >>"${BENCH_RESULTS:-/dev/null}"
}
shape "$work/batch" batch "40 archives x 20 images"
shape "$work/own" batchown "40 archives x 20 own-size images (64-320 wide, formats 18, 21)"
