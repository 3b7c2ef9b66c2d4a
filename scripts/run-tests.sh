#!/usr/bin/env bash
# Installs the dependencies, builds everything in build/ and runs every test;
# copies the pictures the screenshot tests wrote into docs/images/; then
# builds the Debian package from build/ and checks it and the installed
# tree; then builds the core again under ThreadSanitizer and under
# AddressSanitizer with UndefinedBehaviorSanitizer and runs its tests there too.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

run_suite() {  # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_WERROR=ON "$@"
  cmake --build "$dir"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j2
}

run_suite build
# The screenshot tests wrote the user guide's pictures; bring them into docs/.
./scripts/guide-pictures.sh build
./scripts/check-package.sh build
run_suite build-tsan -DZM_SANITIZE=thread -DZM_BUILD_APP=OFF -DZM_BUILD_BENCH=OFF
# Leaks inside libraries outside this project (fontconfig's caches) are
# suppressed; the file says which.
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp" \
  run_suite build-asan -DZM_SANITIZE=address,undefined -DZM_BUILD_APP=OFF -DZM_BUILD_BENCH=OFF
