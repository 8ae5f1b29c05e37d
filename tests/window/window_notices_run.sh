#!/usr/bin/env bash
# The window's own lines over the game's picture, looked at pixel by pixel under Xvfb: "Screenshot saved:
# PATH" after F12 and the recording's mark while F9 records, then "GIF saved: PATH"; each only over the
# picture's edge, crisp (every picture pixel a whole square of the scale), gone after a few seconds, and never
# in the screenshot itself. The hint "Click or press a key to close" under a start-up stop and an error report,
# while they wait, in English and in Korean, letter for letter. F12's screenshot of the real game in the
# pictures folder's RI3+.
#   window_notices_run.sh WINDOW_PROBE RI3PLUS WINDOW_PIXELS MAKE_FIXTURE_DATA UNIFONT_HEX
# Exit 0: passed; 1: failed; 77: skipped (no private display).
set -u
probe=$(realpath "$1") ri3plus=$(realpath "$2") pixels=$(realpath "$3") fixture=$(realpath "$4")

source "$(dirname "$0")/checks.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed (make deps installs it)"
[ -n "${RI3_PRIVATE_DISPLAY:-}" ] || skip "no private display: run me under scripts/with-xvfb.sh"

window_of() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$1" --name '^MIRAVELLO 3 plus' 2>/dev/null | head -1 | grep . && return
    kill -0 "$1" 2>/dev/null || return
    sleep 0.05
  done
}
finish() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; return 124; fi
  wait "$1"
}
grab() { "$pixels" grab "$1" "$work/$2.png" && echo "$work/$2.png"; }
# Rows FIRST..LAST of the window that differ from the shot at the scale, or "none".
differs() { "$pixels" diff "$1" "$2" "$3"; }
within() {  # within WHAT "FIRST LAST" LOW HIGH: the differing rows are some, all from LOW to HIGH
  local first last
  read -r first last <<<"$2"
  if [[ "$first" =~ ^[0-9]+$ && "$last" =~ ^[0-9]+$ ]] && [ "$first" -ge "$3" ] && [ "$last" -le "$4" ]; then
    echo "ok: $1 (rows $first to $last)"
  else
    fail "$1: rows '$2', not within $3 to $4"
  fi
}

settle() {  # settle WINDOW WHAT: until two looks a moment apart see the same (the arrow has come to rest)
  local a b
  a=$(grab "$1" settle-a)
  for _ in $(seq 30); do
    sleep 0.2
    b=$(grab "$1" settle-b)
    [ "$("$pixels" diff "$a" "$b" 1)" = none ] && return 0
    mv "$b" "$a"
  done
  fail "$2: the window does not come to rest"
}

# --- F12 and F9 over a test card, at scale 1 and 2 (3 is larger than the private display) ---
for scale in 1 2; do
  run=$work/probe$scale
  mkdir -p "$run"
  (cd "$run" && exec "$probe" clicks --scale $scale >out.txt 2>err.txt) &
  p=$!
  pids+=($p)
  await "$run/out.txt" '^ready' || fail "scale $scale: the probe did not start"
  w=$(window_of $p)
  [ -n "$w" ] || { fail "scale $scale: no window"; continue; }
  height=$((480 * scale)) band=$((20 * scale))
  xdotool mousemove --window "$w" 100 100
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  settle "$w" "scale $scale"
  xdotool key F12
  await "$run/out.txt" '\.png$' || { fail "scale $scale: F12 printed no path"; continue; }
  shot=$(grep '\.png$' "$run/out.txt" | head -1)
  sleep 0.3
  g=$(grab "$w" f12-$scale)
  within "scale $scale: the screenshot's notice, on the picture's lowest band only" "$(differs "$g" "$shot" $scale)" \
    $((height - band)) $((height - 1))
  check "scale $scale: crisp, every pixel of the picture and the notice a whole square" 0 "$("$pixels" blocks "$g" $scale)"
  [ "$("$pixels" count "$g" 0 $((height - band)) $((640 * scale)) $height ffffff)" -gt $((40 * scale * scale)) ] &&
    echo "ok: scale $scale: the notice has white letters" || fail "scale $scale: no letters in the notice"
  xdotool key F9
  sleep 4.5  # the screenshot's notice has gone; the mark stays while the animation records
  g=$(grab "$w" f9-$scale)
  within "scale $scale: the recording's mark, at the top only" "$(differs "$g" "$shot" $scale)" 0 $((30 * scale))
  check "scale $scale: the title while recording" "MIRAVELLO 3 plus (recording a GIF)" "$(xdotool getwindowname "$w")"
  xdotool key F9
  await "$run/out.txt" '\.gif$' || fail "scale $scale: F9 printed no path"
  sleep 0.3
  g=$(grab "$w" gif-$scale)
  within "scale $scale: the mark gone, the GIF's notice on the lowest band" "$(differs "$g" "$shot" $scale)" \
    $((height - band)) $((height - 1))
  check "scale $scale: the title again" "MIRAVELLO 3 plus" "$(xdotool getwindowname "$w")"
  sleep 4.5
  # Gone: the window shows the picture as the screenshot holds it, which has no notice in it.
  check "scale $scale: the notices gone after a few seconds, the screenshot without them" none \
    "$(differs "$(grab "$w" gone-$scale)" "$shot" $scale)"
  kill $p
  wait $p 2>/dev/null
done

# --- the hint under a screen that waits: a start-up stop, an error report ---
data=$work/data
"$fixture" "$data" >/dev/null
mkdir -p "$work/cut" "$work/empty"
cp -r "$data" "$work/cut/data"
logo=$(find "$work/cut/data" -iname LOGO.SPR)
head -c 10 "$data/$(basename "$logo")" >"$logo"
# open_waiting WHAT FOLDER [VAR=VALUE...]: the game on FOLDER's data with a home of its own ($home), until it
# waits: its pid ($p), its window ($w) and a grab of it a moment later ($g).
open_waiting() {
  local what=$1 folder=$2
  shift 2
  home=$work/home-$what
  mkdir -p "$home"
  (cd "$work" && HOME=$home exec env -u XDG_CONFIG_HOME "$@" "$ri3plus" --scale 2 --data "$folder" \
    >$what.out 2>$what.err) &
  p=$!
  pids+=($p)
  w=$(window_of $p)
  [ -n "$w" ] || { fail "$what: no window"; return 1; }
  sleep 1.5
  g=$(grab "$w" hint-$what)
}
for what in stop report; do
  folder=$work/empty
  [ $what = report ] && folder=$work/cut/data
  open_waiting $what "$folder" || continue
  [ "$("$pixels" count "$g" 0 920 1280 960 ffffff)" -gt 100 ] && echo "ok: $what: the hint under it" ||
    fail "$what: no hint on the lowest band"
  check "$what: nothing of the game's on the band above the hint" $((1280 * 40)) "$("$pixels" count "$g" 0 880 1280 920 000000)"
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key F12
  if await "$work/$what.out" '\.png$'; then
    shot=$(grep '\.png$' "$work/$what.out" | head -1)
    check "$what: F12 into the pictures folder" "$home/Pictures/RI3+" "$(dirname "$shot")"
    check "$what: the screenshot has no hint" $((640 * 20)) "$("$pixels" count "$shot" 0 460 640 480 000000)"
  else
    fail "$what: F12 printed no path"
  fi
  kill -0 $p 2>/dev/null && echo "ok: $what: F12 leaves it waiting" || fail "$what: F12 ended the wait"
  xdotool key space
  finish $p
  code=$?
  check "$what: a key ends it, its exit status" $([ $what = stop ] && echo 1 || echo 2) "$code"
done

# --- the hint in the user's language: its letters exactly Unifont's, Hangul and all ---
# The lit pixels of TEXT in Unifont's glyphs, read from its .hex file here, at the scale given.
lit_pixels() {  # lit_pixels TEXT SCALE
  local text=$1 bits=0 i code row d ones=0112122312232334
  for ((i = 0; i < ${#text}; i++)); do
    printf -v code '%04X' "'${text:i:1}"
    row=$(grep -m1 "^$code:" "$unifont") || { fail "no glyph $code in Unifont"; continue; }
    row=${row#*:}
    for ((d = 0; d < ${#row}; d++)); do bits=$((bits + ${ones:$((16#${row:d:1})):1})); done
  done
  echo $((bits * $2 * $2))
}
unifont=$5
export LC_ALL=C.UTF-8  # the script's own strings are characters, not bytes, from here on
for language in en ko; do
  case $language in
    en) locale=(LANG=C) hint="Click or press a key to close" ;;
    ko) locale=(LANG=ko_KR.UTF-8) hint="닫으려면 클릭하거나 아무 키나 누르십시오" ;;
  esac
  open_waiting $language "$work/empty" -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${locale[@]}" || continue
  check "$language: the hint is '$hint', letter for letter" "$(lit_pixels "$hint" 2)" \
    "$("$pixels" count "$g" 0 920 1280 960 ffffff)"
  kill $p
  wait $p 2>/dev/null
done

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
