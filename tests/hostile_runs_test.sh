#!/usr/bin/env bash
# The real program against hostile data folders, inputs and file systems, and two runs on one folder at once:
# every case ends quickly with its exit status and one line naming the file and the reason, nothing outside
# the data folder is touched, and FACE.DAT is always one whole face.
#   hostile_runs_test.sh RI3PLUS DATA-SET RUNS-FOLDER
set -u
ri3plus=$(realpath "$1") dataset=$(realpath "$2") runs=$(realpath "$3")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/share  # a personal face folder never outside the test
mkdir -p "$HOME"

fresh() {  # fresh NAME: a copy of the data set, printed
  rm -rf "$work/$1"
  cp -r "$dataset" "$work/$1"
  echo "$work/$1"
}
# Board 1 accepted at once: FACE.DAT is written, then the closing text picture BOARD1X.SPR is read.
printf 'wait 1\nclick 380 315\n' >"$work/board1.txt"

# run LIMIT-SECONDS ARGS...: runs ri3plus headless; sets code, err (its report lines), took (ms)
run() {
  local limit=$1
  shift
  local start
  start=$(date +%s%N)
  timeout "$limit" "$ri3plus" --headless "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null
  code=$?
  took=$((($(date +%s%N) - start) / 1000000))
  err=$(grep '^ri3plus: ' "$work/err.txt")
}
# expect WHAT CODE REPORT-PATTERN: the last run ended with CODE and exactly one report line matching it
expect() {
  if [ "$code" -ne "$2" ]; then
    fail "$1: exit status $code, expected $2 ($(head -c 300 "$work/err.txt"))"
  elif [ "$(printf '%s\n' "$err" | grep -c .)" -ne 1 ] || ! printf '%s\n' "$err" | grep -qE -- "$3"; then
    fail "$1: report '$err', expected one line matching '$3'"
  else
    ok "$1: exit $code in $took ms: $err"
  fi
}

# --- --input that is no script -------------------------------------------------------------------------------
data=$(fresh data)
mkfifo "$work/fifo"
mkdir "$work/folder"
truncate -s 64G "$work/huge.txt"
ln -s /proc/self/status "$work/status.txt"
while read -r what input report; do
  run 10 --data "$data" --input "$input"
  expect "--input $what" 64 "$report"
done <<EOF
FIFO $work/fifo ^ri3plus: cannot read the input script .*fifo: not an ordinary file \(a FIFO\)$
folder $work/folder ^ri3plus: cannot read the input script .*folder: not an ordinary file \(a folder\)$
/dev/zero /dev/zero ^ri3plus: cannot read the input script /dev/zero: not an ordinary file \(a character device\)$
64GB $work/huge.txt ^ri3plus: cannot read the input script .*huge.txt: larger than 64 MiB
/proc $work/status.txt ^ri3plus: cannot read the input script .*status.txt: not an ordinary file \(it holds more
missing $work/none.txt ^ri3plus: cannot read the input script .*none.txt: no such file or folder$
EOF

# --- data files that are no data files -----------------------------------------------------------------------
# Each: the file, what takes its place, the exit status and the report. (The start-up check names the file as
# its list spells it.) A 64 GB file is read only as far as its kind can go, in milliseconds.
while read -r name kind status report; do
  data=$(fresh data)
  rm -f "$data/$name"
  case $kind in
    fifo) mkfifo "$data/$name" ;;
    folder) mkdir "$data/$name" ;;
    device) ln -s /dev/zero "$data/$name" ;;
    proc) ln -s /proc/self/status "$data/$name" ;;
    sparse) printf '\0Picture for TARVO+.\033\r\n\0 4\r\n\0 168\r\n' >"$data/$name" && truncate -s 64G "$data/$name" ;;
    sparse-nul) truncate -s 64G "$data/$name" ;;
  esac
  run 10 --data "$data" --input "$work/board1.txt"
  [ "$took" -lt 5000 ] || fail "$name as $kind: took $took ms"
  expect "$name as $kind" "$status" "$report"
done <<'EOF'
BOARD1X.SPR fifo 1 ^ri3plus: BOARD1x.SPR not found\. \(It is a FIFO, not an ordinary file\.\)$
BOARD1X.SPR folder 1 ^ri3plus: BOARD1x.SPR not found\. \(It is a folder, not an ordinary file\.\)$
BOARD1X.SPR device 1 ^ri3plus: BOARD1x.SPR not found\. \(It is a character device, not an ordinary file\.\)$
BOARD1X.SPR proc 2 ^ri3plus: Cannot read file: BOARD1X.SPR: not an ordinary file \(it holds more than its stated size\)$
BOARD1X.SPR sparse 2 ^ri3plus: Bad data file: BOARD1X.SPR: larger than such a file can be
BOARD1X.SPR sparse-nul 3 ^ri3plus: the input script has ended
LOGO.SPR sparse-nul 3 ^ri3plus: the input script has ended
EOF

# --- a start-up stop says so on stderr too -------------------------------------------------------------------
data=$(fresh data)
run 10 --data "$data" --no-mouse
expect "no mouse" 1 '^ri3plus: Mouse driver not installed\.$'
rm "$data/ENGLISH.FNT"
run 10 --data "$data"
expect "no font" 1 '^ri3plus: Font file not found\.$'

# --- a signal ends a headless run as its end does: the recording and the GIF written, then 128 + N -----------
data=$(fresh data)
# A run of seconds: every shot line writes and flushes a picture.
for _ in $(seq 10000); do printf 'wait 1\nshot s.png\n'; done >"$work/shots.txt"
for sig in TERM HUP INT QUIT USR1 ALRM; do
  rm -f "$work/rec.txt" "$work/run.gif"
  env --default-signal=$sig "$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" \
    --record "$work/rec.txt" --gif "$work/run.gif" >/dev/null 2>"$work/err.txt" </dev/null &
  p=$!
  for _ in $(seq 200); do grep -q 'begin FaceShapeBoard' "$work/err.txt" && break; sleep 0.05; done
  kill -$sig $p
  wait $p
  code=$? want=$((128 + $(kill -l $sig)))
  [ $code -eq $want ] && ok "headless SIG$sig: exit $code" || fail "headless SIG$sig: exit $code, expected $want"
  tail -1 "$work/rec.txt" 2>/dev/null | grep -q '^# the run ended ' && ok "headless SIG$sig: the recording is written" ||
    fail "headless SIG$sig: no whole recording"
  [ "$(head -c 6 "$work/run.gif" 2>/dev/null)" = GIF89a ] && ok "headless SIG$sig: the GIF is written" ||
    fail "headless SIG$sig: no GIF"
  grep -q "^ri3plus: stopped by SIG$sig\$" "$work/err.txt" && grep -q " exit $want\$" "$work/err.txt" &&
    ok "headless SIG$sig: one line says so, the trace ends with exit $want" ||
    fail "headless SIG$sig: $(grep '^ri3plus\| exit ' "$work/err.txt")"
done
# Past `ulimit -f` a write fails with its reason; the process is not killed by SIGXFSZ.
data=$(fresh data)
start=$(date +%s%N)
(ulimit -f 64 && exec timeout 20 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" --gif "$work/big.gif" \
  >"$work/out.txt" 2>"$work/err.txt" </dev/null)
code=$? took=$((($(date +%s%N) - start) / 1000000)) err=$(grep '^ri3plus: ' "$work/err.txt")
expect "a GIF past ulimit -f" 2 '^ri3plus: Cannot write file: .*big.gif: cannot write it: file too large$'

# --- FACE.DAT's traps: links and FIFOs where the writer works ------------------------------------------------
data=$(fresh data)
echo "not ours" >"$work/outside.txt"
ln -s "$work/outside.txt" "$data/.FACE.DAT.partial"
ln -s "$work/outside.txt" "$data/FACE.DAT"
mkfifo "$data/.FACE.DAT.tmp"
run 20 --data "$data" --input "$runs/widest.txt"
[ "$code" -eq 0 ] && ok "FACE.DAT traps: the run ends normally" || fail "FACE.DAT traps: exit $code: $err"
[ "$(cat "$work/outside.txt")" = "not ours" ] && ok "FACE.DAT traps: the file outside is untouched" ||
  fail "FACE.DAT traps: the file outside was written"
[ -f "$data/FACE.DAT" ] && [ ! -L "$data/FACE.DAT" ] && ok "FACE.DAT traps: FACE.DAT is a file of its own" ||
  fail "FACE.DAT traps: FACE.DAT is $(stat -c %F "$data/FACE.DAT")"

# --- FACE.DAT keeps its mode ---------------------------------------------------------------------------------
data=$(fresh data)
echo old >"$data/FACE.DAT"
chmod 640 "$data/FACE.DAT"
run 20 --data "$data" --input "$runs/widest.txt"
[ "$(stat -c %a "$data/FACE.DAT")" = 640 ] && ok "FACE.DAT keeps its mode 640" ||
  fail "FACE.DAT's mode became $(stat -c %a "$data/FACE.DAT")"

# --- two runs on one folder at once: FACE.DAT is always one whole face ---------------------------------------
for face in widest narrowest; do
  data=$(fresh "alone-$face")
  run 20 --data "$data" --input "$runs/$face.txt"
  cp "$data/FACE.DAT" "$work/$face.dat"
done
if cmp -s "$work/widest.dat" "$work/narrowest.dat"; then
  fail "the widest and narrowest faces are the same"
else
  data=$(fresh shared)
  mixed=0 failed=0
  for pair in $(seq 20); do
    timeout 30 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" >/dev/null 2>&1 &
    a=$!
    timeout 30 "$ri3plus" --headless --data "$data" --input "$runs/narrowest.txt" >/dev/null 2>&1 &
    b=$!
    wait $a || failed=$((failed + 1))
    wait $b || failed=$((failed + 1))
    cmp -s "$data/FACE.DAT" "$work/widest.dat" || cmp -s "$data/FACE.DAT" "$work/narrowest.dat" ||
      mixed=$((mixed + 1))
  done
  leftovers=$(find "$data" -name '.FACE.DAT*' | wc -l)
  [ $mixed -eq 0 ] && ok "20 pairs at once: FACE.DAT always one whole face" || fail "$mixed of 20 FACE.DATs mixed"
  [ $failed -eq 0 ] && ok "20 pairs at once: every run ended normally" || fail "$failed runs failed"
  [ "$leftovers" -eq 0 ] && ok "20 pairs at once: no temporary file left" || fail "$leftovers temporary files left"
fi

# --- killed at any moment: FACE.DAT is the old face or the new one, never part of one --------------------------
data=$(fresh killed)
cp "$work/narrowest.dat" "$data/FACE.DAT"
partial=0
for n in $(seq 20); do
  timeout 30 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" >/dev/null 2>&1 &
  p=$!
  sleep "$(printf '0.%03d' $((RANDOM % 120)))"  # a whole run takes about 0.1 s
  kill -9 $p 2>/dev/null
  wait $p 2>/dev/null
  cmp -s "$data/FACE.DAT" "$work/widest.dat" || cmp -s "$data/FACE.DAT" "$work/narrowest.dat" ||
    partial=$((partial + 1))
done
[ $partial -eq 0 ] && ok "20 kills: FACE.DAT always one whole face" || fail "$partial of 20 kills left a partial FACE.DAT"

# --- started from a folder removed since: full paths work, a relative one is refused with one line -----------
data=$(fresh data)
rm -f "$work/gone-rec.txt"
gone() {  # gone ARGS...: ri3plus started from a folder removed before it starts
  mkdir -p "$work/gone"
  (cd "$work/gone" && rmdir "$work/gone" && exec timeout 20 "$ri3plus" --headless "$@" >"$work/out.txt" \
    2>"$work/err.txt" </dev/null)
  code=$? took=0 err=$(grep '^ri3plus: ' "$work/err.txt")
}
gone --data "$data" --input "$runs/widest.txt" --record "$work/gone-rec.txt" --shots "$work"
[ $code -eq 0 ] && ok "removed starting folder: the run ends normally" || fail "removed starting folder: exit $code: $err"
cmp -s "$data/FACE.DAT" "$work/widest.dat" && ok "removed starting folder: FACE.DAT is the widest face" ||
  fail "removed starting folder: FACE.DAT is not the widest face"
tail -1 "$work/gone-rec.txt" 2>/dev/null | grep -q '^# the run ended ' && ok "removed starting folder: the recording is written" ||
  fail "removed starting folder: no recording"
gone --data "$data" --input "$runs/widest.txt" --record rel.txt
expect "removed starting folder, a relative --record" 64 \
  '^ri3plus: cannot take --record rel.txt from the starting folder: it is gone; name it from /$'
for shots in --scene-shots "--shot-at 1=a.png" "--input $runs/widest.txt"; do  # the widest run has a shot line
  gone --data "$data" --input "$runs/untouched.txt" $shots
  expect "removed starting folder, shots into it ($shots)" 64 '^ri3plus: the shots go to the starting folder, which is gone'
done

# --- a read-only file system and a full one (in a mount namespace of our own, where we may make one) ---------
if unshare -rm true 2>/dev/null || unshare -m true 2>/dev/null; then
  ns=(unshare -m)
  [ "$(id -u)" -ne 0 ] && ns=(unshare -rm)
  cat >"$work/filesystems.sh" <<'EOS'
set -u
ri3plus=$1 dataset=$2 runs=$3 work=$4
report() { grep '^ri3plus: ' "$work/ns-err.txt"; }
# Read-only: the data folder and the personal folder both on it.
mkdir -p "$work/ro"
mount -t tmpfs -o size=16m tmpfs "$work/ro"
cp -r "$dataset" "$work/ro/data"
echo "the old face" >"$work/ro/data/FACE.DAT"
mkdir -p "$work/ro/share/ri3plus"
mount -o remount,ro "$work/ro"
XDG_DATA_HOME=$work/ro/share timeout 20 "$ri3plus" --headless --data "$work/ro/data" --input "$runs/widest.txt" \
  >/dev/null 2>"$work/ns-err.txt"
echo "read-only $? $(cat "$work/ro/data/FACE.DAT") | $(report)"
# Full: room for the data set, then filled up.
mkdir -p "$work/full"
mount -t tmpfs -o size=4m tmpfs "$work/full"
cp -r "$dataset" "$work/full/data"
echo "the old face" >"$work/full/data/FACE.DAT"
dd if=/dev/zero of="$work/full/filler" bs=64k 2>/dev/null
timeout 20 "$ri3plus" --headless --data "$work/full/data" --input "$runs/widest.txt" >/dev/null 2>"$work/ns-err.txt"
echo "full $? $(cat "$work/full/data/FACE.DAT") | $(report) | $(ls -A "$work/full/data" | grep -c '^\.FACE')"
EOS
  results=$("${ns[@]}" bash "$work/filesystems.sh" "$ri3plus" "$dataset" "$runs" "$work" 2>&1)
  if ! printf '%s\n' "$results" | grep -q '^read-only '; then
    echo "SKIP: cannot make the file systems here: $results"
  else
    while read -r line; do
      case $line in
        "read-only 2 the old face | ri3plus: Cannot write file: "*": read-only file system") ok "$line" ;;
        "full 2 the old face | ri3plus: Cannot write file: FACE.DAT: cannot write it: no space left | 0") ok "$line" ;;
        *) fail "file system case: $line" ;;
      esac
    done <<<"$results"
  fi
else
  echo "SKIP: no mount namespace here for the read-only and full file systems"
fi

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
