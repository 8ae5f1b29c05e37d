#!/usr/bin/env bash
# A whole run in the real window under Xvfb, played with real X pointer events (xdotool) through the choices of
# tests/runs/everything_changed.txt, against the headless run of the same script: the same FACE.DAT and the same
# grade picture. Then the result animation takes a real click and the run goes on to its farewell.
#   real_pointer_run.sh RI3PLUS DATA_DIR SCRIPT
# Runs on the display it is given (ctest starts it under scripts/with-xvfb.sh, a private Xvfb).
# Exit 0: passed; 1: failed; 77: skipped (no display).
set -u
ri3plus=$(realpath "$1") data=$(realpath "$2") script=$(realpath "$3")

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
mkdir -p "$work/headless" "$work/window"
cp -r "$data" "$work/headless/data"
cp -r "$data" "$work/window/data"
(cd "$work/headless" && "$ri3plus" --headless --trace --data data --input "$script" >out.txt 2>err.txt) ||
  { echo "FAIL: the headless run of $script failed: $(tail -2 "$work/headless/err.txt")"; exit 1; }
want_grade=$(grep -o 'open LV[A-E]\.SPR' "$work/headless/err.txt")

# Real pointer events move the pointer: never on a desktop someone may be using.
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

trace=$work/window/err.txt
await() {  # await PATTERN SECONDS: until the window run's trace has a line matching PATTERN
  for _ in $(seq $(($2 * 20))); do grep -q -- "$1" "$trace" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

(cd "$work/window" && exec "$ri3plus" --scale 2 --trace --data data >out.txt 2>err.txt) &
game=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$game" --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "FAIL: the game shows no window: $(tail -3 "$trace")"; exit 1; }

# Each click of the script, at twice its coordinates; after an OK the next board must have begun.
await 'begin FaceShapeBoard' 60 || { echo "FAIL: the game did not reach the face shape board"; exit 1; }
sleep 2.5  # the board fades in before it looks at the mouse
board=1
while read -r command x y _; do
  [ "$command" = click ] || continue
  xdotool mousemove --window "$window" $((2 * x)) $((2 * y)) mousedown 1
  sleep 0.08
  xdotool mouseup 1
  if { [ $board -eq 1 ] && [ "$x $y" = "380 315" ]; } || { [ $board -gt 1 ] && [ "$x $y" = "430 287" ]; }; then
    board=$((board + 1))
    if [ $board -le 6 ]; then
      await "begin SelectionBoard$board" 10 || { echo "FAIL: OK did not open board $board"; exit 1; }
    else
      await 'begin Result' 10 || { echo "FAIL: OK on board 6 did not end the boards"; exit 1; }
      break
    fi
  fi
  sleep 0.25
done <"$script"

await 'open ANI3.SPR' 20 || fail "the result scene did not reach its animation"
got_grade=$(grep -o 'open LV[A-E]\.SPR' "$trace")
[ "$got_grade" = "$want_grade" ] && echo "ok: the grade picture as in the headless run ($got_grade)" ||
  fail "grade picture: the headless run opened '$want_grade', the window run '$got_grade'"
cmp -s "$work/window/data/FACE.DAT" "$work/headless/data/FACE.DAT" && echo "ok: FACE.DAT as in the headless run" ||
  fail "FACE.DAT differs from the headless run's"
sleep 0.5
xdotool mousemove --window "$window" 640 480 mousedown 1
sleep 0.08
xdotool mouseup 1
await 'begin Farewell' 40 || fail "a real click did not end the result animation"
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
wait "$game"
code=$?
game=
[ $code -eq 0 ] && echo "ok: the run ended with exit status 0" || fail "exit status $code"
grep -q 'Thank you for using' "$work/window/out.txt" && echo "ok: the farewell on stdout" || fail "no farewell on stdout"

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
