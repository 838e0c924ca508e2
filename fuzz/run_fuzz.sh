#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time each, from freshly generated seeds
# and the corpora kept in the build directory from earlier runs, with the
# format's dictionary (fuzz/tlb.dict), and prints each target's inputs per
# second (in all and per job) and the coverage reached.
# Usage: fuzz/run_fuzz.sh BUILD-DIR [SECONDS-PER-TARGET] [JOBS]
# FUZZ_TARGETS="convert decode options key_sequence terminal_answers pack pictures" (the default) chooses the targets.
# Findings (inputs that crash, hang, leak or fail a check) are written to
# BUILD-DIR/fuzz-findings/ and make the script fail; the logs are in
# BUILD-DIR/fuzz-logs/.
set -u

build=${1:?usage: run_fuzz.sh BUILD-DIR [SECONDS] [JOBS]}
seconds=${2:-60}
jobs=${3:-1}
build=$(cd "$build" && pwd)
bin=$build/fuzz
dict=$(cd "$(dirname "$0")" && pwd)/tlb.dict

for tool in "$bin/nevrath_convert_fuzzer" "$bin/nevrath_decode_fuzzer" "$bin/nevrath_options_fuzzer" \
  "$bin/nevrath_key_sequence_fuzzer" "$bin/nevrath_terminal_answers_fuzzer" "$bin/nevrath_pack_fuzzer" "$bin/nevrath_pictures_fuzzer" \
  "$bin/make_fuzz_seeds"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DNEVRATH_FUZZ=ON first" >&2; exit 2; }
done

# Fresh seeds for this run only (two runs side by side keep their own).
seeds=$(mktemp -d "$build/fuzz-seeds-XXXXXX")
trap 'rm -rf "$seeds"' EXIT
"$bin/make_fuzz_seeds" "$seeds" >/dev/null || exit 2
# Key sequence seeds: what terminals send, a few of each kind.
mkdir -p "$seeds/key_sequence"
n=0
for seq in '\033[A' '\033OP' '\033[1;5C' '\033[12~' '\033[[B' '\033[<0;5;3M' '\033[<64;1;1M' \
  '\033[M !!' '\033[200~paste\033[201~' '\033]0;t\007' '\033P1$r\033\\' '\033x' '\033\033[A' '\303\251o\r'; do
  printf "$seq" >"$seeds/key_sequence/seed$n"
  n=$((n + 1))
done
# Terminal answer seeds: what terminals send back to --show's queries.
mkdir -p "$seeds/terminal_answers"
n=0
for seq in '\033[?63;1;2;4;6;9;15;16;22;28;29c' '\033[?1;2c' '\033_Gi=31;OK\033\\\033[?62;c' \
  '\033]1337;ReportCellSize=17.0;8.0\007\033[?62;4c' '\033[6;20;10t\033[?64;4c'; do
  printf "$seq" >"$seeds/terminal_answers/seed$n"
  n=$((n + 1))
done
for target in convert decode options key_sequence terminal_answers pack pictures; do mkdir -p "$build/fuzz-corpus/$target"; done
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"

# An input may take a while without a fault: a few hundred bytes of archive
# can declare sparse images of millions of pixels each and give half a
# gigabyte of pictures (under a second in Release, tens of seconds under the
# sanitizers), so only a run past a minute counts as a hang.
# Leaks are a finding: libFuzzer checks each input whose allocations and
# frees do not balance.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in ${FUZZ_TARGETS:-convert decode options key_sequence terminal_answers pack pictures}; do
  log=$build/fuzz-logs/$target.log
  fork=()
  [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
  echo "fuzzing $target for $seconds s ($jobs job(s)); log: $log"
  started=$(date +%s.%N)
  (cd "$build/fuzz-findings" &&
    "$bin/nevrath_${target}_fuzzer" -max_total_time="$seconds" -timeout=60 -dict="$dict" \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" "${fork[@]}" \
      "$build/fuzz-corpus/$target" "$seeds/$target") >"$log" 2>&1
  status=$?
  elapsed=$(awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN {printf "%.1f", to - from}')
  # One process: its final statistics. Several jobs (-fork): the last
  # status line counts the runs of all of them.
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | awk '{s += $2} END {print s + 0}')
  [ "$runs" -eq 0 ] && runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  runs=${runs:-0}
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  features=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  corpus=$(find "$build/fuzz-corpus/$target" -type f | wc -l)
  rate=$(awk -v runs="$runs" -v time="$elapsed" 'BEGIN {printf "%d", runs / time}')
  per_job=$(awk -v rate="$rate" -v jobs="$jobs" 'BEGIN {printf "%d", rate / jobs}')
  summary="$runs runs in $elapsed s: $rate inputs/s, $per_job per job; coverage ${coverage:-?} edges, ${features:-?} features; corpus $corpus inputs"
  if [ "$status" -ne 0 ] || grep -qE 'FINDING|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    echo "  $target: FOUND A FAULT (status $status); $summary:"
    grep -E 'FINDING|ERROR:|runtime error:|Test unit written' "$log" | head -10 | sed 's/^/    /'
    failed=1
  else
    echo "  $target: no findings; $summary"
  fi
done
exit $failed
