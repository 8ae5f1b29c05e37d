#!/usr/bin/env bash
# An input script that ends before the game, in the real window under Xvfb: its two clicks widen the face
# shape board's first row, and then the mouse is the player's. The window says so over the picture, and the
# player's real clicks (xdotool) play the rest of tests/runs/everything_changed.txt, to the FACE.DAT and the
# grade of the headless run of the whole script. The run's recording holds the script's part and the
# player's: replayed headless, it gives the same FACE.DAT, grade and scenes.
#   script_end_run.sh RI3PLUS DATA_DIR SCRIPT WINDOW_PIXELS
# Runs on the display it is given (ctest starts it under scripts/with-xvfb.sh, a private Xvfb).
# Exit 0: passed; 1: failed; 77: skipped (no display).
set -u
ri3plus=$(realpath "$1") data=$(realpath "$2") script=$(realpath "$3") pixels=$(realpath "$4")

source "$(dirname "$0")/checks.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed (make deps installs it)"
trace=$work/window/err.txt
source "$(dirname "$0")/game_run.sh"  # its await reads the game's trace
headless_first "$script"

# The script's first two clicks are the window run's script, a wait between them (a click due at once after
# another is taken by the first one's own reads of the pointer when the game is held up past its 50 ms, on a
# busy machine); the player makes the others.
grep -m2 '^click' "$script" | sed '1a wait 300' >"$work/window/start.txt"
[ "$(grep -c '^click' "$work/window/start.txt")" -eq 2 ] || { echo "FAIL: $script has not two clicks"; exit 1; }

[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

(cd "$work/window" && exec "$ri3plus" --scale 2 --trace --data data --input start.txt --record rec.txt \
  >out.txt 2>err.txt) &
game=$!
pids+=("$game")
window=$(game_window)
[ -n "$window" ] || { echo "FAIL: the game shows no window: $(tail -3 "$trace")"; exit 1; }

# The window's lowest band at scale 2: the notice's.
band() { "$pixels" count "$1" 0 920 1280 960 ffffff; }
if await "input the player's" 60; then
  order=$(grep -o "begin FaceShapeBoard\|input the player's" "$trace" | head -2 | tr '\n' '|')
  [ "$order" = "begin FaceShapeBoard|input the player's|" ] && echo "ok: the script ends on the face shape board" ||
    fail "the script did not end on the face shape board: $order"
  sleep 0.3
  "$pixels" grab "$window" "$work/notice.png"
  sleep 4.5  # the notice's time is over
  "$pixels" grab "$window" "$work/after.png"
  [ "$(band "$work/notice.png")" -gt $(($(band "$work/after.png") + 100)) ] &&
    echo "ok: the window says the mouse is the player's" || fail "no notice in the window when the script ended"
else
  fail "the script's end is not traced: $(tail -3 "$trace")"
fi
kill -0 "$game" 2>/dev/null && echo "ok: the run goes on after the script" ||
  { echo "FAIL: the run ended with its script"; exit 1; }

# The player's clicks: the rest of the script, at twice its coordinates.
clicks=0
while read -r command x y _; do
  [ "$command" = click ] || continue
  clicks=$((clicks + 1))
  [ $clicks -le 2 ] && continue  # the script's own
  real_click $((2 * x)) $((2 * y))
  after_click "$x" "$y" || break
  sleep 0.25
done <"$script"

await 'open ANI3.SPR' 20 || fail "the result scene did not reach its animation"
as_headless "the window run"  # the script's clicks and the player's
sleep 0.5
real_click 640 480
await 'end Farewell' 40 || fail "a real click did not end the result animation"
sleep 0.5
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key space
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game" 2>/dev/null && fail "a key did not end the farewell within 5 s"
wait "$game"
code=$?
[ $code -eq 0 ] && echo "ok: the run ended with exit status 0" || fail "exit status $code"

rec=$work/window/rec.txt
grep -qE '^[0-9]+ 365 205 1$' "$rec" && echo "ok: the recording has the script's last click" ||
  fail "the recording has not the script's click at 365 205"
replays_as_run "$rec"

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
