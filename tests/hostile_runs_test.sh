#!/usr/bin/env bash
# The real program against hostile data folders, inputs and file systems, and two runs on one folder at once:
# every case ends quickly with its exit status and one line naming the file and the reason, nothing outside
# the data folder is touched, and FACE.DAT is always one whole face.
#   hostile_runs_test.sh RI3PLUS DATA-SET RUNS-FOLDER [PACKAGE-DATA-FOLDER]
# Cases that need root (device nodes, other users' files, the package's own folder) run in mount namespaces
# of their own and as the user nobody where they need an ordinary user; without root or without unshare and
# setpriv they are skipped, each with its reason.
set -u
ri3plus=$(realpath "$1") dataset=$(realpath "$2") runs=$(realpath "$3") package=${4:-/usr/share/games/ri3plus}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"  # the cases run as nobody read the data set from here
# A script's shot lines without --shots write into the folder the run starts in: that is this test's own.
cd "$work" || exit 1
root=false
[ "$(id -u)" -eq 0 ] && root=true
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
as_nobody=false
$root && command -v setpriv >/dev/null && "${nobody[@]}" true 2>/dev/null && as_nobody=true
namespaces=false
$root && unshare -m true 2>/dev/null && namespaces=true
# A sanitizer's run time reads /proc itself: the cases without /proc need a program built without one.
without_proc=true
ldd "$ri3plus" 2>/dev/null | grep -q 'libasan\|libtsan' && without_proc=false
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

# With no display the line says what works: a display, or --headless with a script (without one, it says so).
data=$(fresh data)
env -u DISPLAY -u WAYLAND_DISPLAY "$ri3plus" --data "$data" >/dev/null 2>"$work/err.txt" </dev/null
code=$? took=0 err=$(grep '^ri3plus: ' "$work/err.txt")
expect "no display" 1 '(^ri3plus: no display to open a window on|^ri3plus: this build has no window host).*--headless --input FILE$'
run 10 --data "$data"
expect "--headless with no script" 3 '^ri3plus: the game is waiting for the mouse, which --headless plays only from a script: give one with --input FILE$'

# --- a signal ends a headless run as its end does: the recording and the GIF written, then 128 + N -----------
data=$(fresh data)
# A run of seconds: every shot line writes and flushes a picture.
for _ in $(seq 10000); do printf 'wait 1\nshot s.png\n'; done >"$work/shots.txt"
# on_the_board TRACE: waits until the run tracing into TRACE (a file of its own, never one an earlier run
# left) is on the first board, long after it set up its signals.
on_the_board() {
  for _ in $(seq 200); do grep -q 'begin FaceShapeBoard' "$1" 2>/dev/null && return; sleep 0.05; done
}
for sig in TERM HUP INT QUIT USR1 ALRM; do
  rm -f "$work/rec.txt" "$work/run.gif"
  trace=$work/trace-$sig.txt
  env --default-signal=$sig "$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" \
    --record "$work/rec.txt" --gif "$work/run.gif" >/dev/null 2>"$trace" </dev/null &
  p=$!
  on_the_board "$trace"
  kill -$sig $p
  wait $p
  code=$? want=$((128 + $(kill -l $sig)))
  [ $code -eq $want ] && ok "headless SIG$sig: exit $code" || fail "headless SIG$sig: exit $code, expected $want"
  tail -1 "$work/rec.txt" 2>/dev/null | grep -q '^# the run ended ' && ok "headless SIG$sig: the recording is written" ||
    fail "headless SIG$sig: no whole recording"
  [ "$(head -c 6 "$work/run.gif" 2>/dev/null)" = GIF89a ] && ok "headless SIG$sig: the GIF is written" ||
    fail "headless SIG$sig: no GIF"
  grep -q "^ri3plus: stopped by SIG$sig\$" "$trace" && grep -q " exit $want\$" "$trace" &&
    ok "headless SIG$sig: one line says so, the trace ends with exit $want" ||
    fail "headless SIG$sig: $(grep '^ri3plus\| exit ' "$trace")"
done
# A stop signal the program was started ignoring stays ignored (nohup's SIGHUP; a background job of a shell
# without job control, as this one, is started with SIGINT ignored): the run goes on until a SIGTERM.
for sig in HUP INT; do
  trace=$work/trace-ignored-$sig.txt
  case $sig in
    HUP) nohup "$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" \
      >/dev/null 2>"$trace" </dev/null & ;;
    INT) "$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" \
      >/dev/null 2>"$trace" </dev/null & ;;
  esac
  p=$!
  on_the_board "$trace"
  ignored=$(awk '/^SigIgn:/ {print $2}' /proc/$p/status 2>/dev/null)
  if [ -n "$ignored" ] && (((16#$ignored >> ($(kill -l $sig) - 1)) & 1)); then
    kill -$sig $p
    sleep 0.3
    kill -0 $p 2>/dev/null && ok "started with SIG$sig ignored: SIG$sig does not stop the run" ||
      fail "started with SIG$sig ignored: SIG$sig stopped the run ($(grep '^ri3plus' "$trace"))"
    kill -TERM $p
    wait $p
    code=$?
    [ $code -eq 143 ] && ok "started with SIG$sig ignored: SIGTERM still stops it" ||
      fail "started with SIG$sig ignored: exit $code after SIGTERM, expected 143"
  else
    echo "SKIP: the run was not started with SIG$sig ignored here"
    kill -KILL $p
    wait $p 2>/dev/null
  fi
done
# A second stop signal while the files are written ends the program at once: here the GIF goes into a FIFO
# whose reader never reads, and would wait for ever.
rm -f "$work/stuck-fifo" && mkfifo "$work/stuck-fifo"
exec 3<>"$work/stuck-fifo"  # a reader that takes nothing
trace=$work/trace-second.txt
"$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" --gif "$work/stuck-fifo" \
  >/dev/null 2>"$trace" </dev/null &
p=$!
on_the_board "$trace"
kill -TERM $p
sleep 0.5
if ! kill -0 $p 2>/dev/null; then
  fail "a second signal: the run ended at the first, with its GIF unread ($(grep '^ri3plus' "$trace"))"
  wait $p
else
  start=$(date +%s%N)
  kill -TERM $p
  for _ in $(seq 500); do kill -0 $p 2>/dev/null || break; sleep 0.01; done
  took=$((($(date +%s%N) - start) / 1000000))
  kill -0 $p 2>/dev/null && kill -KILL $p
  wait $p
  code=$?
  [ $code -eq 143 ] && [ $took -lt 500 ] && ok "a second signal while the GIF is written: exit $code in $took ms" ||
    fail "a second signal while the GIF is written: exit $code after $took ms, expected 143 at once"
fi
exec 3<&-
# The recording goes to its file as the run goes: through a FIFO, its first lines come before the run ends.
rm -f "$work/rec-fifo" && mkfifo "$work/rec-fifo"
cat "$work/rec-fifo" >"$work/rec-streamed.txt" &
reader=$!
trace=$work/trace-fifo.txt
"$ri3plus" --headless --trace --data "$data" --input "$work/shots.txt" --shots "$work" --record "$work/rec-fifo" \
  >/dev/null 2>"$trace" </dev/null &
p=$!
on_the_board "$trace"
head -1 "$work/rec-streamed.txt" | grep -q '^# ri3plus .* recording, started at ' &&
  ok "--record into a FIFO: the recording comes while the run goes on" ||
  fail "--record into a FIFO: nothing came while the run went on"
kill -TERM $p
wait $p
wait $reader
tail -1 "$work/rec-streamed.txt" | grep -q '^# the run ended ' && ok "--record into a FIFO: the recording ends whole" ||
  fail "--record into a FIFO: the recording ends with '$(tail -1 "$work/rec-streamed.txt")'"
# Past `ulimit -f` a write fails with its reason; the process is not killed by SIGXFSZ.
data=$(fresh data)
start=$(date +%s%N)
(ulimit -f 64 && exec timeout 20 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" --gif "$work/big.gif" \
  >"$work/out.txt" 2>"$work/err.txt" </dev/null)
code=$? took=$((($(date +%s%N) - start) / 1000000)) err=$(grep '^ri3plus: ' "$work/err.txt")
expect "a GIF past ulimit -f" 2 '^ri3plus: Cannot write file: .*big.gif: cannot write it: file too large$'
# Memory running out while a large GIF is made, wherever it runs out: the process never aborts, the animation
# or the game is given up with its own line and the recording is written. Each run is given the address space
# the same run needs without the GIF (found by halving, in runs of milliseconds) and from nothing to 64 MB
# more, so that memory runs out soon and at another place each time: a thread that cannot start, the
# animation's first frames, a data file read, a scene's pictures; the run then ends in a fraction of a second.
oom_run() {  # oom_run KB [ARGS...]: the widest run within KB of address space, recorded
  local limit=$1
  shift
  rm -f "$work/oom-rec.txt"
  (ulimit -v "$limit" && exec "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" \
    --record "$work/oom-rec.txt" "$@" >/dev/null 2>"$work/err.txt" </dev/null)
}
low=0 high=$((1024 * 1024))
if ! oom_run $high; then
  echo "SKIP: memory running out making a GIF: no run ends within 1 GB of address space (a sanitizer's run time reserves more)"
else
  while [ $((high - low)) -gt 64 ]; do
    mid=$(((low + high) / 2))
    if oom_run $mid; then high=$mid; else low=$mid; fi
  done
  aborted=0 given_up=0 places=()
  for more in 0 128 256 512 1024 2048 3072 4096 6144 8192 12288 16384 24576 32768 49152 65536; do
    oom_run $((high + more)) --gif "$work/oom.gif" --gif-scale 8
    code=$? err=$(grep '^ri3plus: ' "$work/err.txt")
    what="out of memory making a GIF, $more KB more than the run needs"
    case $code in
      0) ;;
      2) printf '%s\n' "$err" | grep -qE '^ri3plus: (out of memory|Cannot read file: .*: out of memory)' ||
        fail "$what: '$err'" ;;
      *) aborted=$((aborted + 1)) && fail "$what: exit $code ($(head -c 200 "$work/err.txt"))" ;;
    esac
    case $err in *"while making the animation"*) given_up=$((given_up + 1)) ;; esac
    places+=("${err:-none}")
    tail -1 "$work/oom-rec.txt" 2>/dev/null | grep -q '^# the run ended ' || fail "$what: no recording"
  done
  kinds=$(printf '%s\n' "${places[@]}" | sed 's/ for its [0-9]* bytes$//' | sort -u | wc -l)
  [ $aborted -eq 0 ] && ok "out of memory making a GIF: 16 runs from $high KB, none aborted, every recording written, $kinds reports"
  [ $given_up -gt 0 ] && ok "out of memory making a GIF: the animation given up in $given_up runs" ||
    fail "out of memory making a GIF: the animation was never given up, the case proves nothing of it: ${places[*]}"
fi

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

# --- two runs on one folder at once: each shows the face it measured; FACE.DAT is always one whole face ------
shaded() { ls "$1"/*ShadedFace.png; }
for face in widest narrowest; do
  data=$(fresh "alone-$face")
  mkdir -p "$work/shots-$face"
  run 20 --data "$data" --input "$runs/$face.txt" --scene-shots --shots "$work/shots-$face"
  cp "$data/FACE.DAT" "$work/$face.dat"
  cp "$(shaded "$work/shots-$face")" "$work/$face-shaded.png"
done
if cmp -s "$work/widest.dat" "$work/narrowest.dat" || cmp -s "$work/widest-shaded.png" "$work/narrowest-shaded.png"
then
  fail "the widest and narrowest faces are the same"
else
  data=$(fresh shared)
  mixed=0 wrong=0 failed=0
  # The faces shown are looked at in the first five pairs: a run that read back another's FACE.DAT showed the
  # other's face in every pair when it was tried. The writes race in all thirty, the rest without the scenes'
  # pictures, which took most of the processor time and are no part of the race.
  for pair in $(seq 30); do
    rm -rf "$work/shots-a" "$work/shots-b"
    mkdir "$work/shots-a" "$work/shots-b"
    shots=()
    [ "$pair" -le 5 ] && shots=(--scene-shots)
    timeout 30 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" "${shots[@]}" --shots "$work/shots-a" \
      >/dev/null 2>"$work/a.err" &
    a=$!
    timeout 30 "$ri3plus" --headless --data "$data" --input "$runs/narrowest.txt" "${shots[@]}" --shots "$work/shots-b" \
      >/dev/null 2>"$work/b.err" &
    b=$!
    wait $a || { failed=$((failed + 1)) && echo "a run failed: $(cat "$work/a.err")"; }
    wait $b || { failed=$((failed + 1)) && echo "a run failed: $(cat "$work/b.err")"; }
    cmp -s "$data/FACE.DAT" "$work/widest.dat" || cmp -s "$data/FACE.DAT" "$work/narrowest.dat" ||
      mixed=$((mixed + 1))
    if [ "$pair" -le 5 ]; then
      cmp -s "$(shaded "$work/shots-a")" "$work/widest-shaded.png" || wrong=$((wrong + 1))
      cmp -s "$(shaded "$work/shots-b")" "$work/narrowest-shaded.png" || wrong=$((wrong + 1))
    fi
  done
  leftovers=$(find "$data" -name '.FACE.DAT*' | wc -l)
  [ $mixed -eq 0 ] && ok "30 pairs at once: FACE.DAT always one whole face" || fail "$mixed of 30 FACE.DATs mixed"
  [ $wrong -eq 0 ] && ok "5 pairs at once: every run showed the face it measured" ||
    fail "5 pairs at once: $wrong of 10 runs showed another run's face"
  [ $failed -eq 0 ] && ok "30 pairs at once: every run ended normally" || fail "$failed runs failed"
  [ "$leftovers" -eq 0 ] && ok "30 pairs at once: no temporary file left" || fail "$leftovers temporary files left"
fi

# --- killed at any moment: FACE.DAT is the old face or the new one, never part of one --------------------------
data=$(fresh killed)
cp "$work/narrowest.dat" "$data/FACE.DAT"
partial=0
for n in $(seq 20); do
  # The game itself, not under timeout: killing a timeout would leave the game running to its end.
  "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" >/dev/null 2>&1 &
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

# --- a device, FIFO or folder in a written file's place is never replaced ---------------------------------------
data=$(fresh data)
mkfifo "$data/FACE.DAT"
run 20 --data "$data" --input "$runs/widest.txt"
expect "FACE.DAT a FIFO" 2 '^ri3plus: Cannot write file: FACE.DAT: a FIFO has that name$'
[ -p "$data/FACE.DAT" ] && ok "FACE.DAT a FIFO: still a FIFO" || fail "FACE.DAT a FIFO: now $(stat -c %F "$data/FACE.DAT")"
# Streams the user names are written where they are: a FIFO with a reader, one without, standard output.
data=$(fresh data)
mkfifo "$work/rec.fifo"
timeout 30 cat "$work/rec.fifo" >"$work/rec.from-fifo" &
reader=$!
run 20 --data "$data" --input "$runs/widest.txt" --record "$work/rec.fifo"
wait $reader
[ "$code" -eq 0 ] && [ -p "$work/rec.fifo" ] && head -1 "$work/rec.from-fifo" | grep -q '^# ri3plus' &&
  ok "--record FIFO with a reader: the recording came through it, the FIFO kept" ||
  fail "--record FIFO with a reader: exit $code, $(head -c 100 "$work/rec.from-fifo"), $(stat -c %F "$work/rec.fifo")"
run 20 --data "$data" --input "$runs/widest.txt" --record "$work/rec.fifo"
expect "--record FIFO without a reader" 2 "^ri3plus: Cannot write file: $work/rec.fifo: a FIFO with no reader$"
# As root, in a mount namespace with a /dev of its own (a program that did replace them replaces only these):
# the device nodes stay devices, and /dev/stdout a link to the descriptor.
if $namespaces; then
  cat >"$work/devices.sh" <<'EOS'
set -u
ri3plus=$1 data=$2 runs=$3 work=$4
mount --make-rprivate /
mount -t tmpfs devices /dev
mknod -m666 /dev/null c 1 3
mknod -m666 /dev/full c 1 7
ln -s /proc/self/fd /dev/fd
ln -s /proc/self/fd/1 /dev/stdout
timeout 20 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" --record /dev/stdout </dev/null \
  >"$work/stdout.txt" 2>/dev/null
echo "--record /dev/stdout $? $(stat -c %F /dev/stdout) | $(grep -c '^# ri3plus' "$work/stdout.txt")"
for what in "--record /dev/null" "--gif /dev/null" "--gif /dev/full" "--record /dev/full"; do
  timeout 20 "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" $what </dev/null >/dev/null 2>"$work/dev-err.txt"
  echo "$what $? $(stat -c %F "${what#* }") | $(grep '^ri3plus: ' "$work/dev-err.txt")"
done
EOS
  while read -r line; do
    case $line in
      "--record /dev/null 0 character special file |" | "--gif /dev/null 0 character special file |") ok "$line" ;;
      "--gif /dev/full 2 character special file | ri3plus: Cannot write file: /dev/full: cannot write it: no space left") ok "$line" ;;
      "--record /dev/stdout 0 symbolic link | 1") ok "$line: the recording on standard output" ;;
      "--record /dev/full 2 character special file | ri3plus: Cannot write file: /dev/full: cannot write it: no space left") ok "$line" ;;
      *) fail "device case: $line" ;;
    esac
  done < <(unshare -m bash "$work/devices.sh" "$ri3plus" "$(fresh data)" "$runs" "$work" 2>&1)
else
  echo "SKIP: device nodes need root and a mount namespace"
fi

# --- names of every legal length -----------------------------------------------------------------------------
data=$(fresh data)
long=$(printf 'r%.0s' $(seq 250))
run 20 --data "$data" --input "$runs/widest.txt" --record "$work/$long"
[ "$code" -eq 0 ] && [ -s "$work/$long" ] && ok "--record with a 250-character name: written" ||
  fail "--record with a 250-character name: exit $code: $err"
rm -f "$work/$long"

# --- the package's data folder, and any folder not the user's to write, are never written, even by root -------
data=$(fresh readonly-bits)
chmod 555 "$data"
XDG_DATA_HOME=$work/xdg-bits run 20 --data "$data" --input "$runs/widest.txt"
[ "$code" -eq 0 ] && [ ! -e "$data/FACE.DAT" ] && [ -f "$work/xdg-bits/ri3plus/FACE.DAT" ] &&
  ok "a 0555 data folder: FACE.DAT in the personal folder, not in it" ||
  fail "a 0555 data folder: exit $code, FACE.DAT in it: $(ls "$data/FACE.DAT" 2>&1)"
chmod 755 "$data"
if $namespaces; then
  # The package's folder made where the package puts it, in a mount namespace of its own; reached by --data,
  # by starting in it, through a copy of the program elsewhere (as a hard link would), and without /proc.
  over=$(dirname "$package")
  while [ ! -d "$over" ]; do over=$(dirname "$over"); done
  case $over in
    / | /usr) echo "SKIP: the package's folder $package has no parent that may be covered" ;;
    *)
      cp "$ri3plus" "$work/ri3plus-copy"
      cat >"$work/package.sh" <<'EOS'
set -u
ri3plus=$1 dataset=$2 runs=$3 work=$4 package=$5 over=$6
mount --make-rprivate /
mount -t tmpfs packaged "$over"
mkdir -p "$package"
cp -r "$dataset"/. "$package"
check() {  # check WHAT COMMAND...: runs it, says whether the package's folder was written
  local what=$1
  shift
  rm -rf "$work/xdg-package"
  (cd "$package" && XDG_DATA_HOME=$work/xdg-package timeout 20 "$@" --headless --input "$runs/widest.txt" \
    </dev/null >/dev/null 2>&1)
  echo "$what: exit $?, in the package: $(ls "$package" | grep -ci '^face.dat'), personal: $(ls "$work/xdg-package/ri3plus" 2>/dev/null | wc -l)"
}
check "--data" "$ri3plus" --data "$package"
check "started in it, a copy of the program" "$work/ri3plus-copy"
if [ "$without_proc" = true ]; then
  mount -t tmpfs noproc /proc
  check "--data, no /proc" "$ri3plus" --data "$package"
  check "started in it, no /proc" "$ri3plus"
fi
EOS
      while read -r line; do
        case $line in
          *": exit 0, in the package: 0, personal: 1") ok "the package's folder: $line" ;;
          *) fail "the package's folder: $line" ;;
        esac
      done < <(without_proc=$without_proc unshare -m bash "$work/package.sh" "$ri3plus" "$dataset" "$runs" "$work" \
        "$package" "$over" 2>&1)
      $without_proc || echo "SKIP: the package's folder without /proc: a sanitizer's run time needs /proc"
      ;;
  esac
else
  echo "SKIP: the package's folder needs root and a mount namespace to be made"
fi

# --- the face folder must be the user's own: another user's link in a shared home sends nothing elsewhere ----
if $root; then
  data=$(fresh readonly-bits)
  chmod 555 "$data"
  mkdir -p "$work/shared-home/.local/share" "$work/theirs"
  chmod 777 "$work/theirs"
  ln -s "$work/theirs" "$work/shared-home/.local/share/ri3plus"
  chown -h 65534:65534 "$work/shared-home/.local/share/ri3plus" "$work/theirs"
  HOME=$work/shared-home XDG_DATA_HOME='' run 20 --data "$data" --input "$runs/widest.txt"
  expect "another user's link at .local/share/ri3plus" 2 \
    "^ri3plus: Cannot write file: FACE.DAT: the folder $work/shared-home/.local/share/ri3plus is not yours \(a symbolic link of user nobody\)$"
  [ -z "$(ls -A "$work/theirs")" ] && ok "another user's link: nothing written into their folder" ||
    fail "another user's link: their folder holds $(ls -A "$work/theirs")"
  chmod 755 "$data"
else
  echo "SKIP: another user's link needs root to be made"
fi

# --- data that cannot be read, said with the reason ----------------------------------------------------------
if $as_nobody; then
  for bits in 000 111 333; do
    data=$(fresh "closed-$bits")
    chmod "$bits" "$data"
    timeout 20 "${nobody[@]}" "$ri3plus" --headless --data "$data" >/dev/null 2>"$work/err.txt" </dev/null
    code=$? took=0 err=$(grep '^ri3plus: ' "$work/err.txt")
    expect "a data folder of mode $bits, as nobody" 1 \
      "^ri3plus: [A-Za-z0-9]+\.[A-Za-z]+ not found\. \(The folder .*closed-$bits cannot be read: permission denied\.\)$"
    chmod 755 "$data"
  done
  data=$(fresh unreadable)
  chmod 000 "$data/BOARD1.SPR"
  timeout 20 "${nobody[@]}" "$ri3plus" --headless --data "$data" --input "$work/board1.txt" >/dev/null \
    2>"$work/err.txt" </dev/null
  code=$? took=0 err=$(grep '^ri3plus: ' "$work/err.txt")
  expect "an unreadable data file, as nobody" 2 '^ri3plus: Cannot read file: BOARD1.SPR: permission denied$'
else
  echo "SKIP: the unreadable cases need root and setpriv to run as an ordinary user"
fi

# --- without /proc, a kill leaves no temporary copy behind, or the next run removes it -------------------------
if $namespaces && $as_nobody && $without_proc; then
  cat >"$work/noproc.sh" <<'EOS'
set -u
ri3plus=$1 data=$2 runs=$3 work=$4
shift 4
mount --make-rprivate /
mount -t tmpfs noproc /proc
out=$work/noproc-out
mkdir -p "$out" && chmod 777 "$out"
export XDG_DATA_HOME=$out  # FACE.DAT, and the script's shot, where nobody may write them
cd "$out"
seen=0
for n in 1 2 3 4 5 6; do
  rm -f "$work/noproc-trace.txt"
  "$@" "$ri3plus" --headless --trace --data "$data" --input "$runs/widest.txt" --gif "$out/big.gif" \
    </dev/null >/dev/null 2>"$work/noproc-trace.txt" &
  p=$!
  if [ $n -le 3 ]; then
    # Killed the moment a named copy shows (a run that never shows one ends by itself), looked for without a
    # pause from the farewell on: the GIF is written as the run ends, and until then the looking would only
    # take a processor from the run. Where the unnamed file must be copied into a named one (before Linux
    # 6.10, without /proc) the copy is in sight while it is written and flushed, and is seen in every run at
    # the screen's own size; where the file is named by its descriptor, only between that and the rename.
    while kill -0 $p 2>/dev/null && ! grep -q 'begin Farewell' "$work/noproc-trace.txt" 2>/dev/null; do sleep 0.02; done
    while kill -0 $p 2>/dev/null; do
      if compgen -G "$out/.big.gif.*" >/dev/null; then
        kill -9 $p
        seen=$((seen + 1))
        break
      fi
    done
  else
    sleep "0.$((RANDOM % 10))"  # or at a moment of its own: a run takes a few tenths of a second to a second
    kill -9 $p 2>/dev/null
  fi
  wait $p 2>/dev/null
done
left=$(ls -A "$out" | grep -c '^\.big\.gif\.')
"$@" "$ri3plus" --headless --data "$data" --input "$runs/widest.txt" --gif "$out/big.gif" </dev/null >/dev/null 2>&1
code=$?
echo "seen $seen left-after-kills $left left-after-next-run $(ls -A "$out" | grep -c '^\.big\.gif\.') exit $code"
EOS
  data=$(fresh noproc-data)
  chmod -R a+rX "$data"
  result=$(unshare -m bash "$work/noproc.sh" "$ri3plus" "$data" "$runs" "$work" "${nobody[@]}" 2>&1)
  case $result in
    *"left-after-next-run 0 exit 0") ok "no /proc, as nobody, kills mid-GIF: $result" ;;
    *) fail "no /proc, as nobody, kills mid-GIF: $result" ;;
  esac
else
  echo "SKIP: hiding /proc needs root and a mount namespace, setpriv to run as nobody, and a program built without a sanitizer"
fi

# --- a NUL in a script is shown, not cut at -------------------------------------------------------------------
printf 'wait 1\nmo\0ve 1 2\n' >"$work/nul.txt"
run 10 --data "$(fresh data)" --input "$work/nul.txt"
expect "a NUL in the script" 64 "^ri3plus: $work/nul.txt:2: unknown command 'mo\\\\x00ve'\$"
# A shot's name with a NUL would be cut there by the system: notes.txt replaced with a PNG, FACE.DAT too.
data=$(fresh data)
echo "my notes" >"$work/notes.txt"
for name in notes.txt FACE.DAT; do
  printf 'wait 100\nshot %s\0.png\n' "$name" >"$work/nul-shot.txt"
  run 10 --data "$data" --input "$work/nul-shot.txt" --shots "$work"
  expect "a NUL in a shot's name ($name)" 64 \
    "^ri3plus: $work/nul-shot.txt:2: 'shot' wants a file name without control bytes, not '$name\\\\x00.png'\$"
done
[ "$(cat "$work/notes.txt")" = "my notes" ] && [ ! -e "$work/FACE.DAT" ] &&
  ok "a NUL in a shot's name: nothing of the folder replaced" || fail "a NUL in a shot's name: a file was written"
# A script saved with a UTF-8 byte-order mark plays as without it.
printf '\xEF\xBB\xBFwait 100\nshot marked.png\n' >"$work/bom.txt"
rm -f "$work/marked.png"
run 10 --data "$data" --input "$work/bom.txt" --shots "$work"
expect "a script with a byte-order mark" 3 "^ri3plus: the input script has ended"
[ -s "$work/marked.png" ] && ok "a script with a byte-order mark: its shot taken" || fail "a byte-order mark: no shot"

# --- a script within the bound is read within the memory documented, whatever its lines ----------------------
# 64 MiB of the shortest command lines, or of nothing but newlines, each script ending in a bad line so that
# the run ends once it is read: the report names that line, and no "out of memory", within 450 MB of address
# space (the documented peak of 415 MB and the program's own).
yes '0 0 0' | head -c $((64 * 1024 * 1024 - 16)) >"$work/shortest-lines.txt"
head -c $((60 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >"$work/newlines.txt"
for script in shortest-lines newlines; do
  printf 'bad line\n' >>"$work/$script.txt"
  lines=$(wc -l <"$work/$script.txt")
  start=$(date +%s%N)
  (ulimit -v 450000 && exec "$ri3plus" --headless --data "$data" --input "$work/$script.txt" \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null)
  code=$? took=$((($(date +%s%N) - start) / 1000000)) err=$(grep '^ri3plus: ' "$work/err.txt")
  expect "64 MiB of $script in 450 MB" 64 "^ri3plus: $work/$script.txt:$lines: unknown command 'bad'\$"
  rm -f "$work/$script.txt"
done

[ $failures -eq 0 ] && echo "PASS" || { echo "$failures check(s) failed"; exit 1; }
