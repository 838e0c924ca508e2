#!/usr/bin/env bash
# Batches in worker processes and batches of many archives:
#   320 archives (the 40 benchmark archives x 20 images, eight times over,
#   under names whose pictures never meet) with -j 1, -j 2 and -j 8, beside
#   the machine's ceiling: the same archives split over 2 and 8 directories,
#   one run of the program each, all at once;
#   the cost per archive of 2,560 archives against 40 (-j 1);
#   20,000 small archives in a directory of 200,000 names: peak resident
#   memory (-j 1, and the largest process of -j 8).
# Goals: -j 8 at least 6 x faster than -j 1 on 8 or more cores, -j 2 at
# least 1.8 x; 2,560 archives at most 1.15 x the cost per archive of 40;
# peak memory under 16 MiB.
# Usage: bench/jobs_bench.sh [build-dir]   (RUNS=5 per figure; SCALE_RUNS=1)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time
runs="${RUNS:-5}"
scale_runs="${SCALE_RUNS:-1}"
cores=$(nproc)

work="$(mktemp -d /tmp/nevrath-bench-jobs-XXXXXX)"
trap 'rm -rf "$work"' EXIT
build_bench_archive_maker "$root" "$work"
(cd "$work" && ./make_archives)

# copies DIR TIMES: the 40 archives TIMES over in DIR (copy_batch).
copies() { copy_batch "$work/batch" "$1" "$2"; }

# time_batch DIR RUNS ARGS...: median seconds and peak KiB of a batch run in DIR.
time_batch() {
  local dir=$1 count=$2
  shift 2
  (cd "$dir" && MEASURE_BEFORE="find '$dir' -maxdepth 1 -name '*.pcx' -delete" measure_runs "$count" "$build/nevrath" "$@" '*')
}

# The 320 archives with -j 1, -j 2 and -j 8, and, as the machine's own
# ceiling, the same archives split over 2 and over 8 directories, each
# converted by its own run of the program at the same moment (nothing
# shared but the file system). The figures run in turn, one of each a
# round; before each the pictures go and the disk settles, so that every
# run starts alike.
copies "$work/j320" 8
for parts in 2 8; do
  n=0
  for file in "$work"/j320/*.tlb; do
    mkdir -p "$work/split$parts/$((n % parts))"
    cp "$file" "$work/split$parts/$((n % parts))/"
    n=$((n + 1))
  done
done
settle() {
  find "$work/j320" "$work/split2" "$work/split8" -name '*.pcx' -delete
  sync
  sleep 1
}
# shellcheck disable=SC2016
independent='b=$1; shift; for d; do (cd "$d" && exec "$b" "*" </dev/null >/dev/null 2>&1) & done; wait'
declare -A times=() peaks=()
failed=0
for round in $(seq "$runs"); do
  for figure in j1 j2 s2 j8 s8; do
    settle
    case $figure in
      j*) read -r s kib status < <(cd "$work/j320" && measure_runs 1 "$build/nevrath" -j "${figure#j}" '*') ;;
      s*) read -r s kib status < <(measure_runs 1 sh -c "$independent" sh "$build/nevrath" "$work/split${figure#s}"/*) ;;
    esac
    [ "$status" -eq 0 ] || failed=1
    times[$figure]+="$s "
    [ "$kib" -gt "${peaks[$figure]:-0}" ] && peaks[$figure]=$kib
  done
done
[ "$failed" -eq 0 ] || { echo "a run failed" >&2; exit 1; }
# shellcheck disable=SC2086
j1_s=$(median_of ${times[j1]}) j2_s=$(median_of ${times[j2]}) j8_s=$(median_of ${times[j8]})
# shellcheck disable=SC2086
s2_s=$(median_of ${times[s2]}) s8_s=$(median_of ${times[s8]})
j1_kib=${peaks[j1]} j2_kib=${peaks[j2]} j8_kib=${peaks[j8]}
rm -rf "$work/j320" "$work/split2" "$work/split8"

copies "$work/a40" 1
copies "$work/a2560" 64
read -r a40_s a40_kib a40_status < <(time_batch "$work/a40" "$runs" -j 1)
read -r a2560_s a2560_kib a2560_status < <(time_batch "$work/a2560" "$scale_runs" -j 1)
[ "$a40_status$a2560_status" = 00 ] || { echo "a run failed" >&2; exit 1; }
rm -rf "$work/a40" "$work/a2560"

big="$work/big"
"$work/make_archives" small 20000 "$big"
/usr/bin/python3 -c "
import os, sys
for i in range(180000):
    open(os.path.join(sys.argv[1], 'other%06d.dat' % i), 'w').close()
" "$big"
read -r m1_s m1_kib m1_status < <(time_batch "$big" "$scale_runs" -j 1)
read -r m8_s m8_kib m8_status < <(time_batch "$big" "$scale_runs" -j 8)
[ "$m1_status$m8_status" = 00 ] || { echo "a run failed ($m1_status $m8_status)" >&2; exit 1; }

per40=$(awk -v t="$a40_s" 'BEGIN { printf "%.3f", t / 40 * 1000 }')
per2560=$(awk -v t="$a2560_s" 'BEGIN { printf "%.3f", t / 2560 * 1000 }')
printf '%-58s %9s %9s\n' "run" "seconds" "peak MiB"
printf '%-58s %9.3f %9s\n' "320 archives x 20 images, -j 1" "$j1_s" "$(mib "$j1_kib")"
printf '%-58s %9.3f %9s\n' "320 archives x 20 images, -j 2" "$j2_s" "$(mib "$j2_kib")"
printf '%-58s %9.3f %9s\n' "320 archives x 20 images, -j 8 ($cores cores)" "$j8_s" "$(mib "$j8_kib")"
printf '%-58s %9.3f\n' "the same in 2 directories, 2 runs at once (the ceiling)" "$s2_s"
printf '%-58s %9.3f\n' "the same in 8 directories, 8 runs at once (the ceiling)" "$s8_s"
printf '%-58s %9.3f %9s  (%s ms per archive)\n' "40 archives, -j 1" "$a40_s" "$(mib "$a40_kib")" "$per40"
printf '%-58s %9.3f %9s  (%s ms per archive)\n' "2,560 archives, -j 1" "$a2560_s" "$(mib "$a2560_kib")" "$per2560"
printf '%-58s %9.3f %9s\n' "20,000 archives among 200,000 names, -j 1" "$m1_s" "$(mib "$m1_kib")"
printf '%-58s %9.3f %9s\n' "20,000 archives among 200,000 names, -j 8" "$m8_s" "$(mib "$m8_kib")"
echo "RESULT jobs $j1_s $j2_s $j8_s $cores $a40_s $a2560_s $m1_kib $m8_kib $m1_s $m8_s $s2_s $s8_s" >>"${BENCH_RESULTS:-/dev/null}"
