#!/usr/bin/env bash
# The suite of the built tree (`make build-all web` first) on every processor and on two (taskset -c 0,1),
# in turn, ROUNDS times: each run's wall time, the load average as it began, the ratio of the two, and the
# medians. Each run takes as many tests at once as `make test` would on its processors
# (scripts/test-jobs.sh), unless JOBS_ALL or JOBS_TWO say otherwise.
#   suite_cores.sh [ROUNDS] [CTEST-ARGS...]
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1}
shift || true
[ -f build/CTestTestfile.cmake ] || { echo "suite_cores: no built tree in build/ (make build-all web)" >&2; exit 1; }
all=$(nproc)
jobs_all=${JOBS_ALL:-$(bash scripts/test-jobs.sh "$all")}
jobs_two=${JOBS_TWO:-$(bash scripts/test-jobs.sh 2)}
log=$(mktemp -d /tmp/ri3-suite-cores-XXXXXX)
echo "suite_cores: $all processors; ctest -j $jobs_all on all of them, -j $jobs_two on processors 0 and 1; logs in $log"

suite() {  # suite NAME JOBS [taskset -c CPUS]: one run of the suite; prints its wall seconds
  local name=$1 jobs=$2 start end code
  shift 2
  start=$(date +%s.%N)
  "$@" ctest --preset release -j "$jobs" "${ctest_args[@]}" >"$log/$name.txt" 2>&1
  code=$?
  end=$(date +%s.%N)
  failed=$(grep -c '\*\*\*Failed\|\*\*\*Timeout\|\*\*\*Exception' "$log/$name.txt")
  [ $code -eq 0 ] || echo "suite_cores: $name: $failed tests failed ($(grep -o '[0-9]* - [^ ]* (\(Failed\|Timeout\))' "$log/$name.txt" | tr '\n' ' '))" >&2
  printf '%.1f' "$(echo "$end - $start" | bc)"
}
load() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

ctest_args=("$@")
alls=() twos=() ratios=()
for round in $(seq "$rounds"); do
  la=$(load)
  a=$(suite "all-$round" "$jobs_all")
  lt=$(load)
  t=$(suite "two-$round" "$jobs_two" taskset -c 0,1)
  r=$(echo "scale=3; $t / $a" | bc)
  alls+=("$a") twos+=("$t") ratios+=("$r")
  echo "round $round: all $all processors ${a} s (load $la), two processors ${t} s (load $lt): ${r} x"
done
echo "median: all $(printf '%s\n' "${alls[@]}" | median) s, two $(printf '%s\n' "${twos[@]}" | median) s," \
  "ratio $(printf '%s\n' "${ratios[@]}" | median) x"
