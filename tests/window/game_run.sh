# What the scripts that play the game in the window share, sourced by each: the headless run of the script a
# window run must match, waiting for a line of the game's trace (the file `trace` names), finding the game's
# window (the game's pid in `game`), real clicks in it, and the window run against the headless one.

# headless_first SCRIPT [ARGS...]: SCRIPT played headless (ri3plus in `ri3plus`) in $work/headless, each of it
# and $work/window on a copy of the data set (`data`); the grade picture it opened in `want_grade`. A headless
# run that fails ends the test.
headless_first() {
  mkdir -p "$work/headless" "$work/window"
  for dir in headless window; do cp -r "$data" "$work/$dir/data"; done
  (cd "$work/headless" && "$ri3plus" --headless --trace --data data --input "$@" >out.txt 2>err.txt) ||
    { echo "FAIL: the headless run of $1 failed: $(tail -2 "$work/headless/err.txt")"; exit 1; }
  want_grade=$(grep -o 'open LV[A-E]\.SPR' "$work/headless/err.txt")
}

# real_click X Y: the left button pressed at the window's pixel (X, Y) (in `window`), held 80 ms, let go.
real_click() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.08
  xdotool mouseup 1
}

# as_headless WHO: the window run (`trace`, $work/window) opened the headless run's grade picture (got_grade has
# the one it opened) and wrote its FACE.DAT; WHO names the window run in a failure.
as_headless() {
  got_grade=$(grep -o 'open LV[A-E]\.SPR' "$trace")
  [ "$got_grade" = "$want_grade" ] && echo "ok: the grade picture as in the headless run ($got_grade)" ||
    fail "grade picture: the headless run opened '$want_grade', $1 '$got_grade'"
  cmp -s "$work/window/data/FACE.DAT" "$work/headless/data/FACE.DAT" && echo "ok: FACE.DAT as in the headless run" ||
    fail "FACE.DAT differs from the headless run's"
}
await() {  # await PATTERN SECONDS: until the game's trace has a line matching PATTERN
  # Looked for ten times a second: each look starts two programs, which the whole run's waiting adds up.
  for _ in $(seq $(($2 * 10))); do grep -q -- "$1" "$trace" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

game_window() {  # the game's window, once it shows (empty after 10 s)
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$game" --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1 | grep . && return
    sleep 0.05
  done
}

board=1
# after_click X Y: a click at (X, Y) was made; when it was a board's OK, waits for the next board (in `board`)
# or the result. Fails the test when neither comes; false once the boards are over.
after_click() {
  { [ $board -eq 1 ] && [ "$1 $2" = "380 315" ]; } || { [ $board -gt 1 ] && [ "$1 $2" = "430 287" ]; } || return 0
  board=$((board + 1))
  if [ $board -le 6 ]; then
    await "begin SelectionBoard$board" 10 || { echo "FAIL: OK did not open board $board"; exit 1; }
    return 0
  fi
  await 'begin Result' 10 || { echo "FAIL: OK on board 6 did not end the boards"; exit 1; }
  return 1
}

# replays_as_run RECORDING: the window run's recording replayed headless (ri3plus in `ri3plus`, the data set in
# `data`, in $work/replay) ends normally, with the window run's FACE.DAT ($work/window/data), grade picture
# (`got_grade`) and scenes (its trace).
replays_as_run() {
  mkdir -p "$work/replay"
  rm -rf "$work/replay/data"
  cp -r "$data" "$work/replay/data"
  (cd "$work/replay" && "$ri3plus" --headless --trace --data data --input "$1" >out.txt 2>err.txt)
  local code=$?
  [ $code -eq 0 ] && echo "ok: the replay ended normally" || fail "the replay ended with $code: $(tail -2 "$work/replay/err.txt")"
  cmp -s "$work/replay/data/FACE.DAT" "$work/window/data/FACE.DAT" && echo "ok: the replay wrote the window run's FACE.DAT" ||
    fail "the replay's FACE.DAT differs from the window run's"
  local grade
  grade=$(grep -o 'open LV[A-E]\.SPR' "$work/replay/err.txt")
  [ "$grade" = "$got_grade" ] && echo "ok: the replay's grade picture ($grade)" ||
    fail "grade picture: the window run opened '$got_grade', its replay '$grade'"
  scenes() { grep -o ' \(begin\|end\) [A-Za-z0-9]*$' "$1"; }
  [ "$(scenes "$work/replay/err.txt")" = "$(scenes "$trace")" ] && echo "ok: the replay went through the same scenes" ||
    fail "the replay's scenes differ from the window run's"
}
