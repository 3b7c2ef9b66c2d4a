#!/usr/bin/env bash
# Copies the pictures the user guide and the README show from the build's
# screenshot folder (written by the screenshot tests) into docs/images/.
# Fails, naming them, when a picture they reference was not produced.
#   usage: scripts/guide-pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
shots="${1:-build}/screenshots"

# Every images/NAME.png that docs/user-guide.md or README.md links to.
mapfile -t names < <(grep -ohE 'images/[A-Za-z0-9._-]+\.png' docs/user-guide.md README.md | sed 's|^images/||' | sort -u)
if [ "${#names[@]}" -eq 0 ]; then
  echo "guide-pictures: docs/user-guide.md and README.md reference no pictures" >&2
  exit 1
fi

mkdir -p docs/images
missing=()
for name in "${names[@]}"; do
  if [ -s "$shots/$name" ]; then
    cp "$shots/$name" "docs/images/$name"
  else
    missing+=("$name")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "guide-pictures: not produced in $shots: ${missing[*]}" >&2
  exit 1
fi
echo "guide-pictures: ${#names[@]} pictures copied into docs/images"
