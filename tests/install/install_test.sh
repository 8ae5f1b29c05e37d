#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix, then whole headless runs of the installed
# program from an empty folder, its data folder read-only; the desktop entry, the AppStream metadata, the
# icons and the manual page.
#   install_test.sh BUILD_DIR BUILD_TREE_RI3PLUS SCRIPT
set -u
build=$(realpath "$1") ri3plus=$(realpath "$2") script=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
. "$here/helpers.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# The script's own pictures (shot lines) would land in the current folder, which must stay empty here.
grep -v '^shot ' "$script" >"$work/script.txt"
script=$work/script.txt

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
data=$prefix/share/games/ri3plus
program=$prefix/games/ri3plus
[ -x "$program" ] || fail "no program at games/ri3plus"
check "the data set: 61 files" 61 "$(find "$data" -type f | wc -l)"
check "no FACE.DAT installed" "" "$(find "$prefix" -iname FACE.DAT)"

# The build tree's run, for the face it measures.
mkdir "$work/reference"
cp "$data"/* "$work/reference/"
"$ri3plus" --headless --data "$work/reference" --input "$script" >/dev/null 2>"$work/reference.err" ||
  fail "the build tree's run failed: $(tail -2 "$work/reference.err")"

snapshot() { (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort); }
before=$(snapshot "$prefix")

# run_installed LABEL PROGRAM [VAR=VALUE...]: a whole run from an empty folder with a fresh home folder.
run_installed() {
  local label=$1 prog=$2
  shift 2
  rm -rf "$work/empty" "$work/home" "$work/xdg"
  mkdir "$work/empty" "$work/home"
  local tree
  tree=$(dirname "$(dirname "$prog")")
  (
    cd "$work/empty" || exit 2
    if [ -n "$readonly" ]; then
      readonly_run "$tree" env -u XDG_DATA_HOME HOME="$work/home" "$@" "$prog" --headless --input "$script"
    else
      env -u XDG_DATA_HOME HOME="$work/home" "$@" "$prog" --headless --input "$script"
    fi
  ) >"$work/run.out" 2>"$work/run.err"
  local code=$?
  check "$label: exit status" 0 "$code"
  [ "$code" -eq 0 ] || echo "$(tail -3 "$work/run.err")"
}
face_in() {  # face_in LABEL FOLDER: FACE.DAT there, byte for byte the build tree's
  if cmp -s "$work/reference/FACE.DAT" "$2/FACE.DAT"; then echo "ok: $1: FACE.DAT in $2, as the build tree's"
  else fail "$1: no FACE.DAT in $2 like the build tree's ($(ls -A "$2" 2>&1 | head -3))"; fi
  check "$1: nothing written into the current folder" "" "$(ls -A "$work/empty")"
}

readonly=
if readonly_works "$prefix"; then
  readonly=1
  echo "ok: the install tree is mounted read-only for the runs"
else
  echo "NOTE: no read-only bind mount here (unshare cannot make a mount namespace); the runs see a writable"
  echo "      install tree, and the listing before and after still shows whether anything was written there"
fi

run_installed "installed run" "$program"
face_in "installed run" "$work/home/.local/share/ri3plus"
check "the FACE.DAT folder is the user's alone" 700 "$(stat -c %a "$work/home/.local/share/ri3plus")"

run_installed "XDG_DATA_HOME set" "$program" XDG_DATA_HOME="$work/xdg"
face_in "XDG_DATA_HOME set" "$work/xdg/ri3plus"

run_installed "XDG_DATA_HOME relative" "$program" XDG_DATA_HOME=relative/data
face_in "XDG_DATA_HOME relative (ignored)" "$work/home/.local/share/ri3plus"

# The user may write to this tree (the superuser may write anywhere): it is still the installed data, so
# FACE.DAT goes to the user's own folder all the same.
saved=$readonly
readonly=
run_installed "installed run, writable tree" "$program"
face_in "installed run, writable tree" "$work/home/.local/share/ri3plus"
readonly=$saved

check "nothing written into the install tree" "$before" "$(snapshot "$prefix")"

# The program finds its window host where the install put it: without a display it loads it, and says so.
window_host_found() {  # window_host_found LABEL PROGRAM
  local said
  said=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$2" 2>&1 </dev/null)
  case $said in
    *"no display to open a window on"*) echo "ok: $1: the window host loads and finds no display" ;;
    *) fail "$1: the window host: $(tail -c 300 <<<"$said")" ;;
  esac
}
window_host_found "installed program" "$program"
# And its animation encoders: a GIF of the run up to the first board, where its script ends, byte for byte the
# build tree's (the whole run's GIF took most of this test's processor time, and loads the same encoders).
printf 'wait 1\n' >"$work/first-board.txt"
"$ri3plus" --headless --data "$work/reference" --input "$work/first-board.txt" --gif "$work/reference.gif" \
  >/dev/null 2>&1
animation_made() {  # animation_made LABEL PROGRAM
  rm -f "$work/run.gif"
  (cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" "$2" --headless --input "$work/first-board.txt" \
    --gif "$work/run.gif" >/dev/null 2>"$work/gif.err")
  if [ -s "$work/reference.gif" ] && cmp -s "$work/reference.gif" "$work/run.gif"; then
    echo "ok: $1: the animation encoders load and make the build tree's GIF"
  else
    fail "$1: no GIF like the build tree's: $(tail -c 300 "$work/gif.err")"
  fi
}
animation_made "installed program" "$program"

# The installed program finds its Korean catalogue, in place and moved, whether the locale is generated or not.
check "the Korean catalogue installed" yes \
  "$([ -s "$prefix/share/locale/ko/LC_MESSAGES/ri3plus.mo" ] && echo yes || echo no)"
speaks_korean() {  # speaks_korean LABEL PROGRAM
  local first
  first=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ko_KR.UTF-8 "$2" --help | head -1)
  case $first in "사용법: ri3plus "*) echo "ok: $1: --help in Korean" ;; *) fail "$1: --help begins '$first'" ;; esac
  first=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$2" --help | head -1)
  case $first in "usage: ri3plus "*) echo "ok: $1: --help in English" ;; *) fail "$1: --help begins '$first'" ;; esac
}
speaks_korean "installed program" "$program"

# The tree moved elsewhere still finds its data and its window host.
mv "$prefix" "$work/moved"
run_installed "moved tree" "$work/moved/games/ri3plus"
face_in "moved tree" "$work/home/.local/share/ri3plus"
window_host_found "moved tree" "$work/moved/games/ri3plus"
speaks_korean "moved tree" "$work/moved/games/ri3plus"
animation_made "moved tree" "$work/moved/games/ri3plus"
mv "$work/moved" "$prefix"

# --- what the desktop sees ---
id=io.github.ri3plus.ri3plus
desktop=$prefix/share/applications/$id.desktop
if desktop-file-validate "$desktop" >"$work/dfv.txt" 2>&1 && [ ! -s "$work/dfv.txt" ]; then
  echo "ok: desktop-file-validate"
else
  fail "desktop-file-validate: $(cat "$work/dfv.txt")"
fi
check "desktop entry: Icon" "Icon=$id" "$(grep '^Icon=' "$desktop")"
check "desktop entry: Categories" "Categories=Game;KidsGame;" "$(grep '^Categories=' "$desktop")"
grep -q '^Keywords=.' "$desktop" && echo "ok: desktop entry: Keywords" || fail "desktop entry: no Keywords"
# The dock matches the window to its launcher by the window's class, which the program sets to the desktop id.
check "desktop entry: StartupWMClass" "StartupWMClass=$id" "$(grep '^StartupWMClass=' "$desktop")"
case $(grep '^Exec=' "$desktop") in Exec=/*/games/ri3plus) echo "ok: desktop entry: Exec" ;;
  *) fail "desktop entry: Exec is $(grep '^Exec=' "$desktop")" ;; esac

metainfo=$prefix/share/metainfo/$id.metainfo.xml
# --no-net: without it appstreamcli fetches the metadata's URLs, and fails where the build machine has no
# network (as here); what is checked offline is the file itself.
if appstreamcli validate --no-net --pedantic "$metainfo" >"$work/as.txt" 2>&1 && ! grep -qE '^[EWIP]:' "$work/as.txt"; then
  echo "ok: appstreamcli validate"
else
  fail "appstreamcli validate: $(cat "$work/as.txt")"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
  echo "ok: AppStream: launches the desktop entry" || fail "AppStream: no launchable $id.desktop"

# The software centre shows what the menu shows, in English and in Korean: the name, and the summary that
# opens the entry's comment.
for lang in "" ko; do
  key=${lang:+[$lang]} attr=${lang:+ xml:lang=\"$lang\"}
  entry_name=$(awk -v k="Name$key" 'index($0, k "=") == 1 { print substr($0, length(k) + 2) }' "$desktop")
  entry_comment=$(awk -v k="Comment$key" 'index($0, k "=") == 1 { print substr($0, length(k) + 2) }' "$desktop" |
    sed 's/:.*//')
  [ -n "$entry_name" ] && [ -n "$entry_comment" ] || fail "desktop entry: no Name$key or Comment$key"
  check "AppStream name${lang:+ ($lang)}" "$entry_name" \
    "$(sed -n "s|^ *<name$attr>\\(.*\\)</name>|\\1|p" "$metainfo")"
  check "AppStream summary${lang:+ ($lang)}" "$entry_comment" \
    "$(sed -n "s|^ *<summary$attr>\\(.*\\)</summary>|\\1|p" "$metainfo")"
done

# The package's README is the player's: no picture it would have to hold, no developer's make target.
readme=$prefix/share/doc/ri3plus/README.md
[ -s "$readme" ] || fail "no README in the doc folder"
check "README: no pictures" "" "$(grep -nE '!\[|\.(png|gif)\)' "$readme")"
check "README: no make targets" "" "$(grep -n 'make ' "$readme")"
grep -q "/share/games/ri3plus/" "$readme" && echo "ok: README: names the installed data folder" ||
  fail "README: does not name the installed data folder"

for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  check "icon ${size}x$size: its size" "$(printf '%08x%08x' "$size" "$size")" \
    "$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] && echo "ok: scalable icon" || fail "no scalable icon"

# The manual page renders without a warning and tells of every option the program has.
man=$prefix/share/man/man6/ri3plus.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" >"$work/man.txt" 2>"$work/man.err"
check "man page: rendered without warnings" "" "$(cat "$work/man.err")"
# scdoc's markup that it did not take (an underscore after a character it does not expect) shows as it is.
check "man page: no markup left in the text" "" "$(grep -nE '(^|[^[:alnum:]])_[[:alnum:]]+_' "$work/man.txt")"
for option in $("$program" --help | grep -oE '^  --[a-z-]+'); do
  grep -qE -- "^ +$option( |$)" "$work/man.txt" || fail "man page: no entry for $option"
done
for section in OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q "^$section" "$work/man.txt" || fail "man page: no $section section"
done
grep -q 'XDG_DATA_HOME/ri3plus/FACE.DAT' "$work/man.txt" && echo "ok: man page: where FACE.DAT goes" ||
  fail "man page: FACE.DAT's place is not told"
# The Korean page where man looks for a Korean reader's: share/man/ko/man6.
ko_man=$prefix/share/man/ko/man6/ri3plus.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$ko_man" >"$work/man-ko.txt" 2>"$work/man-ko.err"
check "Korean man page: rendered without warnings" "" "$(cat "$work/man-ko.err")"
check "Korean man page: its NAME" "ri3plus - MIRAVELLO 3 plus, 얼굴 만들기 게임" "$(sed -n '/^이름$/{n;s/^ *//;p;q}' "$work/man-ko.txt")"
check "Korean man page: found by man -L ko" "$(cat "$work/man-ko.txt")" \
  "$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH="$prefix/share/man" man -L ko 6 ri3plus 2>/dev/null)"

finish_checks
