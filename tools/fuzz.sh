#!/usr/bin/env bash
# Runs every fuzz target for a bounded time (default 30 s each) with clang's
# libFuzzer under ASan and UBSan, starting from the seeds in fuzz/corpus.
# Fails on any finding; the crashing input is kept in build/fuzz/findings.
#   tools/fuzz.sh [SECONDS]        e.g. tools/fuzz.sh 3600 for a long run
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"
# The whole-run target makes a board per input; memory is quicker than disk.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

status=0
printf '%-12s %8s %12s %10s %9s\n' target seconds executions "new units" findings
for target in strtp2c records sysoplog next_row plain_copy normal_run; do
  mkdir -p "$work/$target"
  cp fuzz/corpus/"$target"/* "$work/$target"/
  log="$work/$target.log"
  rc=0
  build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$work/$target" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
  found=0
  [ "$rc" -eq 0 ] || { found=1; status=1; tail -40 "$log" >&2; }
  printf '%-12s %8s %12s %10s %9s\n' "$target" "$seconds" "${runs:-?}" "${added:-?}" "$found"
done
exit $status
