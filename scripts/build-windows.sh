#!/usr/bin/env bash
# Cross-builds the Windows side with Debian's MinGW-w64 and leaves the library's folder, ready to
# zip: Dravlin.dll, its MinGW import library libDravlin.dll.a, Dravlin.def (for an MSVC import
# library), Dravlin.h and README-windows.txt.
# Usage: scripts/build-windows.sh [x86_64|i686]   (default x86_64)
#   x86_64: build-windows/Dravlin-windows-x86_64;  i686: build-windows-i686/Dravlin-windows-i686
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
arch=${1:-x86_64}
case "$arch" in
  x86_64) build=build-windows; compiler=x86-64 ;;
  i686) build=build-windows-i686; compiler=i686 ;;
  *) echo "usage: scripts/build-windows.sh [x86_64|i686]" >&2; exit 2 ;;
esac

scripts/setup.sh "g++-mingw-w64-$compiler-posix" "binutils-mingw-w64-$compiler"

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DDRAVLIN_MINGW_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

folder=$build/Dravlin-windows-$arch
rm -rf "$folder"
mkdir -p "$folder"
cp "$build/bin/Dravlin.dll" "$build/driver/libDravlin.dll.a" "$build/driver/Dravlin.def" \
  driver/Dravlin.h driver/README-windows.txt "$folder/"
# The statically linked C++ runtime brings its symbols and debugging sections; the copy users
# take needs only the export table (about 1.1 MB instead of 2.6).
"$arch-w64-mingw32-strip" --strip-unneeded "$folder/Dravlin.dll"
echo "== the Windows library ($arch) is in $folder"
