#!/usr/bin/env bash
# Packing an archive of large images (20 entries of 1020 x 32767 in format
# 23, 2.6 MB, converting to 19 pictures of 1.1 MB) beside converting it:
# the peak resident memory of each, unedited and with one picture edited
# (a run of 63 transparent pixels painted), each the peak of RUNS runs.
# Usage: bench/pack_memory_bench.sh [build-dir]   (RUNS=3)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-3}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time

work="$(mktemp -d /tmp/nevrath-bench-packmem-XXXXXX)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root/src" -I"$root/tests" "$root/bench/make_large_archive.cpp" \
  "$root/tests/support/tlb_builder.cpp" -o "$work/make_large_archive"
cd "$work"
./make_large_archive 20 own
read -r convert_s convert_kib status < <(measure_runs "$runs" "$build/nevrath" own)
[ "$status" -eq 0 ] || { echo "converting failed"; exit 1; }
"$build/nevrath" own </dev/null >/dev/null
MEASURE_BEFORE="rm -rf '$work/packed'"
read -r unedited_s unedited_kib status < <(measure_runs "$runs" "$build/nevrath" --pack own)
[ "$status" -eq 0 ] || { echo "packing failed"; exit 1; }
cmp -s packed/own.tlb own.tlb || { echo "the unedited archive did not pack back byte for byte"; exit 1; }
# The first run of the third picture's data (63 pixels of 255) becomes 63 of colour 9.
python3 - <<'PY'
picture = bytearray(open("own00003.pcx", "rb").read())
assert picture[128] == 0xC0 + 63 and picture[129] == 255
picture[129] = 9
open("own00003.pcx", "wb").write(picture)
PY
read -r edited_s edited_kib status < <(measure_runs "$runs" "$build/nevrath" --pack own)
[ "$status" -eq 0 ] || { echo "packing the edit failed"; exit 1; }
unset MEASURE_BEFORE

printf '%-58s %8s %10s\n' "run (archive of 20 x 1020 x 32767, $(stat -c %s own.tlb) bytes)" "seconds" "peak MiB"
printf '%-58s %8.3f %10s\n' "nevrath own: 19 pictures" "$convert_s" "$(mib "$convert_kib")"
printf '%-58s %8.3f %10s\n' "nevrath --pack own, unedited" "$unedited_s" "$(mib "$unedited_kib")"
printf '%-58s %8.3f %10s\n' "nevrath --pack own, one picture edited" "$edited_s" "$(mib "$edited_kib")"
echo "RESULT packmem $unedited_kib $edited_kib $convert_kib" >>"${BENCH_RESULTS:-/dev/null}"
