#!/usr/bin/env bash
# Runs a command under a private Xvfb when one can start (the window benchmarks need a display; without one
# they say so and are skipped).
#   with-xvfb.sh COMMAND [ARGS...]
set -u
xvfb=""
if command -v Xvfb >/dev/null; then
  fd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fd" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$fd" ] && break; kill -0 $xvfb 2>/dev/null || break; sleep 0.05; done
  if [ -s "$fd" ]; then
    export DISPLAY=":$(head -1 "$fd")" SDL_VIDEODRIVER=x11 RI3_PRIVATE_DISPLAY=1
    unset WAYLAND_DISPLAY
  else
    kill $xvfb 2>/dev/null
    xvfb=""
  fi
  rm -f "$fd"
fi
[ -z "$xvfb" ] && echo "with-xvfb: no Xvfb here; running without a private display"
"$@"
status=$?
[ -n "$xvfb" ] && kill $xvfb
exit $status
