#!/usr/bin/env bash
# Runs the benchmarks and sets each cost against the time the same work takes on the register's
# line at 19200 baud (10 bits a byte), the faster of the two speeds the tester offers.
# Usage: bench/compare.sh [build folder, default build]
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen

# A typical request and reply, as framed on the line: "*l" with a name, price, quantity, rate, unit.
frame_bytes=$((6 + 33 + 6 + 2))
wire_us=$(awk -v b="$frame_bytes" 'BEGIN { printf "%.0f", b * 10 * 1e6 / 19200 }')
echo "One sale line on the wire at 19200 baud: ${frame_bytes} bytes, about ${wire_us} us"
echo

report() {
  # Columns of --benchmark_format=csv: name, iterations, real_time, cpu_time, time_unit,
  # bytes_per_second, items_per_second, label, error_occurred, error_message, then the
  # benchmarks' own counters, which go on a line of their own. Where items are counted the cost
  # is per item.
  awk -F, -v wire="$wire_us" '$1 ~ /^"?name/ {
      for (i = 11; i <= NF; ++i) { counter[i] = $i; gsub(/"/, "", counter[i]) }
      next
  }
  NR > 1 {
      gsub(/"/, "", $1); t = $3; unit = $5; gsub(/"/, "", unit)
      us = (unit == "ns") ? t / 1000 : (unit == "ms") ? t * 1000 : (unit == "s") ? t * 1e6 : t
      what = "call"
      if ($7 != "") { us = 1e6 / $7; what = "item" }
      printf "  %-28s %10.2f us a %-4s %8.4f%% of one sale line on the wire\n", $1, us, what, 100 * us / wire
      counters = ""
      for (i = 11; i <= NF; ++i) if ($i != "") counters = counters sprintf(" %s=%g", counter[i], $i)
      if (counters != "") print "   " counters
  }'
}

for program in engine_bench simulator_bench monitor_bench product_list_bench article_list_bench; do
  if [ -x "$build/bench/$program" ]; then
    echo "$program:"
    "$build/bench/$program" --benchmark_format=csv 2>/dev/null | report
  fi
done
