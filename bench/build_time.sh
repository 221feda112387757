#!/usr/bin/env bash
# The plain stage's build time, as a newcomer waits for it: a fresh clone of a revision, configured
# as scripts/test.sh configures it, built with every core and no compiler cache. Run it on an
# otherwise idle machine with the packages installed (scripts/setup.sh).
#   bench/build_time.sh [REVISION] [--file-by-file]
# --file-by-file builds without the batches, for comparison.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
revision=HEAD
unity=ON
for arg in "$@"; do
  case "$arg" in
    --file-by-file) unity=OFF ;;
    -*) echo "usage: bench/build_time.sh [REVISION] [--file-by-file]" >&2; exit 2 ;;
    *) revision=$arg ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/src"
git -C "$work/src" checkout -q "$revision"
cd "$work/src"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_GUI=ON \
  -DDRAVLIN_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_UNITY_BUILD=$unity \
  -UCMAKE_CXX_COMPILER_LAUNCHER >/dev/null
start=$SECONDS
CCACHE_DISABLE=1 cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 || {
  tail -n 30 "$work/build.log"
  exit 1
}
steps=$(grep -c '^\[' "$work/build.log" || true)
echo "$(git rev-parse --short HEAD) ($revision, batches $unity): $((SECONDS - start)) s to build" \
  "on $(nproc) cores, $steps steps"
