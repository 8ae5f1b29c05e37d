#!/usr/bin/env bash
# A whole run in the real window under Xvfb without the mouse, through the choices of an input script, against
# the headless run of the same script: the same FACE.DAT and grade picture; its recording (--record) replayed
# headless gives them again.
#   keys: the keyboard alone (xdotool): the arrows held into the top left corner, then taps of the arrows (8
#         pixels) and Shift with the arrows (1 pixel) to each click's place, Enter for the click, Space for the
#         one that ends the result's animation, Enter again to close the farewell.
#   pad:  a gamepad alone: tests/window/pad_run.cpp plugs SDL's virtual pad in and plays it.
#   steered_run.sh keys|pad RI3PLUS_OR_PAD_RUN RI3PLUS DATA_DIR SCRIPT
# Runs on the display it is given (ctest starts it under scripts/with-xvfb.sh, a private Xvfb).
# Exit 0: passed; 1: failed; 77: skipped (no display).
set -u
mode=$1 player=$(realpath "$2") ri3plus=$(realpath "$3") data=$(realpath "$4") script=$(realpath "$5")

source "$(dirname "$0")/checks.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed (make deps installs it)"
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

trace=$work/window/err.txt
source "$(dirname "$0")/game_run.sh"  # its await reads the game's trace
headless_first "$script"

if [ "$mode" = pad ]; then
  (cd "$work/window" && exec "$player" data "$script" rec.txt >out.txt 2>err.txt) &
else
  (cd "$work/window" && exec "$player" --scale 1 --trace --data data --record rec.txt >out.txt 2>err.txt) &
fi
game=$!
pids+=("$game")
window=$(game_window)
[ -n "$window" ] || { echo "FAIL: the game shows no window: $(tail -3 "$trace")"; exit 1; }
# The keys, and a pad's events, go to the window that has the keyboard.
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null

x=-1 y=-1
keys_to() {  # keys_to X Y: taps of the arrows from where the arrow is (x, y) to (X, Y)
  local taps=() dx=$(($1 - x)) dy=$(($2 - y))
  local right=Right left=Left down=Down up=Up
  for axis in x y; do
    local d=$dx plus=$right minus=$left
    [ $axis = y ] && d=$dy plus=$down minus=$up
    local key=$plus
    [ $d -lt 0 ] && key=$minus d=$((-d))
    for _ in $(seq $((d / 8))); do taps+=("$key"); done
    for _ in $(seq $((d % 8))); do taps+=("shift+$key"); done
  done
  [ ${#taps[@]} -gt 0 ] && xdotool key --delay 15 "${taps[@]}"
  x=$1 y=$2
}

if [ "$mode" = keys ]; then
  await 'begin FaceShapeBoard' 60 || { echo "FAIL: the game did not reach the face shape board"; exit 1; }
  sleep 2.5  # the board fades in before it looks at the mouse
  # Held, the arrows glide the arrow faster and faster: into the corner, whatever the pointer was at.
  xdotool keydown Left Up
  sleep 1.6
  xdotool keyup Left Up
  x=0 y=0
  while read -r command cx cy _; do
    [ "$command" = click ] || continue
    keys_to "$cx" "$cy"
    xdotool key Return
    after_click "$cx" "$cy" || break
    sleep 0.25
  done <"$script"
  await 'open ANI3.SPR' 20 || fail "the result scene did not reach its animation"
  sleep 0.5
  xdotool key space
  await 'begin Farewell' 40 || fail "Space did not end the result's animation"
  await 'end Farewell' 10 || fail "the farewell did not end"
  sleep 1
  xdotool key Return  # closes the farewell
fi

for _ in $(seq 2400); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
wait "$game"
code=$?
[ "$mode" = pad ] && cat "$work/window/out.txt"
[ $code -eq 0 ] && echo "ok: the run ended with exit status 0" || fail "exit status $code: $(tail -3 "$trace")"
as_headless "the run by $mode"

# Its recording is the mouse's: replayed headless, the same run.
replays_as_run "$work/window/rec.txt"

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
