# Shared by the benchmark scripts (sourced). Times a command in wall-clock
# seconds with millisecond resolution and reads its peak resident memory
# from GNU time.

# measure_runs N COMMAND...: runs the command N times (its output discarded,
# no input); prints "median-seconds peak-KiB status" (the peak of all runs;
# status 0, or the exit status of a run that failed). MEASURE_BEFORE, when
# set, is evaluated before each run, outside the time.
measure_runs() {
  local runs=$1 n start end status=0 report=${TMPDIR:-/tmp}/nevrath-measure-$$.txt
  shift
  local times=() peak=0 kib
  for n in $(seq "$runs"); do
    [ -n "${MEASURE_BEFORE:-}" ] && eval "$MEASURE_BEFORE"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$report" "$@" </dev/null >/dev/null 2>&1 || status=$?
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
    kib=$(tail -1 "$report" | tr -cd 0-9)
    [ -n "$kib" ] && [ "$kib" -gt "$peak" ] && peak=$kib
  done
  rm -f "$report"
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v us="$median" -v kib="$peak" -v status="$status" 'BEGIN { printf "%.3f %d %d\n", us / 1e6, kib, status }'
}

# mib KIB: KiB as MiB with one decimal.
mib() { awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'; }

# A Release build of the program in the given directory, brought up to date.
ensure_release_build() { # root build-dir
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DNEVRATH_TESTS=OFF >/dev/null
  fi
  cmake --build "$2" -j "$(nproc)" --target nevrath >/dev/null
  if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$2/CMakeCache.txt"; then
    echo "note: $2 is not a Release build; its figures are not the program's" >&2
  fi
}

need_tools() { # tool...
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool (Debian: time, imagemagick, netpbm)" >&2; exit 1; }
  done
}

# build_big_image_maker ROOT WORK: compiles bench/make_big_image.cpp into
# WORK/make_big_image.
build_big_image_maker() {
  g++ -O2 -std=c++20 -I"$1/src" -I"$1/tests" "$1/bench/make_big_image.cpp" \
    "$1/tests/support/tlb_builder.cpp" "$1/src/output/built_in_palette.cpp" -o "$2/make_big_image"
}

# build_bench_archive_maker ROOT WORK: compiles bench/make_bench_archives.cpp
# into WORK/make_archives.
build_bench_archive_maker() {
  g++ -O2 -std=c++20 -I"$1/src" -I"$1/tests" "$1/bench/make_bench_archives.cpp" \
    "$1/tests/support/tlb_builder.cpp" "$1/src/output/built_in_palette.cpp" -o "$2/make_archives"
}

# magick_policy DIR: a private ImageMagick policy in DIR (for
# MAGICK_CONFIGURE_PATH) that lifts Debian's default limits (16K rows, 256 MiB
# of pixel cache in memory), so that it converts the tallest image in memory.
magick_policy() {
  mkdir -p "$1"
  cat >"$1/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="256MP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="2GiB"/>
  <policy domain="resource" name="disk" value="4GiB"/>
</policymap>
POLICY
}

# build_bench_tools ROOT DIR: the benchmark's own programs, built into DIR:
# run_timed (times one run), make_big_image (one 1020-wide image of a given
# height and storage format) and floor_converter (the plain converters).
# build_run_timed ROOT DIR: bench/run_timed.cpp into DIR/run_timed, named by
# RUN_TIMED (for measure_pair).
build_run_timed() {
  g++ -O2 -std=c++20 "$1/bench/run_timed.cpp" -o "$2/run_timed"
  RUN_TIMED="$2/run_timed"
}

# median_of VALUE...: the median of the values (the upper one of an even count).
median_of() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

build_bench_tools() {
  local root=$1 dir=$2
  build_run_timed "$root" "$dir"
  build_big_image_maker "$root" "$dir"
  g++ -O2 -std=c++20 -I"$root/src" "$root/bench/floor_converter.cpp" \
    "$root/src/output/built_in_palette.cpp" -o "$dir/floor_converter"
}

# measure_pair RUNS: runs the command in the array PAIR_A and the one in
# PAIR_B in turn, A then B, RUNS times each, every run timed by run_timed
# (RUN_TIMED, from build_bench_tools); PAIR_BEFORE_A and PAIR_BEFORE_B, when
# set, are evaluated before each run of their side, outside the time. Since
# the two sides of a pair run moments apart, the machine's drift falls on
# both alike. Prints "A-median-s B-median-s ratio A-peak-KiB B-peak-KiB
# status A-cpu-s B-cpu-s cpu-ratio", the ratios being the medians over the
# pairs of A's time over B's (wall time, then CPU time, user and system).
measure_pair() {
  local runs=$1 n a b ac bc status=0 s kib code cpu
  local a_times=() b_times=() ratios=() a_cpus=() b_cpus=() cpu_ratios=() a_peak=0 b_peak=0
  for n in $(seq "$runs"); do
    [ -n "${PAIR_BEFORE_A:-}" ] && eval "$PAIR_BEFORE_A"
    read -r s kib code cpu _ < <("$RUN_TIMED" "${PAIR_A[@]}")
    [ "$code" -ne 0 ] && status=$code
    [ "$kib" -gt "$a_peak" ] && a_peak=$kib
    a=$s ac=$cpu
    [ -n "${PAIR_BEFORE_B:-}" ] && eval "$PAIR_BEFORE_B"
    read -r s kib code cpu _ < <("$RUN_TIMED" "${PAIR_B[@]}")
    [ "$code" -ne 0 ] && status=$code
    [ "$kib" -gt "$b_peak" ] && b_peak=$kib
    b=$s bc=$cpu
    a_times+=("$a")
    b_times+=("$b")
    a_cpus+=("$ac")
    b_cpus+=("$bc")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f", (b > 0 ? a / b : 0) }')")
    cpu_ratios+=("$(awk -v a="$ac" -v b="$bc" 'BEGIN { printf "%.6f", (b > 0 ? a / b : 0) }')")
  done
  printf '%s %s %s %d %d %d %s %s %s\n' "$(median_of "${a_times[@]}")" "$(median_of "${b_times[@]}")" \
    "$(median_of "${ratios[@]}")" "$a_peak" "$b_peak" "$status" \
    "$(median_of "${a_cpus[@]}")" "$(median_of "${b_cpus[@]}")" "$(median_of "${cpu_ratios[@]}")"
}

# copy_batch SOURCE DIR TIMES: the archives of SOURCE (the 40 benchmark
# archives) TIMES over in DIR, as kind + 3 digits (alw000.tlb ...):
# 6-character names, so no two archives share a picture name.
copy_batch() {
  mkdir -p "$2"
  local copy file kind
  declare -A made=()
  for copy in $(seq 0 $(($3 - 1))); do
    for file in "$1"/*.tlb; do
      kind=$(basename "$file" | cut -c1-3)
      made[$kind]=$((${made[$kind]:-0} + 1))
      cp "$file" "$2/$kind$(printf %03d "${made[$kind]}").tlb"
    done
  done
}
