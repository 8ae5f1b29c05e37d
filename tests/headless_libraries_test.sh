#!/usr/bin/env bash
# A headless run loads neither a window library nor an animation encoder's: SDL and the libraries it brings
# come with the window's shared object, which only a window loads, and giflib and libwebp with the animation
# encoders' shared object, which only an animation loads; a window run and an animated run still find and load
# theirs beside the program.
#   headless_libraries_test.sh PROGRAM WINDOW_MODULE ANIMATION_MODULE DATA_DIR SCRIPT
set -u
program=$1 module=$2 animation=$3 data=$4 script=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

readelf -d "$module" | grep -q 'NEEDED.*libSDL2' || fail "the window's shared object does not name SDL"
for library in libgif libwebp; do
  readelf -d "$animation" | grep -q "NEEDED.*$library" || fail "the animation encoders' shared object does not name $library"
done
readelf -d "$program" | grep -E 'NEEDED.*(libSDL2|libgif|libwebp)' | sed 's/^/FAIL: the program names /' | grep . &&
  failures=$((failures + 1))
cp -r "$data" "$work/data"
# The loader says which libraries it loads (on standard error, which the run leaves alone).
LD_DEBUG=libs "$program" --headless --data "$work/data" --input "$script" >"$work/out" 2>"$work/loaded"
[ $? -eq 0 ] || fail "the headless run failed: $(grep -v '^ *[0-9]*:' "$work/loaded" | head -3)"
grep -q 'calling init: .*libstdc++' "$work/loaded" || fail "the loader's trace is not there: the test sees nothing"
grep -E 'calling init: .*(libSDL2|libX11|ri3plus-window|libgif|libwebp|ri3plus-animation)' "$work/loaded" |
  sed 's/^/FAIL: loaded headless: /' | grep . && failures=$((failures + 1))
# An animation: its encoders' shared object is loaded, and the animation made.
LD_DEBUG=libs "$program" --headless --data "$work/data" --input "$script" --gif "$work/run.gif" >"$work/out" \
  2>"$work/loaded"
[ $? -eq 0 ] || fail "the animated run failed: $(grep -v '^ *[0-9]*:' "$work/loaded" | head -3)"
for library in ri3plus-animation libgif; do
  grep -q "calling init: .*$library" "$work/loaded" || fail "an animated run did not load $library"
done
[ "$(head -c 6 "$work/run.gif" 2>/dev/null)" = GIF89a ] || fail "an animated run made no GIF"
grep -E 'calling init: .*(libSDL2|ri3plus-window)' "$work/loaded" | sed 's/^/FAIL: loaded for an animation: /' |
  grep . && failures=$((failures + 1))
# No display at all: the window host is loaded, finds none, and says so (rather than that it is missing).
env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$program" --data "$work/data" >"$work/out" 2>"$work/loaded"
grep -q 'calling init: .*ri3plus-window' "$work/loaded" || fail "a window run did not load the window's shared object"
grep -q 'no display to open a window on' "$work/out" "$work/loaded" || fail "a window run without a display: $(tail -c 300 "$work/out")"
[ $failures -eq 0 ] && echo "a headless run loads no window library and no animation encoder; a window run and an animated run load theirs"
exit $((failures != 0))
