#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program on the simulated
# instruments. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ -x build/src/app/zmeter ]; then
  exec build/src/app/zmeter --simulate "$@"
else
  exec build/src/cli/zmeter-cli probe --simulate "$@"
fi
