#!/usr/bin/env bash
# Runs both fuzz targets for a bounded time each, from freshly generated seeds
# and the corpora kept in the build directory from earlier runs.
# Usage: fuzz/run_fuzz.sh BUILD-DIR [SECONDS-PER-TARGET] [JOBS]
# FUZZ_TARGETS="convert decode pack pictures" (the default) chooses the targets.
# Findings (inputs that crash, hang, leak or fail a check) are written to
# BUILD-DIR/fuzz-findings/ and make the script fail; the logs are in
# BUILD-DIR/fuzz-logs/.
set -u

build=${1:?usage: run_fuzz.sh BUILD-DIR [SECONDS] [JOBS]}
seconds=${2:-60}
jobs=${3:-1}
build=$(cd "$build" && pwd)
bin=$build/fuzz

for tool in "$bin/nevrath_convert_fuzzer" "$bin/nevrath_decode_fuzzer" "$bin/nevrath_pack_fuzzer" \
  "$bin/nevrath_pictures_fuzzer" "$bin/make_fuzz_seeds"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DNEVRATH_FUZZ=ON first" >&2; exit 2; }
done

# Fresh seeds for this run only (two runs side by side keep their own).
seeds=$(mktemp -d "$build/fuzz-seeds-XXXXXX")
trap 'rm -rf "$seeds"' EXIT
"$bin/make_fuzz_seeds" "$seeds" >/dev/null || exit 2
mkdir -p "$build/fuzz-corpus/convert" "$build/fuzz-corpus/decode" "$build/fuzz-corpus/pack" \
  "$build/fuzz-corpus/pictures" "$build/fuzz-findings" "$build/fuzz-logs"

# Leaks are checked by the harness in every child; the fuzzer's own memory
# watch thread is off, since each child would see it as a thread it cannot stop.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export NEVRATH_FUZZ_CHILD_SECONDS=${NEVRATH_FUZZ_CHILD_SECONDS:-5}

failed=0
for target in ${FUZZ_TARGETS:-convert decode pack pictures}; do
  log=$build/fuzz-logs/$target.log
  fork=()
  [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
  echo "fuzzing $target for $seconds s ($jobs job(s)); log: $log"
  (cd "$build/fuzz-findings" &&
    "$bin/nevrath_${target}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=0 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" "${fork[@]}" \
      "$build/fuzz-corpus/$target" "$seeds/$target") >"$log" 2>&1
  status=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | awk '{s += $2} END {print s + 0}')
  [ "$runs" -eq 0 ] && runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
  corpus=$(find "$build/fuzz-corpus/$target" -type f | wc -l)
  if [ "$status" -ne 0 ] || grep -qE 'FINDING|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    echo "  $target: FOUND A FAULT (status $status) after ${runs:-?} runs:"
    grep -E 'FINDING|ERROR:|runtime error:|Test unit written' "$log" | head -10 | sed 's/^/    /'
    failed=1
  else
    echo "  $target: no findings in ${runs:-?} runs, ${coverage:-cov: ?}, corpus $corpus inputs"
  fi
done
exit $failed
