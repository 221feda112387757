#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the workbench.
set -euo pipefail

packages=(cmake ninja-build g++ binutils qt6-base-dev libxkbcommon-dev fonts-dejavu-core
          python3 # bench/run.sh's table
          libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev # clang and its libFuzzer/sanitizer runtimes, for the fuzz targets
          # the packages and their check
          dpkg-dev file fakeroot zip lintian desktop-file-utils man-db pkg-config procps
          ser2net # RFC 2217 in front of the emulator's terminal, for the network link's tests
          libboost1.81-dev nlohmann-json3-dev libsqlite3-dev # dravlin serve (Boost.Beast for HTTP)
          chromium) # the status page of dravlin serve, loaded headless in its test
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
