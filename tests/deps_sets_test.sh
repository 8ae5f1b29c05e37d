#!/usr/bin/env bash
# Every program and library a build file looks for comes with the set of scripts/deps.sh that builds it: a
# machine that had the package for another reason (the suite's, say) hides a set that lacks it, until a new
# user's `make web` stops at a missing program.
#   deps_sets_test.sh SOURCE_DIR
set -uo pipefail
src=$1
failures=0
owner() {  # the Debian package that holds a file ("" when none does)
  local path
  path=$(readlink -f "$1")
  for p in "$path" "${path/#\/usr\/bin\//\/bin\/}" "${path/#\/usr\/lib\//\/lib\/}"; do
    dpkg-query -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 && return
  done
}
essential() { [ "$(dpkg-query -W -f='${Essential}' "$1" 2>/dev/null)" = yes ]; }
check() {  # check SET FILE: the programs and pkg-config modules FILE looks for are in SET
  local set=$1 file=$2 packages what path package
  # the set's packages and what they bring along (build-essential brings dpkg-dev), asked of dpkg at once
  packages=$(bash "$src/scripts/deps.sh" --list "$set")
  packages=$(printf '%s\n' $packages
    dpkg-query -W -f='${Depends}\n' $packages 2>/dev/null | tr ',|' '\n\n' | sed 's/^ *\([^ :]*\).*/\1/')
  while read -r what; do
    case $what in
      program:*) path=$(command -v "${what#program:}") ;;
      module:*) path="$(pkg-config --variable=pcfiledir "${what#module:}" 2>/dev/null)/${what#module:}.pc" ;;
    esac
    package=$( [ -e "$path" ] && owner "$path")
    if [ -z "$package" ]; then
      echo "FAIL: $file looks for ${what#*:}, which no installed package holds here"; failures=$((failures + 1))
    elif ! essential "$package" && ! grep -qx "$package" <<<"$packages"; then
      echo "FAIL: $file looks for ${what#*:} (package $package), which 'deps.sh $set' does not install"
      failures=$((failures + 1))
    fi
  done < <(
    # find_program(VAR name ...) and pkg_check_modules(PREFIX [REQUIRED] [IMPORTED_TARGET] module...)
    sed -n 's/^ *find_program( *[A-Z0-9_]* \([a-z0-9_.-]*\).*/program:\1/p' "$src/$file"
    sed -n 's/^ *pkg_check_modules( *\(.*\)).*/\1/p' "$src/$file" |
      tr ' ' '\n' | grep -v -e '^[A-Z0-9_]*$' -e '^$' | sed 's/^/module:/'
  )
}
check play CMakeLists.txt
check play tools/CMakeLists.txt
check play cmake/translations.cmake
check web web/web.cmake
check package cmake/install.cmake
check test tests/CMakeLists.txt
if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "every program and library the build looks for is in its set of deps.sh"
