#!/usr/bin/env bash
# Installs the Debian packages the build, the game and its tests need; does nothing when all are there.
set -euo pipefail
packages=(
  build-essential cmake make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libgif-dev libsdl2-dev librsvg2-dev librsvg2-bin libcairo2-dev
  unifont
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils libx11-dev
  dpkg-dev scdoc man-db groff-base lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "deps: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
