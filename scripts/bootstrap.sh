#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need; does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  liballegro4-dev
  libgtest-dev googletest libbenchmark-dev
  libfreetype-dev fonts-dejavu-core unifont
  freepats libasound2-plugins alsa-utils
  xvfb x11-utils x11-apps xdotool imagemagick
  python3
  desktop-file-utils man-db strace libpng-dev zlib1g-dev
  dpkg-dev debhelper lintian appstream libxml2-utils git
  clang clang-tidy cppcheck libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
