#!/usr/bin/env bash
# The window on a Wayland compositor without a graphics card: weston, nested in the private Xvfb with its X11
# backend. The game opens its window there, chosen by SDL_VIDEODRIVER=wayland and with WAYLAND_DISPLAY alone
# (no DISPLAY), shows its first frame, and its trace names the renderer it took.
#   wayland_run.sh RI3PLUS
# Exit 0: passed; 1: failed; 77: skipped (no private display, or no weston).
set -u
ri3plus=$(realpath "$1")

source "$(dirname "$0")/checks.sh"
command -v weston >/dev/null || skip "weston is not installed (make deps installs it)"
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --socket=ri3-test --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
# Ready once its shell is on its way: the socket alone is there before weston takes clients.
await "$work/weston.log" "launching '.*weston-desktop-shell'" 20 || skip "weston does not start: $(tail -3 "$work/weston.log")"
sleep 1

mkdir "$work/empty"
n=0
for how in "SDL_VIDEODRIVER=wayland" "-u SDL_VIDEODRIVER -u DISPLAY"; do
  n=$((n + 1))
  err=$work/err$n.txt  # a file each: the next run's must not be read before it is made
  (cd "$work/empty" && exec env $how WAYLAND_DISPLAY=ri3-test "$ri3plus" --trace --data . >/dev/null 2>"$err") &
  p=$!
  pids+=($p)
  if await "$err" 'shown first-frame' 20; then
    echo "ok: $how: the window shows its first frame on Wayland"
  else
    fail "$how: no first frame on Wayland: $(cat "$err")"
  fi
  grep -q '^t=[0-9.]* renderer [a-z]' "$err" &&
    echo "ok: $how: the trace names the renderer: $(grep -m1 ' renderer ' "$err" | cut -d' ' -f2-)" ||
    fail "$how: no renderer in the trace"
  kill $p 2>/dev/null
  wait $p 2>/dev/null
done

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
