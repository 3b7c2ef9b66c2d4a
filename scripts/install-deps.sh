#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian 12 packages.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake ninja-build pkg-config ccache mold
  qt6-base-dev qt6-charts-dev libgl-dev
  libftdi1-dev libsimpleini-dev libicu-dev libxlsxwriter-dev libsqlite3-dev libpq-dev
  postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation fonts-dejavu-core xvfb xauth
  dpkg-dev lintian desktop-file-utils appstream
  poppler-utils unzip
)
# Skip the package lists refresh when everything is already there.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # PostgreSQL is here for its programs only: the results-server tests start
  # a throw-away server of their own, so the package sets up no cluster and
  # starts no service.
  if ! dpkg-query -W -f='${Status}' postgresql 2>/dev/null | grep -q 'install ok installed'; then
    mkdir -p /etc/postgresql-common/createcluster.d
    echo "create_main_cluster = false" > /etc/postgresql-common/createcluster.d/zmeter-tests.conf
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
