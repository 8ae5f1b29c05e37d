#!/usr/bin/env bash
# Installs the Debian packages the build, the game and its tests need, and the browser tests' npm packages
# (pinned by tests/web/package-lock.json); does nothing when all are there.
set -euo pipefail
packages=(
  build-essential cmake make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libgif-dev libwebp-dev libsdl2-dev librsvg2-dev librsvg2-bin libcairo2-dev
  unifont
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils libx11-dev
  dpkg-dev scdoc man-db groff-base lintian desktop-file-utils appstream
  emscripten node-acorn chromium
)
# Node.js and npm from Debian, unless the machine has its own already.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core drives Debian's chromium (it downloads no browser); pngjs reads the pictures.
web_tests="$(dirname "$0")/../tests/web"
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "deps: npm ci in tests/web"
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
