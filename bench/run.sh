#!/usr/bin/env bash
# Measures Quendrix against the tools a sysop already has, side by side in one
# run, and prints the ratios of the medians:
#   log scan  a normal run right after a reset, over 256 MiB SYSOP.LOGs
#             that grew since, against `wc -l` and `grep -c "Hung Up"` on
#             the same log:
#               calls     a board's usual calls (the sample-board tool)
#               capitals  names in capitals, lines full of capital T and H
#               failed    the same, every logon failed: no mark in the log
#               one line  the calls with no line breaks
#               searched  the calls, in place of the log the last run read
#                         (deleted and started anew): what it read last is
#                         not in the log, and the run looks for it through
#                         the whole log as it scans it
#   one call  a normal run on a typical board whose log grew by one call,
#             against `cat` of the five files it reads to /dev/null plus one
#             `sync -f` of the board's directory; the same run after a failed
#             logon; the flushes each makes (strace), the closing sweep's busy
#             wait (the gap strace sees before its last output), and a start
#             and stop of the program where there is no STATUS.DAT
#   runner    quendrix --watch on a real board: 200 requests, each after one
#             call, from the request's creation to its outcome's name
#             (bench/runner_latency.cpp), then 10 s of nothing: processor
#             time and context switches from /proc; and backlogs of 300 and
#             10,000 requests waiting at its start: processor time a request
#   memory    peak resident memory (GNU time) of the log scan over 16 MiB,
#             256 MiB and 1 GiB logs, and of a call on a 100,000-row screen
#   bash bench/run.sh [RUNS]      (default 10 runs a command, 50 for a call)
# The one-call and runner boards must be on ext4 on a disk, where a flush
# waits for the disk: the work directory (under $BENCH_DIR, default
# /var/tmp) when it is ext4, else a loop-mounted ext4 image made in it (as
# root; BENCH_EXT4_IMAGE=1 always makes one, =0 never).
# QUENDRIX_BENCH_BINARY=path measures another build of the program (say, an
# older one) with the same boards. Not a test: it reports, it does not fail.
# Needs about 1.1 GB of disk at its peak (four 256 MiB logs, later one of
# 1 GiB), and 512 MiB more, sparse, for an ext4 image.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
requests=${BENCH_REQUESTS:-200}
idle_seconds=10

# Without a controlling terminal, as under a board's batch file: no console
# drawing in the figures, and the terminal left alone.
if [ -z "${QUENDRIX_BENCH_DETACHED:-}" ] && [ -t 0 -o -t 1 ]; then
  QUENDRIX_BENCH_DETACHED=1 exec setsid -w bash "$0" "$@" </dev/null
fi

bash tools/install-deps.sh bench
echo "Building the release binary..."
cmake --preset release >/dev/null
cmake --build --preset release -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
quendrix=${QUENDRIX_BENCH_BINARY:-$PWD/build/release/src/quendrix}
sampleboard=$PWD/build/release/tools/sampleboard

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/quendrix-bench.XXXXXX")
cleanup() {
  if mountpoint -q "$work/ext4" 2>/dev/null; then umount "$work/ext4" || true; fi
  [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

g++-12 -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Werror \
  -o "$work/runner_latency" bench/runner_latency.cpp
have_strace=$(command -v strace >/dev/null && echo 1 || echo "")

median() {  # CSV from hyperfine: the median of command number $2 (from 1)
  awk -F, -v n="$2" 'NR == n + 1 { print $4 }' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
middle() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fs_type() { df --output=fstype "$1" 2>/dev/null | tail -1 | tr -d ' ' || stat -f -c %T "$1"; }

# A board reset on an empty log, which then grew by N bytes of calls; with
# a third argument, that file is the log instead.
make_board() {
  local dir=$1 bytes=$2 log=${3:-}
  "$sampleboard" create "$dir"
  (cd "$dir" && "$quendrix" LOGON1.ANS RESET >/dev/null)
  if [ -n "$log" ]; then
    mv "$log" "$dir/logs/SYSOP.LOG"
  else
    "$sampleboard" biglog "$dir" --bytes "$bytes"
  fi
  save_state "$dir"
}
# A board reset after a call, whose log was then replaced by a copy of the
# file $2 (a copy, not a second name: a run as root reads no file of
# Telegard's by a second name).
make_searched_board() {
  local dir=$1 log=$2
  "$sampleboard" create "$dir"
  "$sampleboard" call "$dir" --name "Dark Rider" --number 17 --posts 1
  (cd "$dir" && "$quendrix" LOGON1.ANS RESET >/dev/null)
  rm "$dir/logs/SYSOP.LOG"
  cp --reflink=auto "$log" "$dir/logs/SYSOP.LOG"
  save_state "$dir"
}
# The board's tally and screen as they are now, put back before every run.
save_state() {
  cp "$1/gfiles/QUENDRIX.DAT" "$1/tally.reset"
  cp "$1/afiles/LOGON1.ANS" "$1/screen.reset"
  # The screen's plain copy, where the program keeps one.
  rm -f "$1/plain.reset"
  if [ -e "$1/afiles/LOGON1.MSG" ]; then cp "$1/afiles/LOGON1.MSG" "$1/plain.reset"; fi
  # On disk before the run, as the previous run left them on a real board,
  # so that the run's own flushes do not pay for the benchmark's copies.
  {
    printf 'cp %s/tally.reset %s/gfiles/QUENDRIX.DAT\ncp %s/screen.reset %s/afiles/LOGON1.ANS\n' "$1" "$1" "$1" "$1"
    if [ -e "$1/plain.reset" ]; then
      printf 'cp %s/plain.reset %s/afiles/LOGON1.MSG\nsync %s/afiles/LOGON1.MSG\n' "$1" "$1" "$1"
    fi
    printf 'sync %s/gfiles %s/afiles %s/gfiles/QUENDRIX.DAT %s/afiles/LOGON1.ANS\n' "$1" "$1" "$1" "$1"
  } >"$1/restore.sh"
}
restore() { echo "sh $1/restore.sh"; }

big=$((256 * 1024 * 1024))
echo "Making boards with 256 MiB logs (calls, capitals, failed, one line) and a 16 MiB one..."
make_board "$work/calls" "$big"
bash bench/make_log.sh capitals "$big" "$work/capitals.log"
make_board "$work/capitals" "$big" "$work/capitals.log"
bash bench/make_log.sh capitals-failed "$big" "$work/failed.log"
make_board "$work/failed" "$big" "$work/failed.log"
bash bench/make_log.sh one-line "$big" "$work/one-line.log" "$work/calls/logs/SYSOP.LOG"
make_board "$work/one-line" "$big" "$work/one-line.log"
make_board "$work/small" $((16 * 1024 * 1024))
make_searched_board "$work/searched" "$work/calls/logs/SYSOP.LOG"

# The scan of one board's log against wc -l and grep -c on the same file:
# the medians in seconds go into scan_s, wc_s and grep_s under the board's name.
declare -A scan_s wc_s grep_s
measure_scan() {
  local name=$1 dir=$work/$1
  echo "Log scan, $name (256 MiB, $runs runs each)..."
  # --output=pipe: grep stops at the first match when its output is /dev/null.
  (cd "$dir" && hyperfine -N --output=pipe --warmup 2 --runs "$runs" --export-csv "$work/scan-$name.csv" \
    --prepare "$(restore "$dir")" "$quendrix LOGON1.ANS" \
    --prepare true "wc -l logs/SYSOP.LOG" \
    --prepare true "grep -c 'Hung Up' logs/SYSOP.LOG" >"$work/scan-$name.txt")
  scan_s[$name]=$(median "$work/scan-$name.csv" 1)
  wc_s[$name]=$(median "$work/scan-$name.csv" 2)
  grep_s[$name]=$(median "$work/scan-$name.csv" 3)
}
logs=(calls capitals failed one-line searched)
for name in "${logs[@]}"; do measure_scan "$name"; done

peak() {  # the largest peak resident set of three runs, in KiB
  local dir=$1 most=0 kib
  for _ in 1 2 3; do
    sh "$dir/restore.sh"
    kib=$(cd "$dir" && /usr/bin/time -f %M "$quendrix" LOGON1.ANS 2>&1 >/dev/null | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
echo "Peak memory, 16 MiB and 256 MiB logs, and a search through the 256 MiB one..."
mem_small=$(peak "$work/small")
mem_big=$(peak "$work/calls")
mem_searched=$(peak "$work/searched")

# The 1 GiB log is the calls log four times over, grown in place so that the
# disk never holds more than about 1.1 GB.
echo "Peak memory, 1 GiB log..."
rm -rf "$work/capitals" "$work/failed" "$work/one-line" "$work/searched"
mv "$work/calls/logs/SYSOP.LOG" "$work/huge.log"
rm -rf "$work/calls"
for _ in 1 2 3; do head -c "$big" "$work/huge.log" >>"$work/huge.log"; done
make_board "$work/huge" 0 "$work/huge.log"
mem_huge=$(peak "$work/huge")
rm -rf "$work/huge"

# Where the flushes of a call and of the runner go.
work_fs=$(fs_type "$work")
disk=$work
disk_said="$work_fs, in $work"
want_image=${BENCH_EXT4_IMAGE:-auto}
if [ "$want_image" = 1 ] || { [ "$want_image" = auto ] && [ "$work_fs" != ext4 ]; }; then
  echo "Making a loop-mounted ext4 image in $work ($work_fs)..."
  image_problem=""
  if [ "$(id -u)" -ne 0 ]; then
    image_problem="not root"
  elif ! { truncate -s 512M "$work/ext4.img" &&
           mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$work/ext4.img" &&
           mkdir -p "$work/ext4" && mount -o loop "$work/ext4.img" "$work/ext4"; } 2>"$work/image.err"; then
    image_problem=$(tr '\n' ' ' <"$work/image.err")
  fi
  if [ -z "$image_problem" ]; then
    disk=$work/ext4
    disk_said="$(fs_type "$disk"), a loop-mounted image in $work ($work_fs)"
    case "$work_fs" in tmpfs | ramfs) disk_said+="; its flushes reach memory, not a disk" ;; esac
  else
    disk_said+="; no ext4 image ($image_problem), so the flushes are this file system's"
  fi
fi

echo "One call on a typical board ($((runs * 5)) runs each)..."
# A busy day's log; the tally at its end; then one more call, or a failed logon.
typical_board() {
  make_board "$1" 60000
  (cd "$1" && "$quendrix" LOGON1.ANS >/dev/null)
  save_state "$1"
}
typical=$disk/typical
typical_board "$typical"
"$sampleboard" call "$typical" --name "Dark Rider" --number 17 --posts 1 --downloads 1 --dlk 230
nologon=$disk/no-logon
typical_board "$nologon"
"$sampleboard" call "$nologon" --name "Line Noise" --number 9 --failed
five_files="STATUS.DAT gfiles/QUENDRIX.DAT afiles/LOGON1.ANS logs/SYSOP.LOG gfiles/LASTON.DAT"
(cd "$typical" && hyperfine -N --output=pipe --warmup 3 --runs "$((runs * 5))" --export-csv "$work/call.csv" \
  --prepare "$(restore "$typical")" "$quendrix LOGON1.ANS" \
  --prepare "$(restore "$typical")" "cat $five_files" \
  --prepare "$(restore "$typical")" "sync -f ." >"$work/call.txt")
call=$(median "$work/call.csv" 1)
cat_baseline=$(median "$work/call.csv" 2)
sync_baseline=$(median "$work/call.csv" 3)
(cd "$nologon" && hyperfine -N --output=pipe --warmup 3 --runs "$((runs * 5))" --export-csv "$work/no-logon.csv" \
  --prepare "$(restore "$nologon")" "$quendrix LOGON1.ANS" >"$work/no-logon.txt")
no_logon=$(median "$work/no-logon.csv" 1)
mkdir "$work/nothing"
(cd "$work/nothing" && hyperfine -N -i --output=pipe --warmup 3 --runs "$((runs * 5))" --export-csv "$work/start.csv" \
  "$quendrix LOGON1.ANS" >"$work/start.txt" 2>&1)
start_stop=$(median "$work/start.csv" 1)

# The flushes of one run in order, as "fdatasync new afiles/LOGON1.ANS,
# fsync afiles, ...": a temporary file is named after the file it becomes.
flushes() {
  local dir=$1
  sh "$dir/restore.sh"
  (cd "$dir" && strace -qq -y -e trace=fsync,fdatasync,syncfs,sync_file_range,msync,rename -o "$work/flushes.txt" \
    "$quendrix" LOGON1.ANS >/dev/null 2>&1)
  awk -v dir="$dir/" '
    NR == FNR { if ($0 ~ /^rename\(/) { split($0, q, "\""); becomes[q[2]] = q[4] } next }
    /^(fsync|fdatasync|syncfs|sync_file_range|msync)\(/ {
      file = $0; sub(/^[^<]*</, "", file); sub(/>.*/, "", file)
      if (index(file, dir) == 1) file = substr(file, length(dir) + 1)
      if (file in becomes) file = "new " becomes[file]
      said = said (said == "" ? "" : ", ") substr($0, 1, index($0, "(") - 1) " " file
    }
    END { print said }' "$work/flushes.txt" "$work/flushes.txt"
}
syscalls() {
  sh "$1/restore.sh"
  (cd "$1" && strace -qq -c -o "$work/syscalls.txt" "$quendrix" LOGON1.ANS >/dev/null 2>&1)
  awk '$NF == "total" { print $4 }' "$work/syscalls.txt"
}
# The closing sweep counts on the processor between the run's last file
# call and its last output; that gap, in ms, median of ten runs.
sweep() {
  local dir=$1
  for _ in $(seq 10); do
    sh "$dir/restore.sh"
    (cd "$dir" && strace -qq -ttt -T -o "$work/sweep.txt" "$quendrix" LOGON1.ANS >/dev/null 2>&1)
    awk 'index($0, "write(1, \"\\r\\n\\r\\n\"") { printf "%.3f\n", ($1 - done) * 1000 }
         { took = $NF; gsub(/[<>]/, "", took); done = $1 + took }' "$work/sweep.txt" | tail -1
  done | middle | xargs printf "%.2f"
}
if [ -n "$have_strace" ]; then
  echo "Flushes, system calls and the closing sweep (strace)..."
  call_flushes=$(flushes "$typical")
  no_logon_flushes=$(flushes "$nologon")
  call_syscalls=$(syscalls "$typical")
  sweep_ms=$(sweep "$typical")
fi

echo "The runner: $requests requests, then ${idle_seconds} s idle..."
runner_board=$disk/runner
"$sampleboard" create "$runner_board"
(cd "$runner_board" && "$quendrix" LOGON1.ANS RESET >/dev/null 2>&1)
"$work/runner_latency" "$quendrix" "$sampleboard" "$runner_board" "$requests" "$idle_seconds" >"$work/runner.txt"
read -r -a answers <"$work/runner.txt"
declare -A runner
for ((i = 0; i + 1 < ${#answers[@]}; i += 2)); do runner[${answers[i]}]=${answers[i + 1]}; done

# A backlog: requests waiting when the runner starts (a night it was down).
# What it uses per request must not grow with the number waiting.
declare -A backlog_ms backlog_s
for waiting in 300 10000; do
  echo "The runner: a backlog of $waiting requests..."
  board=$disk/backlog$waiting
  "$sampleboard" create "$board"
  (cd "$board" && "$quendrix" LOGON1.ANS RESET >/dev/null 2>&1)
  read -r -a figures < <("$work/runner_latency" --backlog "$quendrix" "$board" "$waiting")
  backlog_s[$waiting]=${figures[3]}
  backlog_ms[$waiting]=${figures[5]}
  rm -rf "$board"
done

echo "Peak memory, a call on a 100,000-row screen..."
# A screen with one row, its rows repeated: what stands in front of a
# screen's end only moves its end, so the run treats it as any other.
rows=$work/rows
make_board "$rows" 60000
(cd "$rows" && "$quendrix" LOGON1.ANS >/dev/null 2>&1)
one_row=$rows/afiles/LOGON1.ANS
fresh_next=$(( $(stat -c %s "$rows/screen.reset") - 611 ))  # where the first row went
row_next=$(( $(stat -c %s "$one_row") - 611 ))              # where the second will go
head -c "$row_next" "$one_row" | tail -c +"$((fresh_next + 1))" >"$work/unit"
for _ in $(seq 17); do cat "$work/unit" "$work/unit" >"$work/units"; mv "$work/units" "$work/unit"; done
{ head -c "$fresh_next" "$one_row"; head -c $(((row_next - fresh_next) * 99999)) "$work/unit"; tail -c +"$((fresh_next + 1))" "$one_row"; } >"$work/rows.ans"
rm "$work/unit"
mv "$work/rows.ans" "$one_row"
save_state "$rows"
"$sampleboard" call "$rows" --name "Dark Rider" --number 17 --posts 1
mem_rows=$(peak "$rows")
rows_grew=$(( $(stat -c %s "$rows/afiles/LOGON1.ANS") - $(stat -c %s "$rows/screen.reset") ))
[ "$rows_grew" -eq $((row_next - fresh_next)) ] || { echo "the 100,000-row screen did not get its row" >&2; exit 1; }

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "meets" : "MISSES" }'; }
below() { awk -v r="$1" -v t="$2" 'BEGIN { print (r < t) ? "meets" : "MISSES" }'; }
call_cat=$(ratio "$call" "$cat_baseline")
call_target=$(awk -v a="$cat_baseline" -v b="$sync_baseline" 'BEGIN { print a + b }')
call_ratio=$(ratio "$call" "$call_target")
mem_low=$(printf '%s\n' "$mem_small" "$mem_big" "$mem_huge" "$mem_searched" | sort -n | head -1)
mem_high=$(printf '%s\n' "$mem_small" "$mem_big" "$mem_huge" "$mem_searched" | sort -n | tail -1)
mem_delta=$((mem_high - mem_low))
idle_ticks=${runner[idle_ticks]} idle_ns=${runner[idle_ns]} idle_switches=${runner[idle_switches]}
idle_cpu=$(awk -v t="$idle_ticks" -v hz="$(getconf CLK_TCK)" -v s="$idle_seconds" 'BEGIN { printf "%.2f", t / hz / s * 100 }')

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(uname -r)"
echo "Logs on: $work_fs ($work); a call and the runner on: $disk_said"
echo "Medians of $runs runs ($((runs * 5)) for a call); program: $quendrix"
if [ -n "$have_strace" ]; then
  echo "Flushes of a call:          $call_flushes"
  echo "Flushes of a failed logon:  $no_logon_flushes"
fi
echo
row() { printf '%-62s %11s   %s\n' "$@"; }
row "measure" "figure" "target"
for name in "${logs[@]}"; do
  s=${scan_s[$name]} w=${wc_s[$name]} g=${grep_s[$name]}
  r=$(ratio "$s" "$w")
  row "log scan, $name: $(ms "$s") / wc -l $(ms "$w")" "$r" "<= 1.5 ($(verdict "$r" 1.5))"
  r=$(ratio "$s" "$g")
  target="for comparison"
  [ "$name" = calls ] && target="<= 1.0 ($(verdict "$r" 1.0))"
  row "log scan, $name: $(ms "$s") / grep -c $(ms "$g")" "$r" "$target"
done
row "one call $(ms "$call") / (cat $(ms "$cat_baseline") + sync -f $(ms "$sync_baseline"))" "$call_ratio" \
  "<= 2.0 ($(verdict "$call_ratio" 2.0))"
row "one call $(ms "$call") / cat $(ms "$cat_baseline")" "$call_cat" "for comparison"
row "a failed logon's run" "$(ms "$no_logon")" "for comparison"
row "start and stop where there is no STATUS.DAT" "$(ms "$start_stop")" "for comparison"
if [ -n "$have_strace" ]; then
  row "flushes, one call" "$(echo "$call_flushes" | tr ',' '\n' | grep -c .)" "each needed (README)"
  row "flushes, a failed logon" "$(echo "$no_logon_flushes" | tr ',' '\n' | grep -c .)" "each needed (README)"
  row "system calls, one call" "$call_syscalls" "for comparison"
  row "closing sweep's busy wait, one call" "$sweep_ms ms" "for comparison"
else
  row "flushes, system calls, closing sweep" "-" "not measured: no strace"
fi
row "runner, $requests requests answered: median" "${runner[median_ms]} ms" "< 20 ms ($(below "${runner[median_ms]}" 20))"
row "runner, $requests requests answered: 99th percentile" "${runner[p99_ms]} ms" "< 100 ms ($(below "${runner[p99_ms]}" 100))"
row "runner, $requests requests answered: slowest" "${runner[max_ms]} ms" "for comparison"
for waiting in 300 10000; do
  row "runner, a backlog of $waiting: processor time a request" "${backlog_ms[$waiting]} ms" \
    "the same for both ($(awk -v a="${backlog_ms[10000]}" -v b="${backlog_ms[300]}" 'BEGIN { print (a <= 1.5 * b) ? "meets" : "MISSES" }'))"
  row "runner, a backlog of $waiting: all answered in" "${backlog_s[$waiting]} s" "for comparison"
done
row "runner idle ${idle_seconds} s: processor time (utime + stime)" "$idle_cpu %" "0 % ($(verdict "$idle_ticks" 0))"
if [ "$idle_ns" -ge 0 ]; then
  row "runner idle ${idle_seconds} s: time on a processor (schedstat)" "$idle_ns ns" "0 ($(verdict "$idle_ns" 0))"
fi
row "runner idle ${idle_seconds} s: context switches" "$idle_switches" "0 ($(verdict "$idle_switches" 0))"
row "peak memory, 16 MiB log" "$mem_small KiB" "< 4096 KiB ($(below "$mem_small" 4096))"
row "peak memory, 256 MiB log" "$mem_big KiB" "< 4096 KiB ($(below "$mem_big" 4096))"
row "peak memory, 1 GiB log" "$mem_huge KiB" "< 4096 KiB ($(below "$mem_huge" 4096))"
row "peak memory, a search through the 256 MiB log" "$mem_searched KiB" "< 4096 KiB ($(below "$mem_searched" 4096))"
row "peak memory, largest less smallest of the four" "$mem_delta KiB" "flat, a few hundred KiB ($(verdict "$mem_delta" 300))"
row "peak memory, a call on a 100,000-row screen (12.8 MB)" "$mem_rows KiB" "< 4096 KiB ($(below "$mem_rows" 4096))"
