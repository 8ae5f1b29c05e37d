#!/usr/bin/env bash
# scripts/deps.sh on a machine that lacks every package, with apt-get, dpkg-query and sudo standing in: one line
# a step however much apt prints, and when a step fails a line naming the log that holds what it printed.
#   deps_steps_test.sh SOURCE_DIR
set -uo pipefail
src=$1
failures=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
i=0
while [ $i -lt 1200 ]; do echo "Unpacking package $i ..."; i=$((i + 1)); done
[ -z "${APT_FAILS:-}" ] || [ "$1" = update ] || { echo "E: Unable to fetch some archives"; exit 100; }
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" TMPDIR=$work

out=$(bash "$src/scripts/deps.sh" play 2>&1)
check "all goes well: exit status" 0 "$?"
count=$(bash "$src/scripts/deps.sh" --list play | wc -l)
check "all goes well: one line a step" \
  "deps: updating the package lists|deps: installing $count packages for play: $(bash "$src/scripts/deps.sh" --list play | paste -sd' ')" \
  "$(printf '%s\n' "$out" | paste -sd'|')"
check "all goes well: no log left" "" "$(find "$work" -maxdepth 1 -name 'ri3plus-deps.*')"

out=$(APT_FAILS=1 bash "$src/scripts/deps.sh" play 2>&1)
check "a failed install: exit status" 1 "$?"
log=$(printf '%s\n' "$out" | sed -n 's/^deps: that failed; what it printed is in //p')
check "a failed install: three lines, the last naming the log" 3 "$(printf '%s\n' "$out" | wc -l)"
[ -n "$log" ] && grep -q '^E: Unable to fetch some archives$' "$log" && echo "ok: a failed install: the log holds apt's words" ||
  { echo "FAIL: a failed install: no log with apt's words: $out"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo PASS || { echo "$failures check(s) failed"; exit 1; }
