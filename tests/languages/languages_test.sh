#!/usr/bin/env bash
# The program's own texts in the user's language, as a user meets them: --help, a bad command line's report
# and the start-up hint in Korean where the environment asks for Korean, and --help byte for byte as it
# always was (help.en.txt) everywhere else; the Korean manual page as man renders it.
#   languages_test.sh RI3PLUS KOREAN_MAN_PAGE
set -u
ri3plus=$(realpath "$1") page=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
. "$here/../install/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# in_locale VAR=VALUE... -- COMMAND...: COMMAND with none of the language variables but those given.
in_locale() {
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u TERM "${vars[@]}" "$@"
}
hangul_lines() { LC_ALL=C.UTF-8 grep -cP '[\x{AC00}-\x{D7A3}]' "$1"; }
starts() { [[ $2 == "$1"* ]] && echo "$1" || echo "$2"; }  # starts PREFIX TEXT: PREFIX when TEXT starts so

# --- English: the same bytes as ever, wherever no Korean catalogue can serve ---
english=$here/help.en.txt
for setting in "" "LANG=C" "LANG=en_US.UTF-8" "LANG=C.UTF-8" "LANGUAGE=ko LANG=C" "LANGUAGE=ko LC_ALL=POSIX"
do
  # shellcheck disable=SC2086
  in_locale $setting -- "$ri3plus" --help >"$work/help.txt"
  if cmp -s "$english" "$work/help.txt"; then echo "ok: --help under '${setting:-nothing set}': as it was"
  else fail "--help under '${setting:-nothing set}' differs from help.en.txt: $(diff "$english" "$work/help.txt" | head -5)"; fi
done
for setting in "LC_ALL=C LANG=ko_KR.UTF-8" "LANGUAGE=en:ko LANG=ko_KR.UTF-8" "LANG=ko_KR.EUC-KR" \
               "LANG=ko_KR.UTF-8 TERM=linux"; do
  # shellcheck disable=SC2086
  in_locale $setting -- "$ri3plus" --help >"$work/help.txt"
  cmp -s "$english" "$work/help.txt" && echo "ok: --help under '$setting': English" ||
    fail "--help under '$setting' is not the English one"
done

# --- Korean: under LANG alone and under LANGUAGE with C.UTF-8, whether the locale is generated or not ---
options=$(grep -oE '^  --[a-z-]+' "$english" | tr -d ' ')
for setting in "LANG=ko_KR.UTF-8" "LANGUAGE=ko LANG=C.UTF-8" "LC_MESSAGES=ko_KR.UTF-8 LANG=en_US.UTF-8"; do
  # shellcheck disable=SC2086
  in_locale $setting TERM=xterm -- "$ri3plus" --help >"$work/ko.txt"
  check "Korean --help under '$setting': exit status" 0 "$?"
  check "Korean --help under '$setting': its first words" "사용법: ri3plus " "$(starts "사용법: ri3plus " "$(head -1 "$work/ko.txt")")"
  lines=$(hangul_lines "$work/ko.txt")
  [ "$lines" -ge 25 ] && echo "ok: Korean --help under '$setting': $lines lines in Korean" ||
    fail "Korean --help under '$setting': only $lines lines in Korean"
  iconv -f UTF-8 -t UTF-8 "$work/ko.txt" >/dev/null 2>&1 && echo "ok: Korean --help: UTF-8" ||
    fail "Korean --help: not UTF-8"
  check "Korean --help: no line wider than 100 columns" yes \
    "$([ "$(LC_ALL=C.UTF-8 wc -L <"$work/ko.txt")" -le 100 ] && echo yes || echo no)"
  synopsis=$(sed '/^$/q' "$work/ko.txt")
  for option in $options; do
    grep -q -- "^  $option\( \|$\)" "$work/ko.txt" && grep -qF -- "[$option" <<<"$synopsis" ||
      fail "Korean --help under '$setting' does not name $option in its synopsis and its list"
  done
done
echo "ok: the Korean --help names every option the English one does ($(wc -w <<<"$options") of them)"

# --- the one-line reports: Korean words, the option and the program's name as they are ---
in_locale LANG=ko_KR.UTF-8 -- "$ri3plus" --bogus >/dev/null 2>"$work/err.txt"
check "a bad command line: exit status" 64 "$?"
check "a bad command line: its report in Korean" "ri3plus: 알 수 없는 옵션 '--bogus'" "$(head -1 "$work/err.txt")"
check "a bad command line: the usage after it in Korean" "사용법: ri3plus " \
  "$(starts "사용법: ri3plus " "$(sed -n 2p "$work/err.txt")")"
in_locale LANG=C -- "$ri3plus" --bogus >/dev/null 2>"$work/err.txt"
check "a bad command line in English" "ri3plus: unknown option '--bogus'" "$(head -1 "$work/err.txt")"
in_locale LANG=ko_KR.UTF-8 -- "$ri3plus" --scale 99 >/dev/null 2>"$work/err.txt"
check "a number out of range, in Korean" "ri3plus: --scale에는 1부터 16까지의 정수를 주십시오: '99'은(는) 안 됩니다" \
  "$(head -1 "$work/err.txt")"
# The start-up hint when there is no display to open a window on.
(cd "$work" && in_locale LANG=ko_KR.UTF-8 HOME="$work" -- env -u DISPLAY -u WAYLAND_DISPLAY "$ri3plus") \
  >/dev/null 2>"$work/err.txt" </dev/null
check "no display: exit status" 1 "$?"
case $(cat "$work/err.txt") in
  "ri3plus: 창을 열 디스플레이가 없습니다; "*"--headless --input FILE") echo "ok: no display: the hint in Korean" ;;
  *) fail "no display: the hint: $(cat "$work/err.txt")" ;;
esac
# The game's own error names stay as they are, whatever the language.
mkdir -p "$work/data"
in_locale LANG=ko_KR.UTF-8 -- "$ri3plus" --headless --data "$work/data" >"$work/out.txt" 2>"$work/err.txt"
check "a start-up stop in Korean's environment: exit status" 1 "$?"
in_locale LANG=C -- "$ri3plus" --headless --data "$work/data" >"$work/out-en.txt" 2>"$work/err-en.txt"
check "a start-up stop: the game's own words, the same in every language" "$(cat "$work/err-en.txt")" \
  "$(cat "$work/err.txt")"

# --- the Korean manual page ---
# Under a UTF-8 locale (a fresh system has C.UTF-8 alone; man renders no Hangul in another)
for locale in C.UTF-8; do
  in_locale LC_ALL=$locale -- env MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err"
  check "Korean man page under $locale: rendered without warnings" "" "$(cat "$work/man.err")"
  for section in 이름 개요 설명 옵션 파일 환경 "종료 상태" 예 참고; do
    grep -q "^$section\$" "$work/man.txt" || fail "Korean man page: no $section section"
  done
  for option in $options; do
    grep -qE -- "^ +$option( |$)" "$work/man.txt" || fail "Korean man page: no entry for $option"
  done
  check "Korean man page: no markup left in the text" "" \
    "$(grep -nE '(^|[^[:alnum:]])_[[:alnum:]]+_|\\' "$work/man.txt")"
  lines=$(hangul_lines "$work/man.txt")
  [ "$lines" -ge 100 ] && echo "ok: Korean man page under $locale: $lines lines in Korean" ||
    fail "Korean man page under $locale: only $lines lines in Korean"
done

finish_checks
