#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program on the simulated
# instruments. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# The program in the build tree is a portable copy: the pointer file beside
# it names a user folder inside the build tree, so a trial run leaves the
# per-user data folder (~/.local/share/zmeter) to the installed program.
program=build/src/app
if [ -d "$program" ] && [ ! -e "$program/install.log" ] && [ ! -e "$program/Parameters.ini" ]; then
  mkdir -p build/user-folder
  printf '[install]\nUserFolder=%s\n' "$PWD/build/user-folder" > "$program/install.log"
fi
if [ -x build/src/app/zmeter ]; then
  exec build/src/app/zmeter --simulate "$@"
else
  exec build/src/cli/zmeter-cli probe --simulate "$@"
fi
