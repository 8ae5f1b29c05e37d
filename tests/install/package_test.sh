#!/usr/bin/env bash
# The Debian package as `make package` makes it: CPack on the build tree, lintian with every tag shown, the
# control fields, and a whole run of the program unpacked from it into a read-only tree.
#   package_test.sh BUILD_DIR SCRIPT VERSION
# Exit 0: passed; 1: failed; 77: skipped (lintian is not installed; make deps installs it).
set -u
build=$(realpath "$1") script=$(realpath "$2") version=$3
here=$(dirname "$(realpath "$0")")
. "$here/helpers.sh"

command -v lintian >/dev/null || { echo "SKIP: lintian is not installed (make deps installs it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$work/out/ri3plus_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $(basename "$deb"): $(ls "$work/out")"; exit 1; }
echo "ok: $(basename "$deb")"

# Not one tag, of any level.
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
code=$?
check "lintian --pedantic: exit status" 0 "$code"
check "lintian --pedantic: tags" "" "$(grep -E '^[A-Z]: ' "$work/lintian.txt")"

check "section" games "$(dpkg-deb -f "$deb" Section)"
case $(dpkg-deb -f "$deb" Depends) in *libsdl2-2.0-0*libc6*|*libc6*libsdl2-2.0-0*)
    echo "ok: dependencies from the libraries the program links" ;;
  *) fail "dependencies: $(dpkg-deb -f "$deb" Depends)" ;; esac

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/games/ri3plus
if readelf -S "$program" | grep -qE '\.symtab|\.debug_|\.comment'; then fail "the program is not stripped"
else echo "ok: the program is stripped"; fi

# The Korean texts come in the package: the catalogue, which the unpacked program finds, and the manual page.
for file in usr/share/locale/ko/LC_MESSAGES/ri3plus.mo usr/share/man/ko/man6/ri3plus.6.gz; do
  [ -s "$work/root/$file" ] && echo "ok: the package holds $file" || fail "the package has no $file"
done
case $(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ko_KR.UTF-8 "$program" --help | head -1) in
  "사용법: ri3plus "*) echo "ok: the unpacked program's --help in Korean" ;;
  *) fail "the unpacked program does not find its Korean catalogue" ;;
esac

mkdir "$work/empty" "$work/home"
runner=()
if readonly_works "$work/root"; then runner=(readonly_run "$work/root"); echo "ok: the unpacked tree is read-only"
else echo "NOTE: no read-only bind mount here; the unpacked tree stays writable for the run"; fi
(cd "$work/empty" && "${runner[@]}" env -u XDG_DATA_HOME HOME="$work/home" "$program" --headless \
  --input "$script") >"$work/run.out" 2>"$work/run.err"
check "a whole run from the unpacked package: exit status" 0 "$?"
check "FACE.DAT in the user's folder" 61 "$(tr -cd '\r' <"$work/home/.local/share/ri3plus/FACE.DAT" 2>/dev/null | wc -c)"

finish_checks
