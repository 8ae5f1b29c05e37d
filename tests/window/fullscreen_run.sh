#!/usr/bin/env bash
# F11 and Alt+Enter with no window manager and with one (openbox, when installed): the window covers the
# display, the picture in it at the largest whole scale, centred, pixel for pixel the screenshot's, a click
# landing where it is on the picture; a second press gives the window back where it was, as large as it was.
# The game started with --fullscreen covers the display too, and F11 gives it its window.
#   fullscreen_run.sh WINDOW_PROBE WINDOW_PIXELS RI3PLUS
# Exit 0: passed; 1: failed; 77: skipped (no private display).
set -u
probe=$(realpath "$1") pixels=$(realpath "$2") ri3plus=$(realpath "$3")

source "$(dirname "$0")/checks.sh"
for tool in xdotool xwininfo; do
  command -v $tool >/dev/null || skip "$tool is not installed (make deps installs it)"
done
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

geometry() {  # where the window is on the display and its size: X,Y WxH
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}
await_geometry() {  # await_geometry WINDOW WANT: until the window has it (5 s at most); prints what it has
  local now
  for _ in $(seq 100); do now=$(geometry "$1"); [ "$now" = "$2" ] && break; sleep 0.05; done
  sleep 0.3  # the picture drawn at that size
  geometry "$1"
}
settle() {  # settle WINDOW: until two looks a moment apart see the same (the arrow has come to rest)
  "$pixels" grab "$1" "$work/settle-a.png"
  for _ in $(seq 30); do
    sleep 0.2
    "$pixels" grab "$1" "$work/settle-b.png"
    [ "$("$pixels" diff "$work/settle-a.png" "$work/settle-b.png" 1)" = none ] && return 0
    mv "$work/settle-b.png" "$work/settle-a.png"
  done
  fail "the window does not come to rest"
}
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

run() {  # run LABEL: the probe at scale 1, F11 and Alt+Enter, each both ways
  local label=$1 dir=$work/$1
  mkdir -p "$dir"
  (cd "$dir" && exec "$probe" clicks --scale 1 >out.txt 2>err.txt) &
  local p=$! w=
  pids+=($p)
  await "$dir/out.txt" '^ready' || { fail "$label: the probe did not start"; return; }
  for _ in $(seq 200); do
    w=$(xdotool search --onlyvisible --pid $p --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] || { fail "$label: no window"; return; }
  sleep 0.5
  local before
  before=$(geometry "$w")
  xdotool mousemove --window "$w" 100 100
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  settle "$w"
  xdotool key F12
  await "$dir/out.txt" '\.png$' || { fail "$label: F12 printed no path"; return; }
  local shot
  shot=$(grep '\.png$' "$dir/out.txt" | head -1)
  sleep 4.5  # the screenshot's notice has passed

  # The largest whole scale of the display, the picture centred on it.
  local scale=$((screen_w / 640 < screen_h / 480 ? screen_w / 640 : screen_h / 480))
  local left=$(((screen_w - 640 * scale) / 2)) top=$(((screen_h - 480 * scale) / 2))
  for key in F11 alt+Return; do
    xdotool key $key
    check "$label, $key: the window covers the display" "0,0 ${screen_w}x$screen_h" \
      "$(await_geometry "$w" "0,0 ${screen_w}x$screen_h")"
    xdotool mousemove $((left + 100 * scale)) $((top + 100 * scale))
    settle "$w"
    "$pixels" grab "$w" "$dir/full.png"
    check "$label, $key: the picture at ${scale}x, centred, as the screenshot" none \
      "$("$pixels" diff "$dir/full.png" "$shot" $scale $left $top)"
    local lines
    lines=$(wc -l <"$dir/out.txt")
    xdotool mousemove $((left + 300 * scale)) $((top + 200 * scale)) click 1
    for _ in $(seq 100); do [ "$(wc -l <"$dir/out.txt")" -ge $((lines + 2)) ] && break; sleep 0.05; done
    check "$label, $key: a click lands on the picture where it is" "mouse 1 300 200" \
      "$(sed -n "$((lines + 1))p" "$dir/out.txt")"
    xdotool key $key
    check "$label, $key again: the window back as it was" "$before" "$(await_geometry "$w" "$before")"
    xdotool mousemove --window "$w" 100 100
    settle "$w"
    "$pixels" grab "$w" "$dir/back.png"
    check "$label, $key again: the picture at 1x again" none "$("$pixels" diff "$dir/back.png" "$shot" 1)"
  done
  kill $p
  wait $p 2>/dev/null

  # --fullscreen: the game (on its start-up stop) covers the display at once; F11 gives it a window.
  mkdir -p "$dir/empty"
  (cd "$dir/empty" && exec "$ri3plus" --fullscreen --scale 1 --data . >out.txt 2>err.txt) &
  p=$!
  pids+=($p)
  w=
  for _ in $(seq 200); do
    w=$(xdotool search --onlyvisible --pid $p --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] || { fail "$label, --fullscreen: no window"; return; }
  check "$label, --fullscreen: the window covers the display" "0,0 ${screen_w}x$screen_h" \
    "$(await_geometry "$w" "0,0 ${screen_w}x$screen_h")"
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key F11
  local size
  for _ in $(seq 100); do size=$(geometry "$w" | cut -d' ' -f2); [ "$size" = 640x480 ] && break; sleep 0.05; done
  check "$label, --fullscreen, F11: a window of its scale" 640x480 "$size"
  kill $p
  wait $p 2>/dev/null
}

run "no window manager"
if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
  run "openbox"
else
  echo "NOTE: openbox is not installed (make deps installs it): only the display without a window manager"
fi

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
