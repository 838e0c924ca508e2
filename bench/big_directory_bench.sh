#!/usr/bin/env bash
# A batch in a directory of many other names: the 40 benchmark archives
# eight times over (320 archives, under names whose pictures never meet)
# beside 2,000 and beside 200,000 other files. The directory is read once per
# run and kept, so what each archive costs must not grow with the names
# around it. Per archive: (time of the batch - time of one archive alone) /
# 319, so the run's one reading of the directory is left out; the median over
# pairs of runs made in turn. (With the 40 archives alone, the difference was
# a tenth of the directory's reading and drowned in its spread.)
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
build_run_timed "$root" "$work"
(cd "$work" && ./make_archives)

printf '%-34s %10s %10s %14s %10s\n' "directory" "1 archive" "320 archives" "per archive" "peak MiB"
declare -A per
for names in 2000 200000; do
  dir="$work/names$names"
  mkdir "$dir"
  copy_batch "$work/batch" "$dir" 8
  /usr/bin/python3 -c "
import os, sys
d = sys.argv[1]
for i in range(int(sys.argv[2])):
    open(os.path.join(d, 'other%06d.dat' % i), 'w').close()
" "$dir" "$names"
  archives=("$dir"/*.tlb)
  one=${archives[0]}
  cd "$dir"
  # Every run writes its pictures anew, as the first run in a directory does.
  # The one archive and the 40 run in turn, and each pair gives its own
  # difference, so that the machine's drift falls on both alike.
  ones=() alls=() diffs=() all_kib=0
  for run in $(seq "$runs"); do
    find "$dir" -maxdepth 1 -name '*.pcx' -delete
    read -r one_s kib status _ < <("$RUN_TIMED" "$build/nevrath" "$(basename "$one" .tlb)")
    [ "$status" = 0 ] || { echo "a run failed ($status)" >&2; exit 1; }
    find "$dir" -maxdepth 1 -name '*.pcx' -delete
    read -r all_s kib status _ < <("$RUN_TIMED" "$build/nevrath" '*.tlb')
    [ "$status" = 0 ] || { echo "a run failed ($status)" >&2; exit 1; }
    [ "$kib" -gt "$all_kib" ] && all_kib=$kib
    ones+=("$one_s") alls+=("$all_s")
    diffs+=("$(awk -v a="$all_s" -v o="$one_s" 'BEGIN { printf "%.6f", (a - o) / 319 }')")
  done
  one_s=$(median_of "${ones[@]}") all_s=$(median_of "${alls[@]}")
  per[$names]=$(median_of "${diffs[@]}")
  printf '%-34s %10.3f %10.3f %13.2fms %10s\n' "320 archives + $names other names" "$one_s" "$all_s" \
    "$(awk -v p="${per[$names]}" 'BEGIN { print p * 1000 }')" "$(mib "$all_kib")"
  cd "$work"
  rm -rf "$dir"
done
ratio=$(awk -v big="${per[200000]}" -v small="${per[2000]}" 'BEGIN { printf "%.2f", big / small }')
if awk -v r="$ratio" 'BEGIN { exit !(r > 0 && r <= 1.2) }'; then verdict=met; else verdict=MISSED; fi
echo "per archive, 200,000 names against 2,000: $ratio x (goal: at most 1.2): $verdict"
[ -n "${BENCH_RESULTS:-}" ] && echo "RESULT bigdir ${per[2000]} ${per[200000]} $ratio" >>"$BENCH_RESULTS"
exit 0
