#!/usr/bin/env bash
# Plays the sample day on a new sample board: a reset run, then six calls,
# each followed by the run a node's batch loop makes once Telegard quits.
#   tools/sample-day.sh BUILD_DIR BOARD_DIR
# The runs have no terminal (setsid), as under a board's batch file, so they
# leave the screen alone; each prints what it said and its exit code.
set -euo pipefail
build=$(cd "$1" && pwd)
board=$2
quendrix="$build/src/quendrix"
sampleboard="$build/tools/sampleboard"

"$sampleboard" create "$board"
cd "$board"

# Says how the run ended, how often it rang the bell, and any message.
run() {
  local out code=0 bells text
  out=$(setsid -w "$quendrix" "$@" </dev/null 2>&1) || code=$?
  bells=$(printf '%s' "$out" | tr -cd '\a' | wc -c)
  text=$(printf '%s' "$out" | tr -d '\a\r' | tr -s '\n' ' ' | sed 's/^ *//; s/ *$//')
  printf '  quendrix %-34s exit %s' "$*" "$code"
  [ "$bells" -eq 0 ] || printf ', %s bell(s)' "$bells"
  [ -z "$text" ] || printf ': %s' "$text"
  printf '\n'
}
call() {  # sampleboard's call options
  "$sampleboard" call . "$@"
}

echo "Midnight: a new day"
run LOGON1.ANS RESET
echo "Call 1: Dark Rider posts twice and downloads a file"
call --name "Dark Rider" --number 17 --posts 2 --downloads 1 --dlk 230; run LOGON1.ANS
echo "Call 2: Amiga Annie signs up, uploads three files and drops carrier"
call --name "Amiga Annie" --number 42 --new --uploads 3 --ulk 512 --hangup; run LOGON1.ANS
echo "Call 3: someone gives a wrong password"
call --name "Zero Cool" --number 9 --failed; run LOGON1.ANS
echo "Call 4: Modem Mike looks around and does nothing"
call --name "Modem Mike" --number 23; run LOGON1.ANS
echo "Call 5: the sysop logs on at the board's keyboard and posts (no call is counted)"
call --name "The SysOp" --number 1 --local --posts 1; run LOGON1.ANS
echo "Call 6: Night Owl downloads two files"
call --name "Night Owl" --number 31 --posts 1 --downloads 2 --dlk 1400; run LOGON1.ANS
