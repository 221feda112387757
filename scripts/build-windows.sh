#!/usr/bin/env bash
# Cross-builds the Windows side with Debian's MinGW-w64 and leaves the library's folder, ready to
# zip: Dravlin.dll, its MinGW import library libDravlin.dll.a, Dravlin.def (for an MSVC import
# library), Dravlin.h and README-windows.txt. Usage: scripts/build-windows.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-windows}

scripts/setup.sh g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

folder=$build/Dravlin-windows-x86_64
rm -rf "$folder"
mkdir -p "$folder"
cp "$build/bin/Dravlin.dll" "$build/driver/libDravlin.dll.a" "$build/driver/Dravlin.def" \
  driver/Dravlin.h driver/README-windows.txt "$folder/"
echo "== the Windows library is in $folder"
