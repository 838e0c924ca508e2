#!/usr/bin/env bash
# A batch in a directory of many other names: the 40 benchmark archives
# beside 2,000 and beside 200,000 other files. The directory is read once per
# run and kept, so what each archive costs must not grow with the names
# around it. Per archive: (time of the 40-archive batch - time of one
# archive alone) / 39, so the run's one reading of the directory is left out.
# Goal: 200,000 names cost each archive at most 1.2 x what 2,000 do.
# Usage: bench/big_directory_bench.sh [build-dir]   (RUNS=5 per figure)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time
runs="${RUNS:-5}"

work="$(mktemp -d /tmp/nevrath-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_bench_archive_maker "$root" "$work"
(cd "$work" && ./make_archives)

printf '%-34s %10s %10s %14s %10s\n' "directory" "1 archive" "40 archives" "per archive" "peak MiB"
declare -A per
for names in 2000 200000; do
  dir="$work/names$names"
  mkdir "$dir"
  cp "$work"/batch/*.tlb "$dir"/
  /usr/bin/python3 -c "
import os, sys
d = sys.argv[1]
for i in range(int(sys.argv[2])):
    open(os.path.join(d, 'other%06d.dat' % i), 'w').close()
" "$dir" "$names"
  one=$(ls "$dir"/*.tlb | head -1)
  cd "$dir"
  # Every run writes its pictures anew, as the first run in a directory does.
  export MEASURE_BEFORE="find '$dir' -maxdepth 1 -name '*.pcx' -delete"
  read -r one_s one_kib one_status < <(measure_runs "$runs" "$build/nevrath" "$(basename "$one" .tlb)")
  read -r all_s all_kib all_status < <(measure_runs "$runs" "$build/nevrath" '*.tlb')
  unset MEASURE_BEFORE
  [ "$one_status" = 0 ] && [ "$all_status" = 0 ] || { echo "a run failed ($one_status, $all_status)" >&2; exit 1; }
  per[$names]=$(awk -v a="$all_s" -v o="$one_s" 'BEGIN { printf "%.5f", (a - o) / 39 }')
  printf '%-34s %10.3f %10.3f %13.2fms %10s\n' "40 archives + $names other names" "$one_s" "$all_s" \
    "$(awk -v p="${per[$names]}" 'BEGIN { print p * 1000 }')" "$(mib "$all_kib")"
  cd "$work"
  rm -rf "$dir"
done
ratio=$(awk -v big="${per[200000]}" -v small="${per[2000]}" 'BEGIN { printf "%.2f", big / small }')
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }'; then verdict=met; else verdict=MISSED; fi
echo "per archive, 200,000 names against 2,000: $ratio x (goal: at most 1.2): $verdict"
[ -n "${BENCH_RESULTS:-}" ] && echo "RESULT bigdir ${per[2000]} ${per[200000]} $ratio" >>"$BENCH_RESULTS"
exit 0
