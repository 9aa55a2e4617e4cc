#!/usr/bin/env bash
# Measures Quendrix against the tools a sysop already has, side by side in one
# run, and prints the ratios of the medians:
#   log scan  a normal run right after a reset, over 256 MiB SYSOP.LOGs,
#             against `wc -l` and `grep -c "Hung Up"` on the same log:
#               calls     a board's usual calls (the sample-board tool)
#               capitals  names in capitals, lines full of capital T and H
#               failed    the same, every logon failed: no mark in the log
#               one line  the calls with no line breaks
#   one call  a normal run on a typical board whose log grew by one call,
#             against `cat` of the files it reads to /dev/null
#   memory    peak resident memory of the log scan over 16 and 256 MiB logs
#   bash bench/run.sh [RUNS]      (default 10 runs a command)
# QUENDRIX_BENCH_BINARY=path measures another build of the program (say, an
# older one) with the same boards. Not a test: it reports, it does not fail.
# Needs about 1.1 GB of disk.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}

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
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

median() {  # CSV from hyperfine: the median of command number $2 (from 1)
  awk -F, -v n="$2" 'NR == n + 1 { print $4 }' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

# A board whose log holds N bytes of calls, and its state right after a reset;
# with a third argument, that file is the log instead.
make_board() {
  local dir=$1 bytes=$2 log=${3:-}
  "$sampleboard" create "$dir"
  if [ -n "$log" ]; then
    mv "$log" "$dir/logs/SYSOP.LOG"
  else
    "$sampleboard" biglog "$dir" --bytes "$bytes"
  fi
  (cd "$dir" && "$quendrix" LOGON1.ANS RESET >/dev/null)
  save_state "$dir"
}
# The board's tally and screen as they are now, put back before every run.
save_state() {
  cp "$1/gfiles/QUENDRIX.DAT" "$1/tally.reset"
  cp "$1/afiles/LOGON1.ANS" "$1/screen.reset"
  # On disk before the run, as the previous run left them on a real board,
  # so that the run's own flushes do not pay for the benchmark's copies.
  printf 'cp %s/tally.reset %s/gfiles/QUENDRIX.DAT\ncp %s/screen.reset %s/afiles/LOGON1.ANS\nsync %s/gfiles %s/afiles %s/gfiles/QUENDRIX.DAT %s/afiles/LOGON1.ANS\n' \
    "$1" "$1" "$1" "$1" "$1" "$1" "$1" "$1" >"$1/restore.sh"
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
logs=(calls capitals failed one-line)
for name in "${logs[@]}"; do measure_scan "$name"; done

echo "One call on a typical board ($runs runs each)..."
typical=$work/typical
make_board "$typical" 60000  # a busy day's log
(cd "$typical" && "$quendrix" LOGON1.ANS >/dev/null)  # the tally is at the end of the log
save_state "$typical"
"$sampleboard" call "$typical" --name "Dark Rider" --number 17 --posts 1 --downloads 1 --dlk 230
(cd "$typical" && hyperfine -N --output=pipe --warmup 3 --runs "$((runs * 5))" --export-csv "$work/call.csv" \
  --prepare "$(restore "$typical")" "$quendrix LOGON1.ANS" \
  --prepare "$(restore "$typical")" \
  "cat STATUS.DAT gfiles/QUENDRIX.DAT afiles/LOGON1.ANS logs/SYSOP.LOG gfiles/LASTON.DAT" >"$work/call.txt")
call=$(median "$work/call.csv" 1)
cat_baseline=$(median "$work/call.csv" 2)

echo "Peak memory..."
peak() {  # the largest peak resident set of three scans, in KiB
  local dir=$1 most=0 kib
  for _ in 1 2 3; do
    sh "$dir/restore.sh"
    kib=$(cd "$dir" && /usr/bin/time -f %M "$quendrix" LOGON1.ANS 2>&1 >/dev/null | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
mem_small=$(peak "$work/small")
mem_big=$(peak "$work/calls")

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "meets" : "MISSES" }'; }
call_cat=$(ratio "$call" "$cat_baseline")
mem_delta=$((mem_big - mem_small))

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "Files on: $(df -T "$work" | awk 'NR == 2 { print $2 }') ($work); medians of $runs runs"
echo "Program: $quendrix"
echo
printf '%-58s %10s   %s\n' "measure" "ratio" "target"
for name in "${logs[@]}"; do
  s=${scan_s[$name]} w=${wc_s[$name]} g=${grep_s[$name]}
  r=$(ratio "$s" "$w")
  printf '%-58s %10s   %s\n' "log scan, $name: $(ms "$s") / wc -l $(ms "$w")" "$r" "<= 1.5 ($(verdict "$r" 1.5))"
  r=$(ratio "$s" "$g")
  target="for comparison"
  [ "$name" = calls ] && target="<= 1.0 ($(verdict "$r" 1.0))"
  printf '%-58s %10s   %s\n' "log scan, $name: $(ms "$s") / grep -c $(ms "$g")" "$r" "$target"
done
printf '%-58s %10s   %s\n' "one call $(ms "$call") / cat $(ms "$cat_baseline")" "$call_cat" "<= 2.0 ($(verdict "$call_cat" 2.0))"
printf '%-58s %10s   %s\n' "peak memory, 16 MiB log" "$mem_small KiB" "< 4096 KiB ($(verdict "$mem_small" 4095))"
printf '%-58s %10s   %s\n' "peak memory, 256 MiB log" "$mem_big KiB" "< 4096 KiB ($(verdict "$mem_big" 4095))"
printf '%-58s %10s   %s\n' "memory growth from 16 to 256 MiB" "$mem_delta KiB" "flat, a few hundred KiB ($(verdict "$mem_delta" 300))"
