#!/usr/bin/env bash
# What the build's include paths cannot see: relative includes that would step round them, platform headers
# outside host/, and a program that changes its current directory. Also the layer table itself, so a climbing
# include is named with its layer even in a header no library compiles yet.
#   source_layers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 2
status=0
fail() {
  echo "$1"
  status=1
}

# Which folders each layer's code may include (besides its own and the standard library).
declare -A allowed=(
  [core]=""
  [gfx]="core"
  [text]="core"
  [input]="core"
  [scenes]="gfx text input core"
  [app]="scenes gfx text input core"
  [record]="core"
  [host]="record core"
  [entry]="app scenes gfx text input core host record"
)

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
    if [ "$layer" != host ]; then
      grep -nE '^#include <(SDL|X11/|emscripten)' "$file" |
        sed "s|^|$file: a platform header outside host/: |" | grep . && status=1
    fi
  done
done

# Within host/, SDL and X11 only in the SDL window's file, emscripten only in the page's.
for pair in 'SDL|X11/:host/sdl_window.cpp' 'emscripten:host/web_host.cpp'; do
  grep -lE "^#include <(${pair%%:*})" host/*.cpp host/*.hpp | grep -vx "${pair#*:}" |
    sed "s|$|: a platform header that belongs in ${pair#*:} alone|" | grep . && status=1
done

# The program never changes its current directory (reading it is fine).
grep -nE 'chdir\(|current_path\([^)]' core gfx text input scenes app record host entry -r --include='*.cpp' --include='*.hpp' |
  sed 's|$| <- changes the current directory|' | grep . && status=1

[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
