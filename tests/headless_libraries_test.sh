#!/usr/bin/env bash
# A headless run loads no window library: SDL and the libraries it brings come with the window's shared object,
# which only a window loads, and a window run still finds and loads it beside the program.
#   headless_libraries_test.sh PROGRAM WINDOW_MODULE DATA_DIR SCRIPT
set -u
program=$1 module=$2 data=$3 script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

readelf -d "$module" | grep -q 'NEEDED.*libSDL2' || fail "the window's shared object does not name SDL"
readelf -d "$program" | grep -q 'NEEDED.*libSDL2' && fail "the program names SDL itself"
cp -r "$data" "$work/data"
# The loader says which libraries it loads (on standard error, which the run leaves alone).
LD_DEBUG=libs "$program" --headless --data "$work/data" --input "$script" >"$work/out" 2>"$work/loaded"
[ $? -eq 0 ] || fail "the headless run failed: $(grep -v '^ *[0-9]*:' "$work/loaded" | head -3)"
grep -q 'calling init: .*libstdc++' "$work/loaded" || fail "the loader's trace is not there: the test sees nothing"
grep -E 'calling init: .*(libSDL2|libX11|ri3plus-window)' "$work/loaded" | sed 's/^/FAIL: loaded headless: /' | grep . &&
  failures=$((failures + 1))
# No display at all: the window host is loaded, finds none, and says so (rather than that it is missing).
env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$program" --data "$work/data" >"$work/out" 2>"$work/loaded"
grep -q 'calling init: .*ri3plus-window' "$work/loaded" || fail "a window run did not load the window's shared object"
grep -q 'no display to open a window on' "$work/out" "$work/loaded" || fail "a window run without a display: $(tail -c 300 "$work/out")"
[ $failures -eq 0 ] && echo "a headless run loads no window library; a window run loads them"
exit $((failures != 0))
