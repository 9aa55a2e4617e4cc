#!/usr/bin/env bash
# Builds Quendrix, makes a sample Telegard board, plays a day of calls on it
# and shows the callers screen the board's callers would now see.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
echo "Building..."
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
board=$(mktemp -d)
bash tools/sample-day.sh build/release "$board"
echo
screen="$board/afiles/LOGON1.ANS"
echo "The callers screen $screen ($(stat -c %s "$screen") bytes), as an 80-column terminal shows it:"
build/release/tools/ansiview text "$screen"
