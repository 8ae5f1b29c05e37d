#!/usr/bin/env bash
# Runs a command under a private Xvfb when one can start, with DISPLAY set to it and RI3_PRIVATE_DISPLAY=1
# (the window tests and benchmarks need a display, and real pointer events must never reach a desktop someone
# is using). Without one the command runs all the same, and says so or skips itself.
#   with-xvfb.sh COMMAND [ARGS...]
# The screen is 1920x1200 unless RI3_XVFB_SCREEN says another (WIDTHxHEIGHT).
set -u
xvfb=""
if command -v Xvfb >/dev/null; then
  fd=$(mktemp)
  log=$(mktemp)
  # Xvfb picks a free display number itself and tells it on the descriptor given. -noreset: by default the
  # server resets whenever its last client leaves, and a program connecting just then is refused (a test's
  # xdotool coming and going while the game opens its window).
  Xvfb -displayfd 3 -screen 0 "${RI3_XVFB_SCREEN:-1920x1200}x24" -nolisten tcp -noreset 3>"$fd" 2>"$log" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$fd" ] && break; kill -0 $xvfb 2>/dev/null || break; sleep 0.05; done
  if [ -s "$fd" ]; then
    export DISPLAY=":$(head -1 "$fd")" SDL_VIDEODRIVER=x11 RI3_PRIVATE_DISPLAY=1
    unset WAYLAND_DISPLAY
  else
    kill $xvfb 2>/dev/null
    xvfb=""
    echo "with-xvfb: Xvfb cannot start here: $(tail -3 "$log")"
  fi
  rm -f "$fd" "$log"
else
  echo "with-xvfb: no Xvfb here (make deps installs it); running without a private display"
fi
"$@"
status=$?
[ -n "$xvfb" ] && kill $xvfb
exit $status
