#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz and runs each for the given seconds (default 600), one
# after another, on the committed seeds: tests/fuzz/run.sh [seconds] [target...]
# What a run learns stays in build-fuzz/fuzz-work/<target> (the committed corpus is not touched);
# a finding stops the run with the reproducer in build-fuzz/fuzz-work/ and a non-zero exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
shift || true
build="$root/build-fuzz"

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_FUZZ=ON -DDRAVLIN_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets <"$build/tests/fuzz/targets.txt"
fi
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  echo "== $target: $seconds s"
  # A long run shares the machine, so it runs at the lowest priority.
  nice -n 19 "$build/tests/fuzz/$target" "$work/corpus" "$root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
    2>&1 | tee "$work/log.txt" | grep -E '^#[0-9]+ +(INITED|DONE)|^stat::|^Done|ERROR|SUMMARY|artifact'
done
