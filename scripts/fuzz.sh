#!/usr/bin/env bash
# Fuzzes the loaders of picture files, sprite banks and text pictures with libFuzzer.
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]     (defaults: 60 s, nproc/2 jobs, all three targets)
# Builds preset "fuzz" (clang, ASan + UBSan), starts each target from its committed seed corpus and keeps what
# it finds in build-fuzz/corpus/TARGET; crash inputs land in build-fuzz/crashes/TARGET. The last line of each
# run's log (build-fuzz/fuzz-TARGET.log) gives the total executions.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shift $(( $# > 2 ? 2 : $# )) || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(picture bank text)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# The targets write one scratch file per input: keep it in memory when we can.
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

status=0
for t in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$t
  crashes=$root/build-fuzz/crashes/$t
  mkdir -p "$corpus" "$crashes"
  log=$root/build-fuzz/fuzz-$t.log
  echo "fuzz_$t: ${seconds}s on $jobs jobs (log $log)"
  # Absolute paths throughout: each target works in a scratch folder of its own.
  if ! "$root/build-fuzz/fuzz_$t" -fork="$jobs" -max_total_time="$seconds" -max_len=70000 \
      -artifact_prefix="$crashes/" "$corpus" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "fuzz_$t: FOUND A CRASH, see $log and $crashes"
    status=1
  fi
  grep -E '^#[0-9]+' "$log" | tail -1 || true
done
exit $status
