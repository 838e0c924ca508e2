#!/usr/bin/env bash
# Packing an archive of large images (20 entries of 1020 x 32767 in format
# 23, 2.6 MB, converting to 19 pictures of 1.1 MB) beside converting it:
# the peak resident memory of each, unedited and with one picture edited
# (a run of 63 transparent pixels painted), each the peak of RUNS runs. The
# edit is saved as the 8-bit PCX, then by its colours as a 24-bit PCX, an
# RGB PNG and an interlaced RGB PNG (--format png), which the packer reads
# a row (or a band of an interlaced picture) at a time all the same.
# Usage: bench/pack_memory_bench.sh [build-dir]   (RUNS=3)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs=${RUNS:-3}
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"
ensure_release_build "$root" "$build"
need_tools /usr/bin/time /usr/bin/python3 /usr/bin/pngtopnm /usr/bin/pnmtopng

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
# The first run of the third picture's data (63 pixels of 255) becomes 63
# of entry 1, a colour no other entry holds.
/usr/bin/python3 - <<'PY'
picture = bytearray(open("own00003.pcx", "rb").read())
assert picture[128] == 0xC0 + 63 and picture[129] == 255
picture[129] = 1
open("own00003.pcx", "wb").write(picture)
from PIL import Image
rgb = Image.open("own00003.pcx").convert("RGB")
rgb.save("edited24.pcx")
rgb.save("edited.png")
PY
/usr/bin/pngtopnm edited.png | /usr/bin/pnmtopng -interlace >edited-interlaced.png
read -r edited_s edited_kib status < <(measure_runs "$runs" "$build/nevrath" --pack own)
[ "$status" -eq 0 ] || { echo "packing the edit failed"; exit 1; }
cp packed/own.tlb edited.tlb
cp edited24.pcx own00003.pcx
read -r pcx24_s pcx24_kib status < <(measure_runs "$runs" "$build/nevrath" --pack own)
[ "$status" -eq 0 ] && cmp -s packed/own.tlb edited.tlb || { echo "packing the 24-bit PCX failed"; exit 1; }
# Only the edited picture as a PNG: the others are missing and keep their
# images, so the new archive is the same.
mkdir png
cp own.tlb png/
cd png
MEASURE_BEFORE="rm -rf '$work/png/packed'"
cp ../edited.png own00003.png
read -r png_s png_kib status < <(measure_runs "$runs" "$build/nevrath" --pack --format png own)
[ "$status" -eq 0 ] && cmp -s packed/own.tlb ../edited.tlb || { echo "packing the RGB PNG failed"; exit 1; }
cp ../edited-interlaced.png own00003.png
read -r interlaced_s interlaced_kib status < <(measure_runs "$runs" "$build/nevrath" --pack --format png own)
[ "$status" -eq 0 ] && cmp -s packed/own.tlb ../edited.tlb || { echo "packing the interlaced PNG failed"; exit 1; }
cd ..
unset MEASURE_BEFORE

printf '%-58s %8s %10s\n' "run (archive of 20 x 1020 x 32767, $(stat -c %s own.tlb) bytes)" "seconds" "peak MiB"
printf '%-58s %8.3f %10s\n' "nevrath own: 19 pictures" "$convert_s" "$(mib "$convert_kib")"
printf '%-58s %8.3f %10s\n' "nevrath --pack own, unedited" "$unedited_s" "$(mib "$unedited_kib")"
printf '%-58s %8.3f %10s\n' "nevrath --pack own, one picture edited (8-bit PCX)" "$edited_s" "$(mib "$edited_kib")"
printf '%-58s %8.3f %10s\n' "  the same edit as a 24-bit PCX" "$pcx24_s" "$(mib "$pcx24_kib")"
printf '%-58s %8.3f %10s\n' "  as an RGB PNG (--format png)" "$png_s" "$(mib "$png_kib")"
printf '%-58s %8.3f %10s\n' "  as an interlaced RGB PNG" "$interlaced_s" "$(mib "$interlaced_kib")"
# The edit's peak is the largest of its four saves.
most=$edited_kib
for kib in "$pcx24_kib" "$png_kib" "$interlaced_kib"; do [ "$kib" -gt "$most" ] && most=$kib; done
echo "RESULT packmem $unedited_kib $most $convert_kib" >>"${BENCH_RESULTS:-/dev/null}"
