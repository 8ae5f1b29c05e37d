#!/usr/bin/env bash
# What the build's include paths cannot see: relative includes that would step round them, platform headers
# outside the two platform hosts, and a program that changes its current directory. Also the layer table
# itself, so a climbing include is named with its layer even in a header no library compiles yet.
#   source_layers_test.sh SOURCE_DIR LAYER_TABLE (the build's layers/table.txt)
set -u
table=$(realpath "$2") || exit 2
cd "$1" || exit 2
status=0
fail() {
  echo "$1"
  status=1
}

# Which folders each layer's code may include (besides its own and the standard library), and the only
# sources that may include a platform's headers: the table as the build wrote it from CMakeLists.txt.
declare -A allowed=()
platform=""
while read -r kind first rest; do
  case "$kind" in
    layer) allowed[$first]="$rest" ;;
    platform) platform="$first $rest" ;;
  esac
done <"$table"
[ ${#allowed[@]} -gt 0 ] || { echo "no layers in $table"; exit 2; }

for layer in "${!allowed[@]}"; do
  for file in "$layer"/*.cpp "$layer"/*.hpp; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$line")
      [ "$target" = "$layer" ] && continue
      case " ${allowed[$layer]} " in *" $target "*) continue ;; esac
      fail "$file: includes $target/, which $layer/ may not use: $line"
    done < <(grep -E '^#include "' "$file")
    grep -nE '^#include "\.\.?/' "$file" | sed "s|^|$file: a relative include steps round the layers: |" |
      while IFS= read -r l; do echo "$l"; done | grep . && status=1
    case " $platform " in
      *" $file "*) ;;
      *) grep -nE '^#include <(SDL|X11/|emscripten)' "$file" |
           sed "s|^|$file: a platform header outside the window's and the page's host: |" | grep . && status=1 ;;
    esac
  done
done

# Within host/, SDL and X11 only in the SDL window's file, emscripten only in the page's.
for pair in 'SDL|X11/:host/sdl_window.cpp' 'emscripten:host/web_host.cpp'; do
  grep -lE "^#include <(${pair%%:*})" host/*.cpp host/*.hpp | grep -vx "${pair#*:}" |
    sed "s|$|: a platform header that belongs in ${pair#*:} alone|" | grep . && status=1
done

# The program never changes its current directory (reading it is fine).
grep -nE 'chdir\(|current_path\([^)]' "${!allowed[@]}" -r --include='*.cpp' --include='*.hpp' |
  sed 's|$| <- changes the current directory|' | grep . && status=1

# Every folder of program code is a layer of the table; tools, tests and benchmarks may use anything.
for folder in */; do
  folder=${folder%/}
  case "$folder" in tools | tests | bench | build* | node_modules) continue ;; esac
  compgen -G "$folder/*.[ch]pp" >/dev/null || continue
  [ -n "${allowed[$folder]+set}" ] || fail "$folder/: program code in a folder the layer table (RI3_LAYERS) does not name"
done

# docs/architecture.md quotes the table as CMakeLists.txt declares it.
quoted() { sed -n '/^set(RI3_LAYERS$/,/)$/p' "$1"; }
[ -n "$(quoted CMakeLists.txt)" ] || fail "CMakeLists.txt: no layer table (set(RI3_LAYERS ...))"
[ "$(quoted CMakeLists.txt)" = "$(quoted docs/architecture.md)" ] ||
  fail "docs/architecture.md does not quote the layer table (RI3_LAYERS) as CMakeLists.txt declares it"

[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
