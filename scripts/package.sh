#!/usr/bin/env bash
# Builds the Debian package zmeter_VERSION_amd64.deb with CPack.
#   scripts/package.sh [BUILD_DIR]   (default build-pkg; an existing build
#   folder of the project, such as the test command's build/, is reused)
# The package lands in BUILD_DIR; its path is printed on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-pkg}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_BUILD_TESTS=OFF -DZM_BUILD_BENCH=OFF
fi
cmake --build "$dir"
rm -f "$dir"/zmeter_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/zmeter_*_amd64.deb
