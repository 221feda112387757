#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test as shipped. With --full (what CI
# runs) also the engine, shared code, emulator and driver once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, the engine's, driver's, emulator's and service's tests under
# ThreadSanitizer, every fuzz target briefly on its seeds (clang), the Windows library
# and port cross-built and run under Wine (scripts/test-windows.sh), and the Debian packages, built
# from the plain build folder and checked unpacked (tests/packaging).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

full=false
case "${1:-}" in
  "") ;;
  --full) full=true ;;
  *) echo "usage: scripts/test.sh [--full]" >&2; exit 2 ;;
esac

scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build"
# Configured for /usr as scripts/package.sh configures it, so that the packaging stage reuses it.
# Sources compiled in batches: half the wait of a file-by-file build. The sanitizer build below
# stays file by file, so that every file there is still seen to compile on its own.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_GUI=ON -DDRAVLIN_SANITIZE=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_UNITY_BUILD=ON
cmake --build build -j "$jobs"
echo "== tests"
# A build that registers no test must not pass.
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

if [ "$full" = false ]; then
  echo "== plain stage passed; scripts/test.sh --full adds the sanitizer build, the fuzz smoke, the driver under clang, the Windows stage and the packages"
  exit 0
fi

echo "== build with sanitizers"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRAVLIN_SANITIZE=ON \
  -DDRAVLIN_GUI=OFF -DCMAKE_UNITY_BUILD=OFF
cmake --build build-sanitize -j "$jobs"
echo "== tests with sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"

echo "== build with ThreadSanitizer"
# The engine's, the library's, the emulator's and the service's tests, each register's session on
# a thread of its own: state per session and per worker, never shared unguarded.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_TSAN=ON \
  -DDRAVLIN_GUI=OFF -DCMAKE_UNITY_BUILD=ON
tsan_targets=(engine_tests driver_tests simulator_tests serve_tests dravlin dravlin-sim)
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
echo "== tests with ThreadSanitizer"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
for binary in engine_tests driver/driver_tests simulator_tests serve/serve_tests; do
  "build-tsan/tests/$binary" --gtest_brief=1
done
# The service as a process: its HTTP threads, its workers and the journal under real requests.
ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" \
  -R '^serve\.(endpoints|kill|limits|registers|http_front)$'
unset TSAN_OPTIONS

echo "== fuzz smoke"
# Every built fuzz target over its committed seeds, then 15 s of fuzzing each; a finding, a target
# without seeds or a build without targets fails the run.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRAVLIN_FUZZ=ON -DDRAVLIN_GUI=OFF
cmake --build build-fuzz -j "$jobs"
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
# The targets the build defines (tests/fuzz/CMakeLists.txt lists them), not the seed folders.
targets=$(cat build-fuzz/tests/fuzz/targets.txt)
if [ -z "$targets" ]; then
  echo "fuzz smoke: no fuzz target was built" >&2
  exit 1
fi
for target in $targets; do
  built=build-fuzz/tests/fuzz/$target
  seeds=tests/fuzz/corpus/$target
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "fuzz smoke: $target has no seeds in $seeds" >&2
    exit 1
  fi
  mkdir -p "$fuzz_work/$target"
  # New inputs go to the scratch folder, never into the committed seeds.
  if ! "$built" "$fuzz_work/$target" "$seeds" -max_total_time=15 \
      -timeout=10 -artifact_prefix="$fuzz_work/$target/" >"$fuzz_work/$target.log" 2>&1; then
    tail -n 40 "$fuzz_work/$target.log"
    echo "fuzz smoke: $target found a fault" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$fuzz_work/$target.log" | sed "s/^/$target: /"
done

echo "== the driver under clang"
# Another compiler, other weak template instances: the export list must still hold back all but
# the 32 entries.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRAVLIN_GUI=OFF
cmake --build build-clang -j "$jobs" --target driver_tests
ctest --test-dir build-clang --output-on-failure --no-tests=error \
  -R '^(DriverExportsTest|DriverOnSimTest)[.]'

echo "== Windows binaries under Wine"
# Dravlin.dll and the engine cross-built with MinGW-w64 and run under Wine against dravlin-sim.
scripts/test-windows.sh build

echo "== packages"
scripts/package.sh
tests/packaging/check-packages.sh build/packages
