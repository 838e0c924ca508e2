#!/usr/bin/env bash
# Batches in worker processes and batches of many archives:
#   320 archives (the 40 benchmark archives x 20 images, eight times over,
#   under names whose pictures never meet) with -j 1, -j 2 and -j 8 on ext4
#   and on tmpfs, beside the ceiling of one directory on each: a stand-in
#   converter with nevrath's CPU time per picture (see below);
#   the cost per archive of 2,560 archives against 40 (-j 1);
#   20,000 small archives in a directory of 200,000 names: peak resident
#   memory (-j 1, and the largest process of -j 8).
# Goals: -j 2 at least 1.8 x faster than -j 1 on ext4 and on tmpfs; -j 8
# at least 4 x on tmpfs and at least 0.95 of the ceiling's gain on ext4;
# 2,560 archives at most 1.15 x the cost per archive of 40; peak memory
# under 16 MiB.
# Usage: bench/jobs_bench.sh [build-dir]   (RUNS=5 per figure; SCALE_RUNS=1;
#   BEFORE=other-nevrath also times its -j 1)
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
build_run_timed "$root" "$work"
(cd "$work" && ./make_archives)

# copies DIR TIMES: the 40 archives TIMES over in DIR (copy_batch).
copies() { copy_batch "$work/batch" "$1" "$2"; }

# time_batch DIR RUNS ARGS...: median seconds and peak KiB of a batch run in DIR.
time_batch() {
  local dir=$1 count=$2
  shift 2
  (cd "$dir" && MEASURE_BEFORE="find '$dir' -maxdepth 1 -name '*.pcx' -delete" measure_runs "$count" "$build/nevrath" "$@" '*')
}

# The 320 archives with -j 1, -j 2 and -j 8, on ext4 (beside the benchmark's
# other files) and on tmpfs (/dev/shm), and, as the ceiling of a batch that
# writes into one directory, the stand-in converter (bench/
# standin_converter.cpp) with 1, 2 and 8 processes on each: nevrath's CPU
# time per picture, then the same picture bytes put into the directory as
# nevrath puts them; and the same with nevrath's user time per picture
# only, since the stand-in's own putting in place stands for nevrath's
# system time (its -j 1 then takes about as long as nevrath's). With BEFORE set to another build of nevrath, its -j 1
# is measured in the same rounds. The figures run in turn, one of each a
# round; before each the pictures go and the disk settles, so that every
# run starts alike.
g++ -O2 -std=c++20 "$root/bench/standin_converter.cpp" -o "$work/standin_converter"
shm="$(mktemp -d /dev/shm/nevrath-bench-jobs-XXXXXX)"
trap 'rm -rf "$work" "$shm"' EXIT
copies "$work/j320" 8
cp -r "$work/j320" "$shm/j320"
mkdir -p "$work/standin" "$shm/standin"
(cd "$work/j320" && "$build/nevrath" -j 1 '*' </dev/null >/dev/null)
find "$work/j320" -name '*.pcx' -printf '%f %s\n' >"$work/pictures.txt"
pictures=$(wc -l <"$work/pictures.txt")
picture_bytes=$(awk '{ s += $2 } END { print s + 0 }' "$work/pictures.txt")
# nevrath's CPU time per picture, from -j 1 runs (the median of three), and
# its user part alone.
cpus=()
users=()
for n in 1 2 3; do
  find "$work/j320" -name '*.pcx' -delete
  read -r s kib status cpu user < <(cd "$work/j320" && "$RUN_TIMED" "$build/nevrath" -j 1 '*')
  cpus+=("$cpu")
  users+=("$user")
done
cpu_us=$(awk -v c="$(median_of "${cpus[@]}")" -v n="$pictures" 'BEGIN { printf "%.1f", c / n * 1e6 }')
user_us=$(awk -v c="$(median_of "${users[@]}")" -v n="$pictures" 'BEGIN { printf "%.1f", c / n * 1e6 }')
settle() {
  find "$work/j320" "$shm/j320" "$work/standin" "$shm/standin" -name '*.pcx' -delete
  sync
  sleep 1
}
declare -A times=() peaks=()
failed=0
figures="j1 j2 j8 t1 t2 t8 c1 c2 c8 m1 m2 m8 u1 u2 u8 v1 v2 v8"
[ -n "${BEFORE:-}" ] && figures="$figures b1"
for round in $(seq "$runs"); do
  for figure in $figures; do
    settle
    n=${figure#?}
    case $figure in
      j*) read -r s kib status cpu user < <(cd "$work/j320" && "$RUN_TIMED" "$build/nevrath" -j "$n" '*') ;;
      t*) read -r s kib status cpu user < <(cd "$shm/j320" && "$RUN_TIMED" "$build/nevrath" -j "$n" '*') ;;
      c*) read -r s kib status cpu user < <("$RUN_TIMED" "$work/standin_converter" "$work/standin" "$n" "$cpu_us" "$work/pictures.txt") ;;
      m*) read -r s kib status cpu user < <("$RUN_TIMED" "$work/standin_converter" "$shm/standin" "$n" "$cpu_us" "$work/pictures.txt") ;;
      u*) read -r s kib status cpu user < <("$RUN_TIMED" "$work/standin_converter" "$work/standin" "$n" "$user_us" "$work/pictures.txt") ;;
      v*) read -r s kib status cpu user < <("$RUN_TIMED" "$work/standin_converter" "$shm/standin" "$n" "$user_us" "$work/pictures.txt") ;;
      b*) read -r s kib status cpu user < <(cd "$work/j320" && "$RUN_TIMED" "$BEFORE" -j 1 '*') ;;
    esac
    [ "$status" -eq 0 ] || failed=1
    times[$figure]+="$s "
    [ "$kib" -gt "${peaks[$figure]:-0}" ] && peaks[$figure]=$kib
  done
done
[ "$failed" -eq 0 ] || { echo "a run failed" >&2; exit 1; }
declare -A median=()
for figure in $figures; do
  # shellcheck disable=SC2086
  median[$figure]=$(median_of ${times[$figure]})
done
j1_s=${median[j1]} j2_s=${median[j2]} j8_s=${median[j8]}
j1_kib=${peaks[j1]} j2_kib=${peaks[j2]} j8_kib=${peaks[j8]}
rm -rf "$work/j320" "$shm/j320" "$work/standin" "$shm/standin"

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
speedup() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-58s %9s %9s\n' "run ($pictures pictures, $picture_bytes bytes)" "seconds" "peak MiB"
for fs in ext4 tmpfs; do
  if [ $fs = ext4 ]; then ours=j ceiling=c matched=u; else ours=t ceiling=m matched=v; fi
  for n in 1 2 8; do
    o=${median[$ours$n]} c=${median[$ceiling$n]} u=${median[$matched$n]}
    printf '%-50s %7.3f %6s  %5s x; ceilings %.3f s, %s x; %.3f s, %s x\n' "320 archives x 20 images, -j $n on $fs" "$o" \
      "$(mib "${peaks[$ours$n]}")" "$(speedup "${median[${ours}1]}" "$o")" "$c" "$(speedup "${median[${ceiling}1]}" "$c")" \
      "$u" "$(speedup "${median[${matched}1]}" "$u")"
  done
done
printf '%s\n' "(ceilings: the stand-in converter spending nevrath's CPU time a picture, $cpu_us us, then its user" \
  "time alone, $user_us us, before putting the picture in place itself; $cores cores)"
[ -n "${BEFORE:-}" ] && printf '%-58s %9.3f\n' "the same, -j 1 on ext4, $BEFORE" "${median[b1]}"
printf '%-58s %9.3f %9s  (%s ms per archive)\n' "40 archives, -j 1" "$a40_s" "$(mib "$a40_kib")" "$per40"
printf '%-58s %9.3f %9s  (%s ms per archive)\n' "2,560 archives, -j 1" "$a2560_s" "$(mib "$a2560_kib")" "$per2560"
printf '%-58s %9.3f %9s\n' "20,000 archives among 200,000 names, -j 1" "$m1_s" "$(mib "$m1_kib")"
printf '%-58s %9.3f %9s\n' "20,000 archives among 200,000 names, -j 8" "$m8_s" "$(mib "$m8_kib")"
echo "RESULT jobs $j1_s $j2_s $j8_s $cores $a40_s $a2560_s $m1_kib $m8_kib $m1_s $m8_s ${median[t1]} ${median[t2]} ${median[t8]} ${median[c1]} ${median[c2]} ${median[c8]} ${median[m1]} ${median[m2]} ${median[m8]} ${median[b1]:-0} ${median[u1]} ${median[u2]} ${median[u8]} ${median[v1]} ${median[v2]} ${median[v8]}" >>"${BENCH_RESULTS:-/dev/null}"
