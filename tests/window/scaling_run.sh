#!/usr/bin/env bash
# The picture in full screen and in a small window, pixel by pixel, on a screen of the size the test is given
# (scripts/with-xvfb.sh with RI3_XVFB_SCREEN): the probe's picture of lines one pixel wide (window_probe
# --lines), every line where it falls and nothing outside the picture; crisp, the picture is the screenshot's
# at a whole scale too. With --keys, S switches to Fit and back, the choice kept for the next run and
# --scaling over it; with --small, a window of 500x400 and a --scale larger than the screen; with --pointer,
# the system pointer put where the game's is when it first comes into the window.
#   scaling_run.sh WINDOW_PROBE WINDOW_PIXELS RI3PLUS "DRAWING X Y W H" [--keys "X Y W H"] [--small] [--pointer]
# DRAWING X Y W H: the full screen's picture, crisp or sharp, where it is.
# Exit 0: passed; 1: failed; 77: skipped (no private display).
set -u
probe=$(realpath "$1") pixels=$(realpath "$2") ri3plus=$(realpath "$3")
read -r drawing px py pw ph <<<"$4"
shift 4
keys= small= pointer=
while [ $# -gt 0 ]; do
  case $1 in --keys) keys=$2; shift ;; --small) small=1 ;; --pointer) pointer=1 ;; esac
  shift
done

source "$(dirname "$0")/checks.sh"
for tool in xdotool xwininfo; do
  command -v $tool >/dev/null || skip "$tool is not installed (make deps installs it)"
done
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"
# The choice S keeps goes to a configuration folder of the test's own.
export XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME"
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}
await_geometry() {
  for _ in $(seq 100); do [ "$(geometry "$1")" = "$2" ] && break; sleep 0.05; done
  sleep 0.4  # the picture drawn at that size
  geometry "$1"
}
window_of() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$1" --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1 | grep . && return
    sleep 0.05
  done
}
start_probe() {  # start_probe DIR ARGS...: the probe in DIR; sets p and w
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && exec "$probe" clicks "$@" >out.txt 2>err.txt) &
  p=$!
  pids+=($p)
  await "$dir/out.txt" '^ready' || fail "the probe did not start: $(cat "$dir/err.txt")"
  w=$(window_of $p)
  [ -n "$w" ] || fail "the probe shows no window"
  sleep 0.3
}
stop_probe() { kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; }
lines_check() {  # lines_check LABEL X Y W H: the window's picture of lines there, nothing lost
  "$pixels" grab "$w" "$work/grab.png"
  check "$1: every line there, nothing outside the picture" "lost 0 outside 0" \
    "$("$pixels" lines "$work/grab.png" "$2" "$3" "$4" "$5")"
}
full_screen() {  # full_screen LABEL: F11, the window covering the screen
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key F11
  check "$1: the window covers the screen" "0,0 ${screen_w}x$screen_h" \
    "$(await_geometry "$w" "0,0 ${screen_w}x$screen_h")"
}

# --- full screen, from a window at 1x ---
start_probe "$work/full" --lines --scale 1
timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key F12
await "$work/full/out.txt" '\.png$' || fail "F12 printed no path"
shot=$(grep '\.png$' "$work/full/out.txt" | head -1)
sleep 4.5  # the screenshot's notice has passed
full_screen "${screen_w}x$screen_h"
lines_check "${screen_w}x$screen_h, full screen, $drawing at $px,$py ${pw}x$ph" "$px" "$py" "$pw" "$ph"
if [ "$drawing" = crisp ]; then
  "$pixels" grab "$w" "$work/grab.png"
  check "${screen_w}x$screen_h, full screen: crisp, the screenshot at $((pw / 640))x" none \
    "$("$pixels" diff "$work/grab.png" "$shot" $((pw / 640)) "$px" "$py")"
fi

# --- S: Fit and back, kept for the next run; --scaling over what is kept ---
if [ -n "$keys" ]; then
  read -r fx fy fw fh <<<"$keys"
  xdotool key s
  sleep 4.5  # its notice has passed
  lines_check "S: Fit at $fx,$fy ${fw}x$fh" "$fx" "$fy" "$fw" "$fh"
  check "S: the choice kept" "scaling=fit" "$(cat "$XDG_CONFIG_HOME/ri3plus/window.conf" 2>&1)"
  xdotool key s
  sleep 4.5
  lines_check "S again: crisp at $px,$py ${pw}x$ph" "$px" "$py" "$pw" "$ph"
  check "S again: the choice kept" "scaling=crisp" "$(cat "$XDG_CONFIG_HOME/ri3plus/window.conf" 2>&1)"
  xdotool key s
  sleep 0.3
  stop_probe
  start_probe "$work/kept" --lines --scale 1
  full_screen "the next run"
  lines_check "the next run: Fit, as kept" "$fx" "$fy" "$fw" "$fh"
  stop_probe
  start_probe "$work/option" --lines --scale 1 --scaling crisp
  full_screen "--scaling crisp"
  lines_check "--scaling crisp over the Fit kept" "$px" "$py" "$pw" "$ph"
fi
stop_probe

# --- a window smaller than 640x480: smoothed, nothing lost ---
if [ -n "$small" ]; then
  rm -rf "$XDG_CONFIG_HOME"
  start_probe "$work/small" --lines --scale 1
  timeout 10 xdotool windowsize --sync "$w" 500 400
  sleep 0.5
  check "a small window" "500x400" "$(geometry "$w" | cut -d' ' -f2)"
  lines_check "500x400: smoothed at 0,12 500x375" 0 12 500 375
  stop_probe

  # --scale larger than the screen: the largest that fits, and the window says so until the notice passes.
  start_probe "$work/large" --lines --scale 9
  "$pixels" grab "$w" "$work/told.png"
  size=$(geometry "$w" | cut -d' ' -f2)
  fits=$(( (screen_h - 40) / 480 < screen_w / 640 ? (screen_h - 40) / 480 : screen_w / 640 ))
  check "--scale 9: a window that fits the screen" "$((640 * fits))x$((480 * fits))" "$size"
  grep -q "^ri3plus: --scale 9 is larger than the screen: the window is ${fits}x$" "$work/large/err.txt" &&
    echo "ok: --scale 9: a line says so" || fail "--scale 9: stderr: $(cat "$work/large/err.txt")"
  sleep 4.5
  "$pixels" grab "$w" "$work/later.png"
  check "--scale 9: the notice line over the picture, then gone" "$((460 * fits)) $((480 * fits - 1))" \
    "$("$pixels" diff "$work/told.png" "$work/later.png" 1)"
  stop_probe
fi

# --- the system pointer where the game's is, when it first comes into the window ---
if [ -n "$pointer" ]; then
  xdotool mousemove 2 2
  start_probe "$work/pointer" --scale 1
  read -r wx wy < <(geometry "$w" | tr ',x' '  ' | awk '{print $1, $2}')
  xdotool mousemove --window "$w" 20 30
  sleep 0.5
  check "the pointer comes in: put where the game's is" "x:$((wx + 320)) y:$((wy + 240))" \
    "$(xdotool getmouselocation | awk '{print $1, $2}')"
  xdotool mousemove_relative 10 5 click 1
  await "$work/pointer/out.txt" '^mouse 1' || fail "the click was not seen"
  check "a move from there lands where the arrow went" "mouse 1 330 245" \
    "$(grep -m1 '^mouse 1' "$work/pointer/out.txt")"
  stop_probe
fi

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
