#!/usr/bin/env bash
# The run's animations beside what the formats' own tools make of the same frames, in one run: the WebP
# beside img2webp at its defaults (lossless, method 4, quality 75), the GIF beside gifsicle -O3 of it. Each is
# timed as a whole command, the game's run once per format (and once with neither, for what the animation adds).
#   animation_floor.sh BINARY DATA_DIR SCRIPT [CPUS]
# CPUS (for example 0,1) runs every command under taskset on those processors only.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: animation_floor.sh BINARY DATA_DIR SCRIPT [CPUS]" >&2; exit 64; }
binary=$(realpath "$1") data=$(realpath "$2") script=$(realpath "$3") cpus=${4:-}
for tool in img2webp gifsicle ffmpeg; do
  command -v $tool >/dev/null || { echo "animation_floor: $tool is not installed (scripts/deps.sh test)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/ri3-animation-floor-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")

seconds() {  # seconds COMMAND...: runs it, prints its wall time
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
run() {  # run OPTION...: one headless run of the script on a fresh copy of the data set
  rm -rf "$work/data" && cp -r "$data" "$work/data"
  seconds "$binary" --headless --data "$work/data" --input "$script" "$@"
}
size() { stat -c %s "$1"; }
ratio() { echo "scale=3; $1 / $2" | bc; }

plain=$(run)
webp=$(run --animation "$work/run.webp")
gif=$(run --gif "$work/run.gif")

# The frames as a player shows them, whole, with their delays, from the GIF (lossless: the same pictures).
mkdir "$work/frames"
ffmpeg -v fatal -i "$work/run.gif" -fps_mode passthrough "$work/frames/f%05d.png"
gifsicle --info "$work/run.gif" | sed -n 's/.*delay \([0-9.]*\)s.*/\1/p' |
  awk '{ printf "-d %d\n", $1 * 1000 + 0.5 }' >"$work/delays"
ls "$work/frames"/*.png | paste -d ' ' "$work/delays" - >"$work/img2webp.args"
echo "-o $work/floor.webp" >>"$work/img2webp.args"
[ "$(wc -l <"$work/delays")" -eq "$(ls "$work/frames" | wc -l)" ] || { echo "animation_floor: frames and delays differ" >&2; exit 1; }
img2webp=$(seconds img2webp "$work/img2webp.args")
gifsicle=$(seconds gifsicle -O3 "$work/run.gif" -o "$work/floor.gif")

echo "processors: ${cpus:-all $(nproc)}; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "frames: $(ls "$work/frames" | wc -l); the run without an animation ${plain} s"
printf 'WebP: %d bytes, the run %.2f s (the animation %.2f s)\n' "$(size "$work/run.webp")" "$webp" \
  "$(echo "$webp - $plain" | bc)"
printf '  img2webp of the same frames: %d bytes in %.2f s; size ratio %s, time ratio %s\n' \
  "$(size "$work/floor.webp")" "$img2webp" "$(ratio "$(size "$work/run.webp")" "$(size "$work/floor.webp")")" \
  "$(ratio "$(echo "$webp - $plain" | bc)" "$img2webp")"
printf 'GIF: %d bytes, the run %.2f s (the animation %.2f s)\n' "$(size "$work/run.gif")" "$gif" \
  "$(echo "$gif - $plain" | bc)"
printf '  gifsicle -O3 of it: %d bytes in %.2f s more; size ratio %s\n' "$(size "$work/floor.gif")" "$gifsicle" \
  "$(ratio "$(size "$work/run.gif")" "$(size "$work/floor.gif")")"
