#!/usr/bin/env bash
# The Windows stage of scripts/test.sh --full: cross-builds the Windows folders (64-bit and 32-bit),
# checks what each Dravlin.dll exports and imports and that its entries use the C calling
# convention, then runs the Windows programs under Wine in a prefix of its own, with the prefix's
# COM1 on a pseudo-terminal: the port's tests against line_peer.py, the C point of sale against
# dravlin-sim, and the line walk against dravlin-sim paced at 19200 baud. Every Wine program has a
# time limit, and the prefix's wineserver is ended however the stage ends.
# The 32-bit programs run only where this machine runs 32-bit programs at all
# (scripts/probe-32bit.sh); elsewhere the 32-bit library is still built and its tables checked, the
# stage says why it did not run them, and 32-bit Wine is not installed.
# Usage: scripts/test-windows.sh [--plan] [native build folder, default build]
# --plan prints what the stage would install, build, check and run, and does nothing.
# DRAVLIN_WINDOWS_ARCHS (default "x86_64 i686") picks the builds; DRAVLIN_WINE_ARTICLES (default
# 300) the articles of the line walk; DRAVLIN_RUN_32BIT=yes|no forces the probe's answer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
plan=false
if [ "${1:-}" = --plan ]; then
  plan=true
  shift
fi
native=${1:-build}
archs=${DRAVLIN_WINDOWS_ARCHS:-x86_64 i686}
started=$(date +%s)

# The architectures whose programs run under Wine; the others are built and checked only.
run_archs=()
skipped=()
for arch in $archs; do
  case "$arch" in
    x86_64) run_archs+=(x86_64) ;;
    i686)
      probe=$(scripts/probe-32bit.sh)
      if [ "$probe" = yes ]; then
        run_archs+=(i686)
      else
        skipped+=("i686: no run under Wine on this machine: ${probe#no: }. The 32-bit library is \
built and its tables checked; its programs are not run, and 32-bit Wine is not installed")
      fi
      ;;
    *) echo "DRAVLIN_WINDOWS_ARCHS: unknown architecture '$arch' (x86_64, i686)" >&2; exit 2 ;;
  esac
done

wine_packages=(wine wine64 python3)
add_i386=false
if [[ " ${run_archs[*]} " == *" i686 "* ]]; then
  # 32-bit Wine comes from Debian's i386 architecture; only where it can run, since once
  # installed Debian's `wine` launcher prefers it even for 64-bit programs.
  dpkg --print-foreign-architectures | grep -qx i386 || add_i386=true
  wine_packages+=(wine32:i386)
fi

if [ "$plan" = true ]; then
  echo "install: ${wine_packages[*]}$([ "$add_i386" = true ] && echo " (after adding the i386 architecture)")"
  echo "build and check: $archs"
  echo "run under Wine: ${run_archs[*]:-none}"
  for line in "${skipped[@]}"; do echo "$line"; done
  exit 0
fi

if [ "$add_i386" = true ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo dpkg --add-architecture i386
fi
scripts/setup.sh "${wine_packages[@]}"
for arch in $archs; do
  scripts/build-windows.sh "$arch"
done
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_GUI=OFF
fi
cmake --build "$native" -j "$(nproc)" --target dravlin-sim
sim=$native/simulator/dravlin-sim
# The emulator hangs up after the C program's last reply; the program counts its replies.
sales_replies=$(sed -n 's/^#define DRIVER_SALES_REPLIES \([0-9]*\).*/\1/p' tests/driver/DriverOnSimSales.h)

bin_of() {
  case "$1" in
    x86_64) echo build-windows/bin ;;
    i686) echo build-windows-i686/bin ;;
  esac
}

# The stripped copy in the folder users take (scripts/build-windows.sh).
shipped_of() {
  case "$1" in
    x86_64) echo build-windows/Dravlin-windows-x86_64/Dravlin.dll ;;
    i686) echo build-windows-i686/Dravlin-windows-i686/Dravlin.dll ;;
  esac
}

for arch in $archs; do
  echo "== Windows $arch: what Dravlin.dll exports and imports"
  dump=$("$arch-w64-mingw32-objdump" -p "$(shipped_of "$arch")")
  exported=$(sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' <<<"$dump" |
    sort)
  expected=$(grep -E '^[A-Za-z]' driver/Dravlin.exports | sort)
  if [ "$exported" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$exported") >&2 || true
    echo "Dravlin.dll does not export exactly the entries of driver/Dravlin.exports" >&2
    exit 1
  fi
  echo "exports: $(wc -l <<<"$exported") entries, those of driver/Dravlin.exports"
  imported=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
  echo "imports: $(echo $imported)"
  # __cdecl: plain names in the DLL (checked above) and in the import library, where __stdcall
  # would add @<bytes of arguments> and a program bound by the header's declarations would not link.
  symbols=$("$arch-w64-mingw32-nm" "$(dirname "$(shipped_of "$arch")")/libDravlin.dll.a")
  decorated=$(grep -E ' T _*Dravlin[A-Za-z]*@' <<<"$symbols" || true)
  if [ -n "$decorated" ]; then
    echo "$decorated" >&2
    echo "the import library's entries are not __cdecl" >&2
    exit 1
  fi
  echo "calling convention: __cdecl ($(grep -cE ' T _*Dravlin' <<<"$symbols") undecorated entries in libDravlin.dll.a)"
  # Windows' own DLLs only: no C++ runtime, libgcc or threads DLL to ship beside it (WS2_32 is
  # Winsock, for a register on the network).
  if grep -viqE '^(kernel32|msvcrt|winmm|ws2_32)\.dll$' <<<"$imported"; then
    echo "Dravlin.dll needs a DLL that Windows does not have" >&2
    exit 1
  fi
done

for line in "${skipped[@]}"; do echo "== Windows $line"; done
if [ ${#run_archs[@]} -eq 0 ]; then
  echo "== Windows stage passed in $(($(date +%s) - started)) s (no program run under Wine)"
  exit 0
fi

# The loaders by name, never Debian's `wine` launcher: with 32-bit Wine installed it takes the
# 32-bit loader for every program, which fails for all of them where the kernel runs no 32-bit
# code. The 64-bit loader starts a 32-bit program's loader itself in the same (WoW64) prefix.
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
loader_of() {
  case "$1" in
    x86_64) echo "$wine64" ;;
    i686) echo /usr/lib/wine/wine ;;
  esac
}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=$wine64
unset DISPLAY
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  timeout 30 "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A Wine program that hangs fails the stage instead of holding it.
run_wine() {
  local arch=$1 limit=$2
  shift 2
  timeout -k 5 "$limit" "$(loader_of "$arch")" "$@"
}

# Waits for a line with the text in a helper's output file; fails after 20 s.
await() {
  local file=$1 text=$2
  for _ in $(seq 200); do
    grep -q "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no '$text' from a helper; it said:" >&2
  cat "$file" >&2
  return 1
}

# The emulator on a fresh pseudo-terminal, the prefix's COM1 on it.
start_sim() {
  local log=$work/sim.log
  "$sim" "$@" >"$log" 2>&1 &
  helpers+=($!)
  sim_pid=$!
  await "$log" '^DRAVLIN_COM1='
  ln -sfn "$(sed -n 's/^DRAVLIN_COM1=//p' "$log")" "$WINEPREFIX/dosdevices/com1"
}

echo "== Windows: a Wine prefix"
# The server stays up for the whole stage: Wine sets its com entries anew when it starts, which
# would take COM1 away from the pseudo-terminals set below.
mkdir -p "$WINEPREFIX"
timeout 60 "$wineserver" -p >"$work/wineserver.log" 2>&1
timeout -k 5 300 "$wine64" wineboot.exe -i >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log" >&2
  exit 1
}

for arch in "${run_archs[@]}"; do
  echo "== Windows $arch: the serial port under Wine"
  python3 tests/windows/line_peer.py "$WINEPREFIX/dosdevices/com1" >"$work/peer.log" 2>&1 &
  helpers+=($!)
  peer_pid=$!
  await "$work/peer.log" '^ready'
  run_wine "$arch" 300 "$(bin_of "$arch")/port_tests.exe"
  kill "$peer_pid" 2>/dev/null || true

  echo "== Windows $arch: a C point of sale on Dravlin.dll, against dravlin-sim"
  roll=$work/roll-$arch.txt
  # It hangs up after the payment's reply, for the failing call that ends the program.
  start_sim --roll "$roll" --hangup-after "$sales_replies"
  # As a shop would: the program and the one DLL users take, alone in a folder.
  pos=$work/pos-$arch
  mkdir -p "$pos"
  cp "$(bin_of "$arch")/driver_on_sim.exe" "$(shipped_of "$arch")" "$pos/"
  run_wine "$arch" 120 "$pos/driver_on_sim.exe"
  timeout 30 tail --pid="$sim_pid" -f /dev/null
  for line in 'Hleb .* 119\.80 A' 'Mleko .* 194\.25 G' 'UKUPNO .* 314\.05'; do
    if ! grep -qE "$line" "$roll"; then
      cat "$roll" >&2
      echo "the roll lacks $line" >&2
      exit 1
    fi
  done
  echo "the roll shows the receipt"

  if [ "$arch" = x86_64 ]; then
    echo "== Windows $arch: the same point of sale over TCP (Winsock) to dravlin-sim's listener"
    roll=$work/roll-net-$arch.txt
    start_sim --roll "$roll" --hangup-after "$sales_replies" --listen 127.0.0.1:0
    address=$(sed -n 's/^DRAVLIN_COM1=//p' "$work/sim.log")
    DRAVLIN_COM1=$address run_wine "$arch" 120 "$pos/driver_on_sim.exe"
    timeout 30 tail --pid="$sim_pid" -f /dev/null
    if ! grep -qE 'UKUPNO .* 314\.05' "$roll"; then
      cat "$roll" >&2
      echo "the roll lacks the receipt sold over $address" >&2
      exit 1
    fi
    echo "the roll shows the receipt sold over $address"
  fi

  echo "== Windows $arch: the line walk at 19200 baud under Wine"
  start_sim --baud 19200 --articles 0 --roll /dev/null
  run_wine "$arch" 600 "$(bin_of "$arch")/line_on_wine.exe" "${DRAVLIN_WINE_ARTICLES:-300}"
  kill "$sim_pid" 2>/dev/null || true
done

echo "== Windows stage passed in $(($(date +%s) - started)) s"
