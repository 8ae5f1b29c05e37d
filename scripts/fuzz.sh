#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer.
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]     (defaults: 60 s, nproc/2 jobs, every target)
#   FUZZ_RUNS=N scripts/fuzz.sh 0 [JOBS [TARGET...]]  (exactly N executions per target, JOBS targets at once)
# Targets: picture bank text hangul_font latin_font face script command_line.
# Builds preset "fuzz" (clang, ASan + UBSan), starts each target from its committed seed corpus and keeps what
# it finds in build-fuzz/corpus/TARGET; crash inputs land in build-fuzz/crashes/TARGET. The last lines of each
# run's log (build-fuzz/fuzz-TARGET.log) give the executions and the time they took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shift $(( $# > 2 ? 2 : $# )) || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(picture bank text hangul_font latin_font face script command_line)
runs=${FUZZ_RUNS:-}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

# The file targets write one scratch file per input: keep it in memory when we can.
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

# Inputs a little beyond the most each reader looks at: larger ones only cost time.
max_len() {
  case $1 in
    hangul_font) echo 11600 ;;
    latin_font) echo 4200 ;;
    face) echo 16384 ;;
    script) echo 8192 ;;
    command_line) echo 1024 ;;
    *) echo 70000 ;;
  esac
}

# fuzz TARGET: one target's run; non-zero when it found a crash.
fuzz() {
  local t=$1 corpus=$root/build-fuzz/corpus/$1 crashes=$root/build-fuzz/crashes/$1
  local log=$root/build-fuzz/fuzz-$t.log
  mkdir -p "$corpus" "$crashes"
  local how=(-fork="$jobs" -max_total_time="$seconds")
  [ -n "$runs" ] && how=(-runs="$runs")
  # Absolute paths throughout: each target works in a scratch folder of its own.
  "$root/build-fuzz/fuzz_$t" "${how[@]}" -max_len="$(max_len "$t")" -artifact_prefix="$crashes/" \
    "$corpus" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1
}

report() {  # report TARGET STATUS
  local log=$root/build-fuzz/fuzz-$1.log
  [ "$2" -ne 0 ] && echo "fuzz_$1: FOUND A CRASH, see $log and $root/build-fuzz/crashes/$1"
  echo "fuzz_$1: $( (grep -E '^#[0-9]+' "$log" | tail -1; grep -E '^Done [0-9]+ runs' "$log") | tr '\n' ' ')"
}

status=0
if [ -z "$runs" ]; then
  for t in "${targets[@]}"; do
    echo "fuzz_$t: ${seconds}s on $jobs jobs (log build-fuzz/fuzz-$t.log)"
    rc=0
    fuzz "$t" || rc=$?
    report "$t" $rc
    [ $rc -ne 0 ] && status=1
  done
else
  # One process per target, JOBS of them at a time.
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "fuzz_$t: $runs runs (log build-fuzz/fuzz-$t.log)"
    fuzz "$t" &
  done
  wait
  for t in "${targets[@]}"; do
    # A run that reached its count says so last; one that found a crash does not.
    rc=0
    grep -qE '^Done [0-9]+ runs' "$root/build-fuzz/fuzz-$t.log" || rc=1
    report "$t" $rc
    [ $rc -ne 0 ] && status=1
  done
fi
exit $status
