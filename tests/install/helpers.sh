# Shared by the install tests.

# Checks: `check WHAT EXPECTED ACTUAL` says ok or FAIL; `fail WHY` counts a failure; `finish_checks` ends
# the script with PASS or the count.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected '$2', got '$3'"; fi
}
finish_checks() {
  [ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
}

# Runs a command with a folder made read-only for it alone.
#   readonly_run DIR COMMAND [ARGS...]
# A read-only bind mount in a private mount namespace: the superuser's writes are refused there too, which
# permission bits would not do. As an ordinary user the namespace comes with a user namespace of its own.
# readonly_works DIR tells whether this machine allows it.
readonly_run() {
  local dir=$1
  shift
  local as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(--map-root-user)
  unshare --mount "${as_root[@]}" -- sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 125; shift; exec "$@"' \
    sh "$dir" "$@"
}
readonly_works() {
  command -v unshare >/dev/null || return 1
  readonly_run "$1" sh -c 'if touch "$1/.probe" 2>/dev/null; then rm -f "$1/.probe"; exit 1; fi' sh "$1" \
    2>/dev/null
}
