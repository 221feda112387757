#!/usr/bin/env bash
# Builds the benchmarks if needed, runs them all and prints one table that sets every figure
# against the register's line; writes the same rows as JSON to <build folder>/bench-results.json.
#
# Usage: bench/run.sh [build folder, default build] [--quick] [--runs N]
#   --quick   the paced line with 300 articles and 20 receipts, shops up to 100,000 products:
#             about 15 minutes instead of about two hours
#   --runs N  repetitions of every benchmark, for a median and its spread (default 3, except the
#             full-size jobs on the paced line: 1, as one run of them takes about 90 minutes)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=build
quick=0
runs=""
while [ $# -gt 0 ]; do
  case "$1" in
  --quick) quick=1 ;;
  --runs)
    runs=${2:?--runs needs a number}
    shift
    ;;
  -h | --help)
    sed -n '2,10p' "$0"
    exit 0
    ;;
  *) build=$1 ;;
  esac
  shift
done
cd "$root"
command -v python3 >/dev/null || {
  echo "bench/run.sh needs python3 for its table" >&2
  exit 1
}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
programs=(engine_bench simulator_bench monitor_bench protocol_view_bench product_list_bench article_list_bench line_bench)
targets=$(cmake --build "$build" --target help | sed -n 's/^\([a-z_]*\): .*/\1/p')
built=()
for program in "${programs[@]}"; do
  if grep -qx "$program" <<<"$targets"; then
    built+=("$program")
  else
    echo "($program is not part of this build: skipped)"
  fi
done
cmake --build "$build" --target "${built[@]}"

export QT_QPA_PLATFORM=offscreen
# The paced line measures the workbench against the wire, not against whatever else the machine
# runs: where allowed, its two processes (the engine and the emulator it starts) wake first.
realtime=()
if chrt -f 10 true 2>/dev/null; then
  realtime=(chrt -f 10)
fi
out="$build/bench-out"
rm -rf "$out"
mkdir -p "$out"
files=()
for program in "${built[@]}"; do
  args=()
  prefix=()
  repetitions=${runs:-3}
  case "$program" in
  line_bench)
    prefix=("${realtime[@]}")
    if [ "$quick" = 1 ]; then
      args+=(--articles=300 --receipts=20)
    else
      repetitions=${runs:-1}
    fi
    ;;
  product_list_bench)
    if [ "$quick" = 1 ]; then
      args+=("--benchmark_filter=/(10000|100000)$")
    fi
    ;;
  esac
  echo "== $program (runs: $repetitions${prefix[*]:+, under ${prefix[*]}})"
  # With one run there is nothing to aggregate, and asking for aggregates alone hides some rows.
  if [ "$repetitions" -gt 1 ]; then
    args+=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
  fi
  "${prefix[@]}" "$build/bench/$program" "${args[@]}" --benchmark_out="$out/$program.json" \
    --benchmark_out_format=json
  files+=("$out/$program.json")
done

echo
python3 bench/results.py "$build/bench-results.json" "${files[@]}"
