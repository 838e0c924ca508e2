#!/usr/bin/env bash
# Runs every GoogleTest binary of a build once more, its cases in shuffled
# order with a fixed seed, side by side: a case that leans on what an earlier
# one left behind fails here. Usage: shuffled-tests.sh BUILD_DIR [SEED]
set -u
build=${1:?build directory}
seed=${2:-7}
cd "$build/tests" || exit 1
binaries=()
for binary in test_*; do
  [ -f "$binary" ] && [ -x "$binary" ] && binaries+=("$binary")
done
[ ${#binaries[@]} -gt 0 ] || { echo "no test binaries in $build/tests"; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
printf '%s\n' "${binaries[@]}" |
  xargs -P "$(nproc)" -I{} sh -c "./{} --gtest_shuffle --gtest_random_seed=$seed --gtest_brief=1 >'$logs/{}.log' 2>&1 || touch '$logs/{}.failed'"
status=0
for binary in "${binaries[@]}"; do
  if [ -e "$logs/$binary.failed" ]; then
    echo "$binary failed in shuffled order (--gtest_shuffle --gtest_random_seed=$seed):"
    cat "$logs/$binary.log"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every test binary passes in shuffled order (seed $seed)"
exit $status
