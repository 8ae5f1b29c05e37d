#!/usr/bin/env bash
# Every catalogue of po/ translates every text the code marks, and nothing else: xgettext's list made afresh
# from the sources is po/ri3plus.pot's, and each po/<language>.po has a translation, neither empty nor fuzzy,
# for each of its texts, none left over; msgfmt finds no fault in it.
#   catalogues_test.sh SOURCE_DIR XGETTEXT_OPTION... -- SOURCE...
set -u
src=$(realpath "$1")
shift
opts=()
while [ "$1" != -- ]; do opts+=("$1"); shift; done
shift
here=$(dirname "$(realpath "$0")")
. "$here/../install/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$src" && xgettext "${opts[@]}" --output="$work/fresh.pot" "$@") || { fail "xgettext failed"; finish_checks; }
for way in "$work/fresh.pot $src/po/ri3plus.pot" "$src/po/ri3plus.pot $work/fresh.pot"; do
  # shellcheck disable=SC2086
  msgcmp --use-untranslated $way >"$work/cmp.txt" 2>&1 ||
    fail "po/ri3plus.pot is not the code's list of texts (make pot): $(head -5 "$work/cmp.txt")"
done
[ $failures -eq 0 ] && echo "ok: po/ri3plus.pot lists the texts the code marks, and no other"
for po in "$src"/po/*.po; do
  name=po/$(basename "$po")
  msgcmp "$po" "$work/fresh.pot" >"$work/cmp.txt" 2>&1 && echo "ok: $name translates every text the code marks" ||
    fail "$name: texts without a translation: $(grep -c 'this message' "$work/cmp.txt"): $(head -4 "$work/cmp.txt")"
  check "$name: no text the code no longer has" "" "$(grep -n '^#~' "$po")"
  check "$name: msgfmt --check finds nothing" "" "$(msgfmt --check --output-file=/dev/null "$po" 2>&1)"
  check "$name: UTF-8" "yes" "$(grep -q '^"Content-Type: text/plain; charset=UTF-8\\n"$' "$po" && echo yes)"
done
finish_checks
