#!/usr/bin/env bash
# The window host in a real X server, driven by real pointer and key events (xdotool).
#   window_host_test.sh WINDOW_PROBE XCLOSE RI3PLUS MAKE_FIXTURE_DATA SILENT_DISPLAY
# Runs on the display it is given (ctest starts it under scripts/with-xvfb.sh, a private Xvfb).
# Exit 0: passed; 1: failed; 77: skipped (no private display).
set -u
probe=$(realpath "$1") xclose=$(realpath "$2") ri3plus=$(realpath "$3") fixture=$(realpath "$4")
silent=$(realpath "$5")

source "$(dirname "$0")/checks.sh"
data=$work/data  # small data files of every name the game opens
"$fixture" "$data"

# Without a display the game says how to run it instead, and stops: at once, and without falling back on
# SDL's drawing in memory, unless the user chose that driver.
for driver in x11 ""; do
  start=$(date +%s%N)
  choice=(-u SDL_VIDEODRIVER)
  [ -n "$driver" ] && choice=(SDL_VIDEODRIVER=$driver)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "${choice[@]}" timeout 10 "$ri3plus" --data "$data" 2>&1)
  code=$?
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  check "no display, driver '${driver}': exit status" 1 "$code"
  case $out in *"no display"*--headless*) echo "ok: no display: the message says so and names --headless" ;;
    *) fail "no display: the message does not say so and name --headless: $out" ;; esac
  [ "$took" -lt 5000 ] && echo "ok: no display: stopped in $took ms" || fail "no display: took $took ms"
done
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 3 "$ri3plus" --data "$data" >/dev/null 2>&1
check "no display, offscreen chosen by the user: the game runs (until timeout ends it)" 124 "$?"

# A display server that takes the connection and never answers: the start gives up after a few seconds with
# one line, and a signal ends it sooner.
"$silent" >"$work/silent.txt" &
silent_pid=$!
pids+=($silent_pid)
for _ in $(seq 100); do [ -s "$work/silent.txt" ] && break; sleep 0.05; done
silent_display=$(head -1 "$work/silent.txt")
if [ -n "$silent_display" ]; then
  start=$(date +%s%N)
  out=$(DISPLAY=$silent_display timeout 60 "$ri3plus" --data "$data" 2>&1)
  code=$?
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  check "silent display server: exit status" 1 "$code"
  check "silent display server: the report" \
    "ri3plus: cannot open the display: $silent_display: the display server does not answer" "$out"
  [ "$took" -lt 30000 ] && echo "ok: silent display server: gave up in $took ms" || fail "silent display: took $took ms"
  for sig in TERM INT; do
    DISPLAY=$silent_display env --default-signal=$sig "$ri3plus" --data "$data" >/dev/null 2>&1 &
    p=$!
    sleep 1
    kill -$sig $p
    for _ in $(seq 60); do kill -0 $p 2>/dev/null || break; sleep 0.05; done
    if kill -0 $p 2>/dev/null; then
      fail "silent display server: SIG$sig did not end the start within 3 s"
      kill -9 $p
    fi
    wait $p
    code=$?
    check "silent display server: SIG$sig ends the start: exit status" $((128 + $(kill -l $sig))) $code
  done
else
  fail "the silent display server did not start"
fi
kill $silent_pid 2>/dev/null

for tool in xdotool xwininfo xprop; do
  command -v $tool >/dev/null || skip "$tool is not installed (make deps installs it)"
done

# Real pointer events move the pointer: never on a desktop someone may be using.
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

# Waits until FILE has COUNT lines (10 s at most).
lines() {
  for _ in $(seq 200); do [ "$(wc -l <"$1")" -ge "$2" ] && return 0; sleep 0.05; done
  return 1
}
window_of() {  # the window of process PID, once it shows (empty if the process ends first or after 10 s)
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$1" --name '^MIRAVELLO 3 plus$' 2>/dev/null | head -1 | grep . && return
    kill -0 "$1" 2>/dev/null || return
    sleep 0.05
  done
}
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Ends a probe or the game, returns its exit status (or 124 if it does not end within 10 s).
finish() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; return 124; fi
  wait "$1"
}

# --- pointer clicks, F12 and closing, on a program that polls the mouse like a board ---
mkdir "$work/run1"
(cd "$work/run1" && exec "$probe" clicks --scale 2 >out.txt 2>err.txt) &
p1=$!
pids+=($p1)
await "$work/run1/out.txt" '^ready' || fail "the probe did not start: $(cat "$work/run1/err.txt")"
w1=$(window_of $p1)
[ -n "$w1" ] || { fail "no window titled 'MIRAVELLO 3 plus'"; exit 1; }
echo "ok: a window titled 'MIRAVELLO 3 plus'"
check "window size at scale 2" 1280x960 "$(size_of "$w1")"
# The dock matches the window to the desktop entry by its class.
check "WM_CLASS is the desktop id" 'WM_CLASS(STRING) = "io.github.ri3plus.ri3plus", "io.github.ri3plus.ri3plus"' \
  "$(xprop -id "$w1" WM_CLASS)"
# The game's own icon, as the desktop entry has it: 64x64, the tile's corners clear, its middle opaque.
icon=$(xprop -id "$w1" -notype 32c _NET_WM_ICON | tr -d ' ' | cut -d= -f2 | tr ',' '\n')
check "_NET_WM_ICON: 64x64" "64 64 4098" "$(printf '%s\n' "$icon" | head -2 | paste -sd' ') $(printf '%s\n' "$icon" | grep -c .)"
pixel() { printf '%s\n' "$icon" | sed -n "$((3 + $2 * 64 + $1))p"; }
check "_NET_WM_ICON: the corner clear, the middle opaque" "0 255" \
  "$(( $(pixel 0 0) >> 24 & 255 )) $(( $(pixel 32 32) >> 24 & 255 ))"

# Every press and release reaches the program, at the 640x480 position under the pointer.
n=0
click() {  # click WX WY BUTTON(1 left 2 middle 3 right) EXPECTED-BITS EXPECTED-X EXPECTED-Y [quick]
  xdotool mousemove --window "$w1" "$1" "$2"
  if [ "${7:-}" = quick ]; then
    xdotool click "$3"  # press and release at once: must still be seen
  else
    xdotool mousedown "$3"
    sleep 0.1
    xdotool mouseup "$3"
  fi
  n=$((n + 2))
  lines "$work/run1/out.txt" $((n + 1))
  check "click at $1,$2 (button $3)" "mouse $4 $5 $6|mouse 0 $5 $6" \
    "$(sed -n "$((n))p;$((n + 1))p" "$work/run1/out.txt" | paste -sd'|')"
}
click 200 300 1 1 100 150
click 1279 959 3 2 639 479
click 641 3 2 4 320 1
click 20 40 1 1 10 20 quick

# A wider window: the picture stays at scale 2 in the middle, the bars map to the nearest edge.
timeout 10 xdotool windowsize --sync "$w1" 1600 960
check "resized window" 1600x960 "$(size_of "$w1")"
sleep 0.2
click 360 300 1 1 100 150
click 50 500 1 1 0 250

# F12 writes what is shown as a 640x480 PNG in the starting folder and prints its path when it is written.
timeout 10 xdotool windowfocus --sync "$w1" 2>/dev/null
xdotool key F12
if await "$work/run1/out.txt" "^$work/run1/ri3plus-.*\.png\$" 10; then
  shot=$(grep "^$work/run1/ri3plus-" "$work/run1/out.txt" | head -1)
  echo "ok: the path was printed"
  case $(basename "$shot") in ri3plus-[0-9][0-9][0-9][0-9][0-1][0-9][0-3][0-9]-[0-2][0-9][0-5][0-9][0-6][0-9].png)
      echo "ok: screenshot name $(basename "$shot")" ;;
    *) fail "screenshot name $(basename "$shot")" ;; esac
  check "screenshot is a 640x480 PNG" "89504e470d0a1a0a 00000280000001e0" \
    "$(od -An -tx1 -N8 "$shot" | tr -d ' \n') $(od -An -tx1 -j16 -N8 "$shot" | tr -d ' \n')"
else
  fail "F12 printed no ri3plus-*.png path of the starting folder"
fi

# Closing the window, as a window manager asks, ends the program with status 0.
"$xclose" "$w1"
finish $p1
check "closing the window: exit status" 0 "$?"

# --- Ctrl+Q ends the run too ---
mkdir "$work/run2"
(cd "$work/run2" && exec "$probe" idle --scale 1 >out.txt 2>err.txt) &
p2=$!
pids+=($p2)
w2=$(window_of $p2)
check "window size at scale 1" 640x480 "$(size_of "$w2")"
timeout 10 xdotool windowfocus --sync "$w2" 2>/dev/null
xdotool key ctrl+q
finish $p2
check "Ctrl+Q: exit status" 0 "$?"

# --- a click made while the program does not read the mouse (a fade, say) is gone, as with the driver ---
mkdir "$work/run5"
(cd "$work/run5" && exec "$probe" busy --scale 1 >out.txt 2>err.txt) &
p5=$!
pids+=($p5)
w5=$(window_of $p5)
if await "$work/run5/out.txt" '^busy'; then
  xdotool mousemove --window "$w5" 100 100 click 1
  await "$work/run5/out.txt" '^ready' || fail "the busy probe did not get ready"
  xdotool mousemove --window "$w5" 200 220 mousedown 1
  sleep 0.1
  xdotool mouseup 1
  lines "$work/run5/out.txt" 4
  check "only the click after the busy time arrives" "busy|ready|mouse 1 200 220|mouse 0 200 220" \
    "$(paste -sd'|' "$work/run5/out.txt")"
else
  fail "the busy probe did not start"
fi
"$xclose" "$w5"
finish $p5

# --- the game itself: a real click on the face shape board's OK, then closing the window ---
mkdir "$work/run3" "$work/run4"
cp -r "$data" "$work/run3/data"
cp -r "$data" "$work/run4/data"
echo "click 380 315" >"$work/run4/ok.txt"
(cd "$work/run4" && "$ri3plus" --headless --trace --data data --input ok.txt >out.txt 2>err.txt)
check "headless: OK on the face shape board, then waiting on board 2 for ever" 3 "$?"
(cd "$work/run3" && exec "$ri3plus" --scale 2 --trace --data data >out.txt 2>err.txt) &
p3=$!
pids+=($p3)
w3=$(window_of $p3)
[ -n "$w3" ] && check "game window size at scale 2" 1280x960 "$(size_of "$w3")" || fail "the game shows no window: $(tail -3 "$work/run3/err.txt")"
if await "$work/run3/err.txt" 'begin FaceShapeBoard' 60; then
  # The board fades in and dissolves its pictures before it looks at the mouse, and a click made before that
  # is gone: click until the board ends.
  for _ in $(seq 20); do
    sleep 1
    grep -q 'begin SelectionBoard2' "$work/run3/err.txt" && break
    xdotool mousemove --window "$w3" 760 630 mousedown 1
    sleep 0.1
    xdotool mouseup 1
  done
  if await "$work/run3/err.txt" 'begin SelectionBoard2' 5; then
    echo "ok: a real click at 760,630 pressed OK at 380,315"
    cmp -s "$work/run3/data/FACE.DAT" "$work/run4/data/FACE.DAT" && echo "ok: FACE.DAT as in the headless run" ||
      fail "FACE.DAT differs from the headless run's"
  else
    fail "the click on OK did not end the face shape board"
  fi
else
  fail "the game did not reach the face shape board"
fi
[ -n "$w3" ] && "$xclose" "$w3" 2>/dev/null
finish $p3
check "the game's window closed: exit status" 0 "$?"
grep -q ' exit 0$' "$work/run3/err.txt" && echo "ok: the game traced its exit" || fail "no 'exit 0' in the game's trace"

# --- the game's window destroyed from outside (xkill): the run ends as a closed window does ---
mkdir "$work/run5"
cp -r "$data" "$work/run5/data"
(cd "$work/run5" && exec "$ri3plus" --scale 1 --trace --data data >out.txt 2>err.txt) &
p6=$!
pids+=($p6)
w6=$(window_of $p6)
if [ -n "$w6" ] && await "$work/run5/err.txt" 'begin ' 30; then
  "$xclose" --kill "$w6"
  finish $p6
  check "the game's window killed from outside: exit status" 0 "$?"
  grep -q ' exit 0$' "$work/run5/err.txt" && echo "ok: killed window: the game traced its exit" ||
    fail "killed window: no 'exit 0' in the trace: $(tail -3 "$work/run5/err.txt")"
  grep -qi 'XIO\|fatal' "$work/run5/err.txt" && fail "killed window: Xlib's fatal error: $(grep -i 'XIO\|fatal' "$work/run5/err.txt")" ||
    echo "ok: killed window: no fatal error"
else
  fail "the game shows no window to kill"
fi

# --- a start-up stop stays in the window until a key, a click or closing it, then exit status 1 ---
mkdir "$work/stop"
stop_run() {  # stop_run HOW: starts the game on an empty data folder, ends its stop HOW, prints the exit status
  (cd "$work/stop" && exec "$ri3plus" --scale 1 --data . >out.txt 2>err.txt) &
  local p=$! w
  pids+=($p)
  w=$(window_of $p)
  [ -n "$w" ] || { fail "$1: the stop shows no window"; return; }
  sleep 1
  if kill -0 $p 2>/dev/null; then echo "ok: $1: the window stays with the message"
  else fail "$1: the window closed at once"; fi
  case $1 in
    key) timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key space ;;
    click) xdotool mousemove --window "$w" 300 200 click 1 ;;
    close) "$xclose" "$w" ;;
  esac
  finish $p
  check "$1 ends the stop: exit status" 1 "$?"
}
stop_run key
grep -q 'LOGO.SPR not found.' "$work/stop/out.txt" && echo "ok: the message goes to the terminal too" ||
  fail "the stop's message: $(cat "$work/stop/out.txt")"
stop_run click
stop_run close

# --- started with standard output or error closed: they are /dev/null, never the X connection ---
for closed in 1 2; do
  dir=$work/closed$closed
  mkdir "$dir"
  cp -r "$data" "$dir/data"
  # Its captures go to the pictures folder of a home of its own.
  if [ $closed = 1 ]; then
    (cd "$dir" && HOME=$dir exec "$ri3plus" --scale 1 --trace --data data 2>err.txt >&-) &
  else
    (cd "$dir" && HOME=$dir exec "$ri3plus" --scale 1 --trace --data data >out.txt 2>&-) &
  fi
  p=$!
  pids+=($p)
  w=$(window_of $p)
  if [ -z "$w" ]; then
    fail "descriptor $closed closed: no window"
    continue
  fi
  sleep 1  # trace lines, or their absence, reach the display server by now
  check "descriptor $closed closed: it is /dev/null" /dev/null "$(readlink /proc/$p/fd/$closed)"
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key F12
  for _ in $(seq 100); do find "$dir" -name 'ri3plus-*.png' | grep -q . && break; sleep 0.05; done
  find "$dir" -name 'ri3plus-*.png' | grep -q . && echo "ok: descriptor $closed closed: F12 writes its screenshot" ||
    fail "descriptor $closed closed: F12 wrote no screenshot"
  "$xclose" "$w"
  finish $p
  check "descriptor $closed closed: closing the window ends the run: exit status" 0 "$?"
done

# --- a signal ends the run as a closed window does: the recording and the GIF written, then 128 + N ---
for sig in HUP INT QUIT TERM USR1 ALRM; do
  dir=$work/signal-$sig
  mkdir "$dir"
  cp -r "$data" "$dir/data"
  (cd "$dir" && exec env --default-signal=$sig "$ri3plus" --scale 1 --trace --data data --record rec.txt \
    --gif run.gif >out.txt 2>err.txt) &
  p=$!
  pids+=($p)
  if [ -n "$(window_of $p)" ] && await "$dir/err.txt" 'begin ' 30; then
    sleep 0.5
    kill -$sig $p
    finish $p
    code=$?
    check "SIG$sig: exit status" $((128 + $(kill -l $sig))) $code
    tail -1 "$dir/rec.txt" 2>/dev/null | grep -q '^# the run ended ' && echo "ok: SIG$sig: the recording is written" ||
      fail "SIG$sig: no whole recording: $(tail -2 "$dir/rec.txt" 2>&1)"
    [ "$(head -c 6 "$dir/run.gif" 2>/dev/null)" = GIF89a ] && [ "$(tail -c 1 "$dir/run.gif" | od -An -tx1 | tr -d ' ')" = 3b ] &&
      echo "ok: SIG$sig: the GIF is written" || fail "SIG$sig: no whole GIF"
    grep -q "^ri3plus: stopped by SIG$sig\$" "$dir/err.txt" && echo "ok: SIG$sig: one line says so" ||
      fail "SIG$sig: the report: $(grep '^ri3plus' "$dir/err.txt")"
  else
    fail "SIG$sig: the game shows no window"
  fi
done

# --- F9 pressed fast, then F12 and F9 into a captures folder that cannot be looked into ---
# Four presses a few milliseconds apart make two animations under two names; with the folder closed (chmod 000)
# each capture is a report line and the run goes on, its recording written at the end.
dir=$work/captures
mkdir -p "$dir/home"
cp -r "$data" "$dir/data"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  # Root looks into any folder: the player here is nobody.
  chmod o+x "$work"
  chown -R 65534:65534 "$dir"
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$dir" && HOME=$dir/home exec "${as_player[@]}" "$ri3plus" --scale 1 --trace --data data --record rec.txt \
  >out.txt 2>err.txt) &
p=$!
pids+=($p)
w=$(window_of $p)
if [ -n "$w" ] && await "$dir/err.txt" 'begin ' 30; then
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key --delay 3 F9 F9 F9 F9  # 3 ms: closer, SDL takes a press for a key repeat
  for _ in $(seq 200); do [ "$(grep -c '\.gif$' "$dir/out.txt")" -ge 2 ] && break; sleep 0.05; done
  check "four fast F9 presses: two animations, each under a name of its own" "2 2" \
    "$(grep -c '\.gif$' "$dir/out.txt") $(grep '\.gif$' "$dir/out.txt" | sort -u | grep -c .)"
  check "four fast F9 presses: two GIF files" 2 "$(find "$dir/home" -name 'ri3plus-*.gif' | wc -l)"
  captures=$(dirname "$(grep -m1 '\.gif$' "$dir/out.txt")")
  chmod 000 "$captures"
  xdotool key F12
  sleep 0.5
  xdotool key F9
  sleep 0.5
  if kill -0 $p 2>/dev/null; then echo "ok: F12 and F9 into a closed folder: the run goes on"
  else fail "F12 and F9 into a closed folder: the run ended: $(tail -3 "$dir/err.txt")"; fi
  check "F12 and F9 into a closed folder: a report line each" 2 \
    "$(grep -c '^ri3plus: Cannot write file: .*: cannot open the folder .*: permission denied$' "$dir/err.txt")"
  chmod 755 "$captures"
  "$xclose" "$w"
  finish $p
  check "captures: closing the window ends the run: exit status" 0 "$?"
  tail -1 "$dir/rec.txt" 2>/dev/null | grep -q '^# the run ended ' && echo "ok: captures: the recording is written" ||
    fail "captures: no whole recording"
else
  fail "captures: the game shows no window: $(tail -3 "$dir/err.txt")"
fi

# --- an error report stays in the window as a stop does, on the text screen in the words of stderr ---
mkdir "$work/report"
cp -r "$data" "$work/report/data"
logo=$(find "$work/report/data" -iname LOGO.SPR)
head -c 10 "$data/$(basename "$logo")" >"$logo"
# The farewell's time made short: the report is not held by it, and stays until the window is closed.
(cd "$work/report" && RI3_TEST_FAREWELL_MS=300 exec "$ri3plus" --scale 1 --data data >out.txt 2>err.txt) &
p=$!
pids+=($p)
w=$(window_of $p)
if [ -n "$w" ]; then
  sleep 2
  kill -0 $p 2>/dev/null && echo "ok: error report: the window stays with the report past the farewell's time" ||
    fail "error report: the window closed by itself"
  "$xclose" "$w"
else
  fail "error report: no window"
fi
finish $p
check "error report: exit status" 2 "$?"
report=$(grep '^ri3plus: ' "$work/report/err.txt" | tail -1)
case $report in *LOGO.SPR*) echo "ok: error report: one line on stderr names the file" ;;
  *) fail "error report: stderr: $(cat "$work/report/err.txt")" ;; esac
# The text screen the window showed (the game prints it to the terminal once the window is closed): the title,
# then the same words as the line on stderr.
shown=$(sed -n '3,$p' "$work/report/out.txt" | tr -s ' \n' '  ' | sed 's/^ *//; s/ *$//')
check "error report: the text screen holds the stderr line's words" "$report" "$shown"
head -1 "$work/report/out.txt" | grep -q '"MIRAVELLO 3 plus"' && echo "ok: error report: under the title" ||
  fail "error report: no title line: $(head -1 "$work/report/out.txt")"

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
