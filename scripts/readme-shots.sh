#!/usr/bin/env bash
# Plays docs/readme-run.txt headless on the built data set and writes the README's pictures into docs/shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/shots
rm -rf "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/data "$work/data"
mkdir -p "$out" "$work/shots"
./build/ri3plus --headless --data "$work/data" --input docs/readme-run.txt --shots "$work/shots" --scene-shots \
  --shot-at Logo+2.425=01-logo.png --shot-at Logo+5.125=02-logo-flare.png --shot-at Intro+3.4=03-intro.png >/dev/null
for name in 01-logo 02-logo-flare 03-intro 04-face-shape-start 05-face-shape-board 06-hair-board 07-eyes-board 08-mouth-board \
            09-extras-board 11-result; do
  cp "$work/shots/$name.png" "$out/"
done
# The picture each scene ends on, named by the game's own sequence (its place in the run can change).
cmake --build build --target scenelist >/dev/null
scene_shot() { ./build/tools/scenelist | awk -v scene="$1" '$2 == scene { print $3 }'; }
cp "$work/shots/$(scene_shot ShadedFace)" "$out/10-shaded-face.png"
cp "$work/shots/$(scene_shot Result)" "$out/12-credits.png"
cp "$work/shots/$(scene_shot Farewell)" "$out/13-farewell.png"
ls "$out"
