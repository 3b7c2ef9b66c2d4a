#!/usr/bin/env bash
# Runs some cases of a gtest executable as an ordinary user:
#   run-as-ordinary-user.sh EXECUTABLE GTEST_FILTER
# Some cases check what a permission refuses (a read-only folder, an
# unreadable file); root ignores those permissions, so the cases skip
# themselves there. Run as root, this script drops to "nobody" with a copy of
# the executable in a folder that user can reach (the build tree may sit in
# root's home). Every selected case must run and pass: a skipped one fails.
set -euo pipefail
exe=$1
filter=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=$work/output.txt
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  cp "$exe" "$work/"
  chmod 755 "$work/$(basename "$exe")"
  mkdir -m 700 "$work/home"
  chown nobody:nogroup "$work/home"
  # tee runs as root and writes the output into the work folder; with
  # pipefail a failing case fails this script.
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$work/home" TMPDIR=/tmp XDG_RUNTIME_DIR= \
    "$work/$(basename "$exe")" --gtest_filter="$filter" 2>&1 | tee "$output"
else
  "$exe" --gtest_filter="$filter" 2>&1 | tee "$output"
fi
if grep -q '^\[  SKIPPED \]' "$output"; then echo "a case skipped itself: it did not run as an ordinary user"; exit 1; fi
grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' "$output" || { echo "no case matched $filter"; exit 1; }
