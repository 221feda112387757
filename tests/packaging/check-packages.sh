#!/usr/bin/env bash
# Checks the Debian packages in a folder (default build/packages) as a user and a developer meet
# them: unpacked into a scratch root, the files they install, the library's SONAME, no build
# RUNPATH, the desktop entries, the manual pages against each program's --help, a C program built
# with pkg-config and one with CMake's find_package selling on the installed dravlin-sim, and the
# launcher's start and stop. Every failure is reported; the exit status is 0 only when all held.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(cd "${1:-$here/../../build/packages}" && pwd)

export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
root=$scratch/root
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# Says ok only for a stage in which nothing failed.
stage_failures=0
stage() {
  echo "== $*"
  stage_failures=$failures
}
pass() { [ "$failures" -eq "$stage_failures" ] && echo "ok: $*"; }

debs=("$packages"/*.deb)
[ -e "${debs[0]}" ] || { echo "no .deb in $packages" >&2; exit 1; }
for deb in "${debs[@]}"; do
  dpkg -x "$deb" "$root" || fail "dpkg -x $deb"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
lib=$root/usr/lib/$multiarch

stage "files"
expected=(
  usr/bin/trelvanda usr/bin/pellandor usr/bin/dravlin-sim usr/bin/dravlin-start
  "usr/lib/$multiarch/libDravlin.so.1" "usr/lib/$multiarch/libDravlin.so"
  usr/include/Dravlin.h "usr/lib/$multiarch/pkgconfig/dravlin.pc"
  "usr/lib/$multiarch/cmake/Dravlin/DravlinConfig.cmake"
  "usr/lib/$multiarch/cmake/Dravlin/DravlinConfigVersion.cmake"
  "usr/lib/$multiarch/cmake/Dravlin/DravlinTargets.cmake"
  usr/share/man/man1/trelvanda.1.gz usr/share/man/man1/pellandor.1.gz
  usr/share/man/man1/dravlin-sim.1.gz usr/share/man/man1/dravlin-start.1.gz
  usr/share/applications/trelvanda.desktop usr/share/applications/pellandor.desktop
  usr/share/icons/hicolor/64x64/apps/trelvanda.png usr/share/icons/hicolor/64x64/apps/pellandor.png
  usr/share/dravlin/Baza/Baza.txt usr/share/dravlin/sample-logo.png)
# The command-line program comes with the packages once it is built.
if [ -e "$root/usr/bin/dravlin" ]; then
  expected+=(usr/share/man/man1/dravlin.1.gz usr/bin/dravlin-serve usr/share/man/man1/dravlin-serve.1.gz
             usr/lib/systemd/user/dravlin-serve.service)
fi
for file in "${expected[@]}"; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$lib/libDravlin.so")" = libDravlin.so.1 ] ||
  fail "libDravlin.so does not link to libDravlin.so.1"
# Each package holds what a Debian user expects of it.
owner() { grep -q " \./$2\( \|$\)" <<<"$(dpkg-deb -c "$packages/$1"_*.deb)"; }
owner libdravlin1 "usr/lib/$multiarch/libDravlin.so.1 ->" || fail "libdravlin1 lacks libDravlin.so.1"
owner libdravlin-dev "usr/lib/$multiarch/libDravlin.so ->" || fail "libdravlin-dev lacks libDravlin.so"
owner libdravlin-dev usr/include/Dravlin.h || fail "libdravlin-dev lacks Dravlin.h"
owner dravlin-tools usr/bin/dravlin-sim || fail "dravlin-tools lacks dravlin-sim"
owner dravlin-workbench usr/bin/pellandor || fail "dravlin-workbench lacks pellandor"
depends=$(dpkg-deb -f "$packages"/dravlin-workbench_*.deb Depends)
grep -q 'libdravlin1 (= ' <<<"$depends" ||
  fail "dravlin-workbench does not depend on libdravlin1, which pellandor binds"
grep -q 'libqt6widgets6' <<<"$depends" ||
  fail "dravlin-workbench's dependencies were not computed from its binaries"
pass "file list"

stage "lintian"
# Errors and warnings fail; what does not apply outside Debian's archive is overridden in the
# packages themselves (packaging/lintian/), with the reason.
report=$(lintian --fail-on error,warning "${debs[@]}" 2>&1) || fail "lintian"
grep -v "^running with root privileges" <<<"$report" || true
pass "lintian"

stage "ELF"
soname=$(readelf -d "$lib/libDravlin.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libDravlin.so.1 ] || fail "SONAME is '$soname', not libDravlin.so.1"
for elf in "$root"/usr/bin/* "$lib"/libDravlin.so.1; do
  # grep reads all of what it is given: with pipefail, a writer cut short would fail the check.
  grep -q ELF <<<"$(file -L "$elf")" || continue
  if grep -qE '\((RUNPATH|RPATH)\)' <<<"$(readelf -d "$elf")"; then
    fail "$elf has a RUNPATH: $(readelf -d "$elf" | grep -E 'RUNPATH|RPATH')"
  fi
done
pass "SONAME $soname, no RUNPATH"

stage "desktop entries"
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
  # Every command a menu runs is installed.
  while IFS= read -r exec; do
    command=${exec#Exec=}
    [ -x "$root/usr/bin/${command%% *}" ] || fail "$(basename "$entry") runs $command, not installed"
  done < <(grep '^Exec=' "$entry")
done
pass "desktop entries"

stage "manual pages"
programs=()
for page in "$root"/usr/share/man/man1/*.1.gz; do
  programs+=("$root/usr/bin/$(basename "$page" .1.gz)")
done
"$here/man-pages-follow-help.sh" "$root/usr/share/man/man1" "${programs[@]}" ||
  fail "the manual pages do not follow the programs' --help"
pass "manual pages"

# Starts the installed dravlin-sim with a roll file; sets sim_device.
start_sim() {
  local out=$scratch/sim-$1.out
  "$root/usr/bin/dravlin-sim" --roll "$scratch/roll-$1.txt" >"$out" 2>&1 &
  started+=($!)
  sim_pid=$!
  sim_device=""
  for _ in $(seq 300); do
    sim_device=$(sed -n 's/^DRAVLIN_COM1=//p' "$out")
    [ -n "$sim_device" ] && return 0
    sleep 0.1
  done
  fail "dravlin-sim did not start: $(cat "$out")"
  return 1
}
sell() { # $1 name, $2 program
  if start_sim "$1"; then
    if DRAVLIN_COM1=$sim_device LD_LIBRARY_PATH=$lib "$2"; then
      grep -q "Hleb" "$scratch/roll-$1.txt" || fail "$1: no Hleb on the roll"
    else
      fail "$1: the sale failed"
    fi
    kill "$sim_pid"; wait "$sim_pid" 2>/dev/null
  fi
}

stage "the installed dravlin-sim"
help=$("$root/usr/bin/dravlin-sim" --help) || fail "dravlin-sim --help failed"
grep -q '^Usage: dravlin-sim' <<<"$help" || fail "dravlin-sim --help prints no usage"
pass "dravlin-sim --help"

stage "a C program with pkg-config"
flags=$(PKG_CONFIG_PATH=$lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
  PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs dravlin) || fail "pkg-config dravlin"
if cc -std=c99 -Wall -Wextra -Werror -o "$scratch/sale-pc" "$here/sale.c" $flags; then
  sell pkg-config "$scratch/sale-pc"
  pass "pkg-config: $flags"
else
  fail "cc sale.c $flags"
fi

stage "a CMake project with find_package(Dravlin)"
if cmake -S "$here/find-package" -B "$scratch/find-package" -DCMAKE_PREFIX_PATH="$root/usr" \
     -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >"$scratch/cmake.log" 2>&1 &&
   cmake --build "$scratch/find-package" >>"$scratch/cmake.log" 2>&1; then
  sell find-package "$scratch/find-package/sale"
  pass "find_package(Dravlin)"
else
  cat "$scratch/cmake.log" >&2
  fail "the CMake project"
fi

stage "the launcher"
home=$scratch/home
mkdir -p "$home"
# Starts dravlin-start with its arguments in the background; sets launcher_pid.
start_launcher() {
  HOME=$home XDG_DATA_HOME= LD_LIBRARY_PATH=$lib "$root/usr/bin/dravlin-start" "$@" \
    >"$scratch/launcher.out" 2>&1 </dev/null &
  launcher_pid=$!
  started+=("$launcher_pid")
}
child() { pgrep -P "$launcher_pid" -x "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

start_launcher --virtual trelvanda
sim=""
program=""
for _ in $(seq 300); do
  sim=$(child dravlin-sim)
  program=$(child trelvanda)
  [ -n "$sim" ] && [ -n "$program" ] && break
  sleep 0.1
done
if [ -n "$sim" ] && [ -n "$program" ]; then
  grep -q '^Virtual register on /dev/' "$scratch/launcher.out" || fail "the launcher names no device"
  [ -f "$home/.local/share/dravlin/Baza/Baza.txt" ] || fail "the sample shop was not copied"
  kill -TERM "$launcher_pid"
  wait "$launcher_pid" 2>/dev/null
  gone "$sim" || fail "dravlin-sim still runs after the launcher was stopped"
  gone "$program" || fail "trelvanda still runs after the launcher was stopped"
  pass "dravlin-start --virtual trelvanda: started and stopped"
else
  fail "dravlin-start --virtual trelvanda did not start both: $(cat "$scratch/launcher.out")"
fi

# The program ends by itself: pellandor, which bound the installed library through the (scratch)
# system path, is ended; the launcher passes its exit status on and stops the register.
start_launcher --virtual pellandor
sim=""
program=""
bound=""
for _ in $(seq 300); do
  sim=$(child dravlin-sim)
  program=$(child pellandor)
  if [ -n "$program" ] && grep -q "$lib/libDravlin.so.1" "/proc/$program/maps" 2>/dev/null; then
    bound=yes
    break
  fi
  sleep 0.1
done
if [ -n "$bound" ] && [ -n "$sim" ]; then
  kill -TERM "$program"
  wait "$launcher_pid"
  status=$?
  [ "$status" -eq 143 ] || fail "dravlin-start ended with $status, not pellandor's 143"
  gone "$sim" || fail "dravlin-sim still runs after pellandor ended"
  pass "dravlin-start --virtual pellandor: the installed library bound, the register stops with it"
else
  fail "pellandor did not bind $lib/libDravlin.so.1 on the virtual register:" \
    "$(cat "$scratch/launcher.out")"
fi

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check passed"
