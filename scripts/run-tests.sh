#!/usr/bin/env bash
# Installs the dependencies, builds everything in build/ and runs every test;
# copies the pictures the screenshot tests wrote into docs/images/; then
# makes the Debian package from the same build/ tree and checks it and the
# installed tree; then builds the core again under ThreadSanitizer and under
# AddressSanitizer with UndefinedBehaviorSanitizer and runs its tests there too.
# Each stage prints its duration; builds go through ccache when installed, so
# a second run on the same machine compiles only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
# PostgreSQL is installed below, so the results-server tests must run here:
# a missing server fails them instead of skipping them.
export ZM_REQUIRE_POSTGRESQL=1

timed() {  # stage name, command...
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s (total $((SECONDS - started)) s)"
}

run_suite() {  # build-dir, extra cmake arguments...
  local dir=$1
  shift
  timed "configure $dir" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_WERROR=ON "$@"
  timed "build $dir" cmake --build "$dir"
  QT_QPA_PLATFORM=offscreen timed "test $dir" ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
}

timed "install dependencies" ./scripts/install-deps.sh
command -v ccache >/dev/null && ccache --zero-stats >/dev/null

run_suite build
# The screenshot tests wrote the user guide's pictures; bring them into docs/.
timed "guide pictures" ./scripts/guide-pictures.sh build
timed "package" ./scripts/check-package.sh build
run_suite build-tsan -DZM_SANITIZE=thread -DZM_BUILD_APP=OFF -DZM_BUILD_BENCH=OFF
# Leaks inside libraries outside this project (fontconfig's caches) are
# suppressed; the file says which. The list of suppressions used stays off
# stderr: the tools under test own their stderr.
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
  run_suite build-asan -DZM_SANITIZE=address,undefined -DZM_BUILD_APP=OFF -DZM_BUILD_BENCH=OFF
if command -v ccache >/dev/null; then
  echo "== compiler cache of this run:"
  ccache --show-stats | grep -E 'Hits|Misses|Cache size' || true
fi
echo "== all stages: $((SECONDS - started)) s"
