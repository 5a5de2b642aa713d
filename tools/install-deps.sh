#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, skipping
# those already present. Non-interactive; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache ninja-build lld
  libsdl2-dev libx11-dev libxss-dev libxcb1-dev liblua5.2-dev libluabind-dev libboost-dev libtinyxml-dev
  libutfcpp-dev zlib1g-dev libpng-dev libjpeg-dev libogg-dev libvorbis-dev
  libtheora-dev libopenmpt-dev libmpg123-dev libfreetype-dev libfontconfig-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libsdl2-ttf-dev
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
