#!/usr/bin/env bash
# A whole run in the real window under Xvfb, played with real X pointer events (xdotool) through the choices of
# tests/runs/everything_changed.txt, against the headless run of the same script: the same FACE.DAT and the same
# grade picture. Then the result animation takes a real click and the run goes on to its farewell, which stays
# in the window until a key (not a modifier alone; P closes it too).
# The window run records its input (--record): replayed headless, it gives the same FACE.DAT, grade and scenes.
# F9 on the first board and again on the second writes an animated GIF; the whole run is written as a WebP
# too, ending on the farewell. P pauses the first board and Pause lets it go on: the window says it is paused,
# program time stands still meanwhile, a click made in the pause never reaches the game, and the recording
# and the WebP leave the pause out. A second run, recorded and closed on the face shape board, leaves a recording
# the script reader takes.
#   real_pointer_run.sh RI3PLUS DATA_DIR SCRIPT XCLOSE ANIMATION_INFO WINDOW_PIXELS
# Runs on the display it is given (ctest starts it under scripts/with-xvfb.sh, a private Xvfb).
# Exit 0: passed; 1: failed; 77: skipped (no display).
set -u
ri3plus=$(realpath "$1") data=$(realpath "$2") script=$(realpath "$3") xclose=$(realpath "$4") animation_info=$(realpath "$5")
pixels=$(realpath "$6")

skip() { echo "SKIP: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in xdotool; do command -v $tool >/dev/null || skip "$tool is not installed (make deps installs it)"; done

work=$(mktemp -d)
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The same choices headless, for what the window run must give.
trace=$work/window/err.txt
source "$(dirname "$0")/game_run.sh"
headless_first "$script" --scene-shots --shots .

# Real pointer events move the pointer: never on a desktop someone may be using.
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

# A home of its own, whose desktop keeps pictures in ~/Bilder: F9's animation goes to ~/Bilder/RI3+.
mkdir -p "$work/home/.config"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$work/home/.config/user-dirs.dirs"
(cd "$work/window" && HOME=$work/home exec env -u XDG_CONFIG_HOME "$ri3plus" --scale 2 --trace --data data \
  --record rec.txt --animation run.webp >out.txt 2>err.txt) &
game=$!
window=$(game_window)
[ -n "$window" ] || { echo "FAIL: the game shows no window: $(tail -3 "$trace")"; exit 1; }

# Each click of the script, at twice its coordinates; after an OK the next board must have begun.
await 'begin FaceShapeBoard' 60 || { echo "FAIL: the game did not reach the face shape board"; exit 1; }
sleep 2.5  # the board fades in before it looks at the mouse
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key F9  # an animation from here to the second board

# The pause. The click made in it is the script's first: were it taken, the face would be widened once more
# than in the headless run.
white_band() { "$pixels" count "$1" 0 920 1280 960 ffffff; }  # the window's lowest line, at scale 2
"$pixels" grab "$window" "$work/unpaused.png"
xdotool key p
if await 'pause on' 5; then
  sleep 0.3
  "$pixels" grab "$window" "$work/paused.png"
  [ "$(white_band "$work/paused.png")" -gt $(($(white_band "$work/unpaused.png") + 100)) ] &&
    echo "ok: the window says it is paused" || fail "no line in the window while paused"
  read -r _ x y < <(grep -m1 '^click' "$script")
  real_click $((2 * x)) $((2 * y))
  sleep 2
  xdotool key Pause
  await 'pause off' 5 || fail "Pause did not end the pause"
  on=$(grep -m1 ' pause on$' "$trace" | cut -d' ' -f1) off=$(grep -m1 ' pause off$' "$trace" | cut -d' ' -f1)
  [ -n "$on" ] && [ "$on" = "$off" ] && echo "ok: program time stood still in the pause ($on)" ||
    fail "the pause began at '$on' and ended at '$off' of program time"
  sleep 0.3
  "$pixels" grab "$window" "$work/going-on.png"
  [ "$(white_band "$work/going-on.png")" -le $(($(white_band "$work/unpaused.png") + 10)) ] &&
    echo "ok: the line is gone once the game goes on" || fail "the pause's line stays after the pause"
else
  fail "P did not pause the game"
fi
while read -r command x y _; do
  [ "$command" = click ] || continue
  real_click $((2 * x)) $((2 * y))
  was=$board
  after_click "$x" "$y" || break
  [ $was -eq 1 ] && [ $board -eq 2 ] && xdotool key F9
  sleep 0.25
done <"$script"

await 'open ANI3.SPR' 20 || fail "the result scene did not reach its animation"
as_headless "the window run"
sleep 0.5
real_click 640 480
await 'begin Farewell' 40 || fail "a real click did not end the result animation"
# The farewell stays in the window: a modifier key alone does not end it, any other key does.
await 'end Farewell' 10 || fail "the farewell did not end"
sleep 1
kill -0 "$game" 2>/dev/null && echo "ok: the farewell stays in the window" || fail "the window closed after the farewell"
# The hint under it, on the window's lowest band (the text screen's last rows are empty there).
"$pixels" grab "$window" "$work/farewell.png"
[ "$("$pixels" count "$work/farewell.png" 0 920 1280 960 ffffff)" -gt 100 ] &&
  echo "ok: the farewell's hint under it" || fail "no hint under the farewell"
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key shift
sleep 0.5
kill -0 "$game" 2>/dev/null && echo "ok: Shift alone leaves the farewell" || fail "Shift alone ended the farewell"
xdotool key p  # any key but a modifier; P too, which pauses nothing here
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game" 2>/dev/null && fail "a key did not end the farewell within 5 s"
wait "$game"
code=$?
game=
[ $code -eq 0 ] && echo "ok: the run ended with exit status 0" || fail "exit status $code"
grep -q 'Thank you for using' "$work/window/out.txt" && echo "ok: the farewell on stdout" || fail "no farewell on stdout"

# The F9 animation: its path on stdout, in the pictures folder's RI3+, a GIF that decodes.
animation=$(grep -o '/.*/ri3plus-[0-9]\{8\}-[0-9]\{6\}\(-[0-9]*\)\?\.gif$' "$work/window/out.txt" | head -1)
if [ -n "$animation" ] && [ "$(dirname "$animation")" = "$work/home/Bilder/RI3+" ] && info=$("$animation_info" "$animation"); then
  set -- $info
  [ "$2" -ge 2 ] && [ "$4" -ge 350 ] && echo "ok: F9 wrote an animation ($info)" || fail "the F9 animation is too short: $info"
  [ "$8" -ge 2 ] && [ "${10}" -ge 300 ] && echo "ok: no F9 frame under two hundredths, the last held" ||
    fail "the F9 animation's delays: $info"
else
  fail "F9 wrote no animation that decodes (stdout: $(head -3 "$work/window/out.txt"))"
fi

# The whole run as a WebP: every frame shown for two hundredths at least, the farewell last, held 3 s, and as
# long as the run from its first picture (which comes when the window opens).
farewell=$(ls "$work/headless/"*-Farewell.png 2>/dev/null | head -1)
if info=$("$animation_info" "$work/window/run.webp" "$farewell" 2>&1); then
  set -- $info
  run_cs=$(grep -o '^t=[0-9]*\.[0-9]\{2\}[0-9]* exit' "$trace" | sed 's/^t=\([0-9]*\)\.\([0-9]\{2\}\).*/\1\2/')
  run_cs=$((10#$run_cs))
  [ "$8" -ge 2 ] && [ "${10}" -ge 300 ] && [ $(($4 - 300)) -le "$run_cs" ] && [ $(($4 - 300)) -ge $((run_cs - 300)) ] &&
    echo "ok: the WebP of the window run ends on the farewell ($info, the run ${run_cs} cs)" ||
    fail "the WebP of the window run: $info, the run ${run_cs} cs"
else
  fail "the WebP of the window run: $info"
fi

# The recording of the window run, replayed headless.
rec=$work/window/rec.txt
head -1 "$rec" | grep -q '^# ri3plus .* recording, started at [0-9:.]*$' && echo "ok: the recording names its start" ||
  fail "the recording's first line: $(head -1 "$rec")"
replays_as_run "$rec"

# A recorded run ended by closing the window on the face shape board.
mkdir -p "$work/closed"
cp -r "$data" "$work/closed/data"
trace=$work/closed/err.txt
(cd "$work/closed" && exec "$ri3plus" --trace --data data --record rec.txt >out.txt 2>err.txt) &
game=$!
window=$(game_window)
if [ -n "$window" ] && await 'begin FaceShapeBoard' 60; then
  sleep 2.5
  real_click 365 205
  sleep 0.3
  "$xclose" "$window"
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
  wait "$game"
  code=$?
  game=
  [ $code -eq 0 ] && echo "ok: closing the window ended the recorded run normally" || fail "closing: exit status $code"
  rec=$work/closed/rec.txt
  head -1 "$rec" | grep -q '^# ri3plus .* recording, started at ' && grep -qE '^[0-9]+ [0-9]+ [0-9]+ 1$' "$rec" &&
    tail -1 "$rec" | grep -q '^# the run ended ' && echo "ok: the cut recording has its start, the click and its end" ||
    fail "the cut recording: $(cat "$rec" 2>/dev/null | head -5)"
  (cd "$work/closed" && "$ri3plus" --headless --data data --input "$rec" >/dev/null 2>replay.txt)
  code=$?
  # The script reader takes it whole; the game then waits for more than it holds.
  [ $code -eq 3 ] && echo "ok: the cut recording replays up to its end" ||
    fail "replaying the cut recording: exit status $code: $(cat "$work/closed/replay.txt")"
else
  fail "the second run showed no face shape board"
fi

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
