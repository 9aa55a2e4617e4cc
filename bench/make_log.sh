#!/usr/bin/env bash
# Writes a SYSOP.LOG that is hard on the log scan, for bench/run.sh:
#   bash bench/make_log.sh capitals BYTES FILE
#       calls by users with names in capitals and activity lines full of
#       words with capital T and H; about one hang-up in five calls
#   bash bench/make_log.sh capitals-failed BYTES FILE
#       the same callers, every logon failed: the scan never finds the mark
#       and looks for it through the whole log
#   bash bench/make_log.sh one-line BYTES FILE SOURCE
#       SOURCE with its line breaks turned into blanks: one line of BYTES
# Lines end in CR LF as on a DOS board. One megabyte of calls is made and
# repeated until the log holds BYTES bytes.
set -euo pipefail
kind=$1 bytes=$2 file=$3

# One megabyte of calls in the manner of the board's own log.
calls() {
  awk -v failed="$1" 'BEGIN {
    n = split("THE HIGH THANE|HATCHET THE HUN|THOTH|THE THRASHER|HEATH THATCHER|TH HOTSHOT|" \
              "THUNDERHEAD|NIGHT HAWK|THE HITCHHIKER|HOTTENTOT", names, "|")
    acts[1] = "   Posted \"THE THING THAT HAPPENED AT THE HOTEL\" on THE HANGOUT"
    acts[2] = "   Downloaded THE_HITCHHIKERS_GUIDE.TXT, HTTP_TOOLS.ZIP, THAT_THING.TXT: 3 files, 310k"
    acts[3] = "   Read mail from THE HIGH THANE, THORIN, THOTH AND THE HUNTER"
    acts[4] = "   Uploaded HOTHEAD.ZIP: \"THE THIRD TETHER\", THIRTY THOUSAND HITS"
    acts[5] = "   Chat with THE SYSOP: THAT THREAD ON THE HARDWARE HUB"
    crlf = "\r\n"
    for (call = 1; size < 1048576; ++call) {
      name = names[(call * 7) % n + 1]
      text = crlf sprintf("%c%c%d%c%c -- %c%c%s%c%c -- ", 3, 3, 5000 + call, 3, 4, 3, 1, name, 3, 4)
      if (failed) {
        text = text sprintf("%c%cLogon failed: THAT TRY HIT THE THIRD TIME", 3, 8) crlf
      } else {
        text = text sprintf("%c%cToday %d", 3, 3, call) crlf
        for (a = 0; a < 1 + call % 4; ++a) text = text acts[(call + a) % 5 + 1] crlf
      }
      if (call % 5 == 0) text = text sprintf("%c%c>>*>*>*> Hung Up <*<*<*<<", 3, 7) crlf
      else text = text "   THAT USER HIT THE HAY, THANKS HEAPS" crlf
      printf "%s", text
      size += length(text)
    }
  }'
}

# Repeats the megabyte in $1 until the file holds $bytes bytes.
repeat_to_size() {
  local chunk=$1
  : >"$file"
  while [ "$(stat -c %s "$file")" -lt "$bytes" ]; do cat "$chunk" >>"$file"; done
  truncate -s "$bytes" "$file"
}

case "$kind" in
  capitals | capitals-failed)
    chunk=$(mktemp)
    trap 'rm -f "$chunk"' EXIT
    calls "$([ "$kind" = capitals-failed ] && echo 1 || echo 0)" >"$chunk"
    repeat_to_size "$chunk" ;;
  one-line)
    head -c "$bytes" "$4" | tr '\r\n' '  ' >"$file" ;;
  *) echo "usage: $0 capitals|capitals-failed|one-line BYTES FILE [SOURCE]" >&2; exit 2 ;;
esac
