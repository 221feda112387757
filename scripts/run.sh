#!/usr/bin/env bash
# Installs what is missing, builds, starts the virtual register on a pseudo-terminal and the tester
# pointed at it as COM1, so that "Povezi" with the default settings logs on at once. With --demo
# first, the demo point of sale pellandor starts on it instead, in the repository's root, where
# ./Baza/Baza.txt is the sample shop. The register stops when the program ends. Extra arguments
# go to dravlin-sim (see dravlin-sim --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

program=trelvanda
if [ "${1:-}" = "--demo" ]; then
  program=pellandor
  shift
fi

# Said before a build of minutes, not after it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run this from a desktop session, or under a virtual one:" >&2
  echo "  apt-get install xvfb xauth && xvfb-run -a scripts/run.sh $*" >&2
  exit 1
fi

scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_GUI=ON -DDRAVLIN_SANITIZE=OFF >/dev/null
cmake --build build -j "$(nproc)" --target dravlin-sim "$program"

state=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$state"
}
trap cleanup EXIT INT TERM

mkfifo "$state/ready"
build/simulator/dravlin-sim "$@" >"$state/ready" &
sim_pid=$!

# The emulator prints its device and a ready DRAVLIN_COM1= line; wait a bounded time for it.
device=""
exec 3<"$state/ready"
while IFS= read -r -t 10 line <&3; do
  echo "dravlin-sim: $line"
  case "$line" in
    DRAVLIN_COM1=*) device=${line#DRAVLIN_COM1=}; break ;;
  esac
done
if [ -z "$device" ]; then
  echo "The virtual register did not start." >&2
  exit 1
fi
# From here on the register's paper roll and display lines show in this terminal.
cat <&3 &
exec 3<&-

if [ "$program" = pellandor ]; then
  # pellandor binds libDravlin.so from its own folder and connects to COM1 as it starts.
  echo "Virtual register on $device; pellandor sells on it."
  DRAVLIN_COM1="$device" build/demo/pellandor
else
  echo "Virtual register on $device; start \"Povezi\" in the tester."
  DRAVLIN_COM1="$device" build/tester/trelvanda
fi
