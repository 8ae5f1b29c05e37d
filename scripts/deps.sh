#!/usr/bin/env bash
# Installs the Debian packages (and, for the browser tests, the npm packages pinned by
# tests/shared/package-lock.json) that one kind of work needs; does nothing when all are there.
#   deps.sh SET...          SET: play, web, package, test, fuzz
#   deps.sh --list SET...   prints the Debian packages of those sets, one a line, and installs nothing
#   play     building the game, its data set and its catalogues (gettext), and playing it in a window
#            (`make play`, `make build`)
#   web      the browser page: Debian's emscripten, Node.js, and rsvg-convert for its icons (`make web`,
#            `make serve`)
#   package  the Debian package: the icons, the manual page, dpkg's tools and lintian (`make package`)
#   test     the whole suite (`make test`): all of the above, the test and benchmark libraries, Xvfb and the
#            X tools that drive the window, weston (the window on Wayland), the desktop files' validators, the
#            browsers the page is tried in (chromium, firefox-esr, WebKitGTK's webkit2gtk-driver) and their npm
#            drivers (playwright-core, puppeteer-core; neither downloads a browser), ffmpeg for the page's videos
#            and the animations as an outside player builds them up, and the animations' floors of `make bench`
#            (img2webp, gifsicle)
#   fuzz     clang and its libFuzzer (`make fuzz`)
set -euo pipefail
list=
[ "${1:-}" != --list ] || { list=1; shift; }
[ $# -gt 0 ] || set -- play

play=(build-essential cmake ninja-build pkg-config
      libpng-dev libgif-dev libwebp-dev libsdl2-dev libx11-dev librsvg2-dev libcairo2-dev unifont gettext)
web=(emscripten librsvg2-bin)
package=(dpkg-dev librsvg2-bin scdoc lintian)
test=(git libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool x11-utils openbox weston
      man-db groff-base desktop-file-utils appstream
      node-acorn chromium firefox-esr webkit2gtk-driver ffmpeg webp gifsicle)
fuzz=(clang libclang-rt-14-dev)

packages=()
npm_ci=
need_node=
for set in "$@"; do
  case $set in
    play) packages+=("${play[@]}") ;;
    web) packages+=("${play[@]}" "${web[@]}") need_node=1 ;;
    package) packages+=("${play[@]}" "${package[@]}") ;;
    test) packages+=("${play[@]}" "${web[@]}" "${package[@]}" "${test[@]}") need_node=1 npm_ci=1 ;;
    fuzz) packages+=("${play[@]}" "${fuzz[@]}") ;;
    *) echo "deps: no set '$set' (play, web, package, test, fuzz)" >&2; exit 64 ;;
  esac
done
# Node.js and npm from Debian, unless the machine has its own already.
if [ -n "$need_node" ]; then
  [ -z "$list" ] && command -v node >/dev/null || packages+=(nodejs)
  [ -z "$npm_ci" ] || { [ -z "$list" ] && command -v npm >/dev/null; } || packages+=(npm)
fi
if [ -n "$list" ]; then printf '%s\n' "${packages[@]}" | sort -u; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# One line a step; what apt and npm print goes to a log, kept and named when a step fails.
log=
trap '[ -z "$log" ] || rm -f "$log"' EXIT
step() {  # step WHAT COMMAND...: says WHAT, runs COMMAND into the log; on failure names the log and stops
  echo "deps: $1"
  [ -n "$log" ] || log=$(mktemp "${TMPDIR:-/tmp}/ri3plus-deps.XXXXXX")
  if ! "${@:2}" >>"$log" 2>&1; then
    echo "deps: that failed; what it printed is in $log" >&2
    trap - EXIT
    exit 1
  fi
}
if [ ${#missing[@]} -ne 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  step "updating the package lists" "${sudo[@]}" apt-get update -qq
  step "installing ${#missing[@]} packages for $*: ${missing[*]}" \
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages are pinned to what runs on the oldest Node.js the tests support (Debian 12's): a machine with an
# older one is told so here, not by a driver that refuses to start halfway through the suite.
if [ -n "$npm_ci" ]; then
  floor=$(sed -n 's/.*"node": *">= *\([0-9.]*\)".*/\1/p' "$(dirname "$0")/../tests/shared/package.json")
  node -e 'const [a, b] = [process.versions.node, process.argv[1]].map((v) => v.split(".").map(Number));
           process.exit((a[0] - b[0] || a[1] - b[1] || a[2] - b[2]) < 0 ? 1 : 0)' "$floor" 2>/dev/null ||
    { echo "deps: the browser tests need Node.js $floor or newer; this machine has $(node --version)" >&2; exit 1; }

  # playwright-core drives Debian's chromium, puppeteer-core its firefox-esr (neither downloads a browser); pngjs
  # reads the pictures.
  web_tests="$(dirname "$0")/../tests/shared"
  if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
     [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
    step "npm ci in tests/shared" npm --prefix "$web_tests" ci --no-audit --no-fund --loglevel=error
  fi
fi
