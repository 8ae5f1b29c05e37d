#!/usr/bin/env bash
# How long `make play` takes from a fresh clone to the window's first frame: the clone, an empty build folder,
# the packages already installed (a fresh machine adds their download), under a private Xvfb, with the npm
# registry out of reach. Prints the seconds and the lines `make play` printed before the window opened.
#   bench/make_play_from_clone.sh [JOBS]     (default: every core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/ri3plus"

# Under the private display: make play with the trace on; at the first frame the game is closed (its own
# process, found from its window).
cat >"$work/run.sh" <<'EOF'
set -u
cd "$1"
start=$(date +%s.%N)
make play JOBS="$2" PLAY_ARGS=--trace 2>&1 | while IFS= read -r line; do
  case $line in
    *"shown first-frame"*)
      end=$(date +%s.%N)
      echo "first frame after $(echo "$end - $start" | bc) s" >"$3"
      pid=$(xdotool search --name 'MIRAVELLO' getwindowpid 2>/dev/null | head -1)
      [ -n "$pid" ] && kill "$pid"
      ;;
    t=*) ;;
    *) echo "$line" >>"$4" ;;
  esac
done
EOF
npm_config_registry=http://127.0.0.1:9/ bash "$root/scripts/with-xvfb.sh" \
  bash "$work/run.sh" "$work/ri3plus" "$jobs" "$work/result" "$work/printed"
cat "$work/result" 2>/dev/null || { echo "no first frame; make play printed:"; cat "$work/printed"; exit 1; }
echo "make play printed $(wc -l <"$work/printed") lines before and after the window (Ninja's progress is one"
echo "line in a terminal; here, not in one, each step is a line of its own):"
grep -v '^\[' "$work/printed" || true
