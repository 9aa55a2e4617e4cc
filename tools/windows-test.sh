#!/usr/bin/env bash
# The Windows build and its tests, as the test command runs them after the
# Linux presets (it needs build/default): cross-builds quendrix.exe with
# warnings as errors, checks that it imports only Windows' own DLLs, runs
# the Windows build's unit tests under wine, runs the end-to-end suite
# against quendrix.exe under wine, and makes and checks the ZIP.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
jobs=$(nproc)

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
exe=$PWD/build/windows/src/quendrix.exe

# Nothing of MinGW's runtime may be needed on the board's machine.
allowed='^(kernel32|msvcrt|user32|advapi32|ntdll)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "quendrix.exe imports: $(echo "$imports" | tr '\n' ' ')"
if echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$allowed"; then
  echo "quendrix.exe imports a DLL that Windows does not have" >&2
  exit 1
fi

cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests -j"$jobs"

# One wine prefix, made once, and one wine server kept up for every run.
export WINEPREFIX=$PWD/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1

ctest --test-dir build/windows-tests --output-on-failure
# The same end-to-end suite, the program under test quendrix.exe. Wine
# now and then loses a run's start under load; a case is tried twice.
QUENDRIX_UNDER_TEST=$exe ctest --test-dir build/default -L end-to-end -j"$jobs" --timeout 120 \
  --repeat until-pass:2 --output-on-failure

(cd build/windows && cpack -G ZIP >/dev/null)
zip=build/windows/quendrix-1.0-win64.zip
listing=$(cmake -E tar tf "$zip" | sort)
expected=$(printf '%s\n' quendrix-1.0-win64/QUENDRIX.BAT quendrix-1.0-win64/QUENDRIX.TXT quendrix-1.0-win64/WINDOWS.TXT \
  quendrix-1.0-win64/copyright quendrix-1.0-win64/quendrix.exe)
if [ "$listing" != "$expected" ]; then
  printf 'the ZIP holds:\n%s\nexpected:\n%s\n' "$listing" "$expected" >&2
  exit 1
fi
echo "$zip: $(echo "$listing" | tr '\n' ' ')"
