#!/usr/bin/env bash
# Builds the Debian packages into build/packages: dravlin-workbench, dravlin-tools, libdravlin1 and
# libdravlin-dev. Reuses the plain build folder of scripts/test.sh, configured for /usr, and
# builds only what the packages hold. With a Windows folder from scripts/build-windows.sh, also
# zips that folder beside them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVLIN_GUI=ON \
  -DDRAVLIN_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j "$(nproc)" --target packaged
rm -rf build/packages
(cd build && cpack -G DEB)

# The Windows folder is the one holding Dravlin.dll (DRAVLIN_WINDOWS_DIR names it, else it is looked
# for in the Windows build folders).
windows=${DRAVLIN_WINDOWS_DIR:-}
if [ -z "$windows" ]; then
  dll=$(find build-windows* -maxdepth 3 -name Dravlin.dll -print -quit 2>/dev/null || true)
  [ -z "$dll" ] || windows=$(dirname "$dll")
fi
if [ -n "$windows" ]; then
  version=$(dpkg-deb -f build/packages/libdravlin1_*.deb Version)
  windows=$(cd "$windows" && pwd)
  (cd "$(dirname "$windows")" && zip -qr "$root/build/packages/dravlin-windows_$version.zip" \
    "$(basename "$windows")")
fi

ls -l build/packages/*.deb build/packages/*.zip 2>/dev/null || true
