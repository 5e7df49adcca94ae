#!/usr/bin/env bash
# Installs every Debian package Vitrelle needs to build, test, run and package.
# Safe to run again: apt-get only installs what is missing.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins
  libgl-dev
  nlohmann-json3-dev
  libzip-dev zlib1g-dev
  libexpected-dev
  libgtest-dev libgmock-dev googletest
  lib3mf-dev libexpat1-dev
  libbenchmark-dev
  admesh
  prusa-slicer
  fonts-material-design-icons-iconfont
  fonts-comfortaa
  fonts-inter
  qt6-translations-l10n
  xvfb libxcb1-dev
  dpkg-dev desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
