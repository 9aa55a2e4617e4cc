#!/usr/bin/env bash
# Builds and runs every test: the suite with g++, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and with clang (the g++ and clang builds each
# with the program also linked statically, as the package ships it: ctest
# -L static); the 64-bit and 32-bit Windows builds and their tests under
# wine (tools/windows-test.sh); then every fuzz target for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
jobs=$(nproc)
for preset in default sanitize clang; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
echo "== windows"
bash tools/windows-test.sh
echo "== fuzz"
bash tools/fuzz.sh 30
