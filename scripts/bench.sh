#!/usr/bin/env bash
# Runs every benchmark program in build/bench, under a private Xvfb when one can start (the window benchmarks
# need a display; without one they say so and are skipped).
set -u
dir=${1:-build/bench}
xvfb=""
if command -v Xvfb >/dev/null; then
  fd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fd" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.05; done
  if [ -s "$fd" ]; then export DISPLAY=":$(head -1 "$fd")"; export SDL_VIDEODRIVER=x11; else kill $xvfb; xvfb=""; fi
  rm -f "$fd"
fi
[ -z "$xvfb" ] && echo "bench: no Xvfb; the window benchmarks will be skipped"
status=0
for b in "$dir"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
[ -n "$xvfb" ] && kill $xvfb
exit $status
