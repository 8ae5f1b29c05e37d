# What the window test scripts share, sourced by each: the verdicts, a work folder cleaned up with the programs
# a test started (their pids in `pids`), and waiting for a line in a file.
skip() { echo "SKIP: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected '$2', got '$3'"; fi
}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

await() {  # await FILE PATTERN [SECONDS]: until FILE has a line matching PATTERN (10 s by default)
  for _ in $(seq $((${3:-10} * 20))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
