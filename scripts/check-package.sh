#!/usr/bin/env bash
# Checks the Debian package and the installed tree:
#   scripts/check-package.sh BUILD_DIR
# - lintian, pedantic, reports no error, no warning and no missing hardening;
# - the package extracts, its programs answer --version and the extracted
#   zmeter-cli runs a short simulated measurement;
# - `cmake --install` into a throwaway prefix gives the same programs, a valid
#   desktop entry and metainfo, and a udev rule that matches the instruments.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
deb=$(./scripts/package.sh "$dir" | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian $deb"
# Errors, warnings and any hardening tag fail; pedantic and informational
# notes are shown.
lintian --pedantic --tag-display-limit 0 "$deb" | tee "$work/lintian.txt"
if grep -Eq '^[EW]:|hardening-' "$work/lintian.txt"; then echo "lintian reported errors, warnings or missing hardening"; exit 1; fi

echo "== extracted package"
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/zmeter-cli" --version
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/zmeter" --version
HOME="$work/home" "$work/root/usr/bin/zmeter-cli" measure --simulate --time-scale 50 --time 2 --format json \
  >/dev/null 2>"$work/measure.txt" || { cat "$work/measure.txt"; exit 1; }
test -f "$work/root/usr/share/zmeter/vekltd.tec"

echo "== cmake --install"
cmake --install "$dir" --prefix "$work/prefix" >/dev/null
"$work/prefix/bin/zmeter-cli" --version
# First start of the installed program on the simulated instruments, as
# root here: the user folder is the per-user data folder, never the
# program's own folder (which root could write into), and it gets the
# settings and the sample TEC base.
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen timeout 5 "$work/prefix/bin/zmeter" --simulate \
  >/dev/null 2>&1 || [ $? -eq 124 ]
folder="$work/home/.local/share/zmeter"
if [ ! -f "$folder/Parameters.ini" ] || ! cmp -s "$folder/vekltd.tec" "$work/prefix/share/zmeter/vekltd.tec"; then
  echo "the first start did not fill the user folder $folder"; exit 1
fi
written=$(find "$work/prefix/bin" -mindepth 1 ! -name zmeter ! -name zmeter-cli)
if [ -n "$written" ]; then echo "the first start wrote into the program folder:"; echo "$written"; exit 1; fi
desktop-file-validate "$work/prefix/share/applications/zmeter.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/org.zmeter.zmeter.metainfo.xml"
rules="$work/prefix/lib/udev/rules.d/60-zmeter.rules"
for product in "D-Udivu Model: KT5310" "D-Udivu Model: KT5305" "THERMOSTAT KT8800"; do
  grep -F "ATTRS{product}==\"$product\"" "$rules" | grep -q 'ATTRS{idProduct}=="6001|' \
    || { echo "udev rule does not match $product"; exit 1; }
done
grep -q 'TAG+="uaccess"' "$rules"
# Syntax: every rule line is KEY[{attr}]OP"value" pairs separated by commas
# (Debian 12's udevadm has no verify command).
bad=$(grep -vE '^[[:space:]]*(#|$)' "$rules" \
  | grep -vE '^[A-Z_]+(\{[^}]+\})?(==|!=|=|\+=|-=|:=)"[^"]*"(, *[A-Z_]+(\{[^}]+\})?(==|!=|=|\+=|-=|:=)"[^"]*")*$' || true)
if [ -n "$bad" ]; then echo "udev rule lines that do not parse:"; echo "$bad"; exit 1; fi
echo "package checks passed"
