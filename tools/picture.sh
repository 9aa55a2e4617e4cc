#!/usr/bin/env bash
# Draws doc/sample-day.png: the callers screen of the sample day, as a
# caller's 80-column CP437 terminal shows it, in the VGA text font.
#   tools/picture.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-doc/sample-day.png}
bash tools/install-deps.sh build
dpkg-query -W -f='${Status}' console-data 2>/dev/null | grep -q "install ok installed" ||
  { [ "$(id -u)" -eq 0 ] || sudo=sudo; DEBIAN_FRONTEND=noninteractive ${sudo:-} apt-get install -y -qq console-data >/dev/null; }
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
bash tools/sample-day.sh build/release "$board" >/dev/null
build/release/tools/ansiview png "$board/afiles/LOGON1.ANS" "$out" --scale 2
echo "$out"
