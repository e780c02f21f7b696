#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Only what is missing is installed, so a second run is quick.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libimgui-dev libbullet-dev libopenal-dev libvorbis-dev
  nlohmann-json3-dev libsqlite3-dev fonts-dejavu-core libtinygltf-dev libstb-dev
  xvfb xauth imagemagick
  clang libclang-rt-14-dev
  dpkg-dev file groff-base bsdextrautils lintian appstream desktop-file-utils
  libfontconfig-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
