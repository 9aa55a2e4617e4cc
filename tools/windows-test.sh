#!/usr/bin/env bash
# The Windows builds and their tests, as the test command runs them after
# the Linux presets (it needs build/default): cross-builds quendrix.exe for
# 64-bit and for 32-bit Windows with warnings as errors, checks that each
# imports only Windows' own KERNEL32 and msvcrt, runs each build's unit
# tests under wine, runs the end-to-end suite against each quendrix.exe
# under wine, and its read-only cases again as nobody (wine run by root
# ignores the read-only attribute), and makes and checks the two ZIPs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
jobs=$(nproc)

# The project's version, as the ZIPs' names have it.
version=$(sed -n 's/^project(quendrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# build directory, objdump, the PE magic number objdump prints, the ZIP's name
builds=(
  "windows x86_64-w64-mingw32-objdump 020b quendrix-$version-win64.zip"
  "windows32 i686-w64-mingw32-objdump 010b quendrix-$version-win32.zip"
)

for build in "${builds[@]}"; do
  read -r preset objdump magic _ <<<"$build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  exe=build/$preset/src/quendrix.exe
  # Nothing of MinGW's runtime may be needed on the board's machine, and
  # each ZIP's exe is the kind its name says.
  headers=$("$objdump" -p "$exe")
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort)
  echo "$exe imports: $(echo "$imports" | tr '\n' ' ')"
  if echo "$imports" | grep -Evx 'kernel32\.dll|msvcrt\.dll'; then
    echo "$exe imports a DLL other than KERNEL32 and msvcrt" >&2
    exit 1
  fi
  if ! grep -Eq "^Magic[[:space:]]+$magic" <<<"$headers"; then
    echo "$exe is not the PE kind $magic" >&2
    exit 1
  fi
  cmake --preset "$preset-tests" >/dev/null
  cmake --build --preset "$preset-tests" -j"$jobs"
done

# One wine prefix, made once, and one wine server kept up for every run;
# 32-bit and 64-bit programs share them.
export WINEPREFIX=$PWD/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
cleanup=('wineserver -k || true')
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
# wineboot also starts wine's own services, now, rather than under the first
# test, whose output they would hold open.
wineboot -i >/dev/null 2>&1

# Runs the read-only cases of the end-to-end suite as nobody, with a wine
# prefix of nobody's, against the exe $1. Root cannot make a file
# read-only to wine; any other user runs them in the suite itself.
nobody=
read_only_as_nobody() {
  [ "$(id -u)" -eq 0 ] || return 0
  if [ -z "$nobody" ]; then
    # The build tree may be private: nobody gets copies of what it runs.
    nobody=$(mktemp -d /tmp/quendrix-nobody-XXXXXX)
    cleanup+=("rm -rf '$nobody'")
    cp build/default/tests/end_to_end_tests "$nobody/"
    mkdir "$nobody/wine"
    chown -R 65534:65534 "$nobody"
    chmod 755 "$nobody"
    as_nobody wineserver -p
    as_nobody wineboot -i >/dev/null 2>&1
    cleanup=("as_nobody wineserver -k || true" "${cleanup[@]}")
  fi
  install -m 755 -o 65534 "$1" "$nobody/quendrix.exe"
  QUENDRIX_UNDER_TEST=$nobody/quendrix.exe as_nobody "$nobody/end_to_end_tests" --gtest_filter='*ReadOnly*' \
    --gtest_brief=1
}
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$nobody" WINEPREFIX="$nobody/wine" TMPDIR="$nobody" "$@"
}

for build in "${builds[@]}"; do
  read -r preset _ _ zip <<<"$build"
  exe=$PWD/build/$preset/src/quendrix.exe
  echo "== $preset: unit tests"
  ctest --test-dir "build/$preset-tests" --output-on-failure
  # The same end-to-end suite, the program under test quendrix.exe. Wine
  # now and then loses a run's start under load; a case is tried twice.
  echo "== $preset: the end-to-end suite"
  QUENDRIX_UNDER_TEST=$exe ctest --test-dir build/default -L end-to-end -j"$jobs" --timeout 120 \
    --repeat until-pass:2 --output-on-failure
  echo "== $preset: the read-only cases as nobody"
  read_only_as_nobody "$exe"

  # No folder in the ZIP: it is unpacked straight into the board's
  # directory (or one beside it), where the batch lines find quendrix.exe.
  (cd "build/$preset" && cpack -G ZIP >/dev/null)
  listing=$(cmake -E tar tf "build/$preset/$zip" | sort)
  expected=$(printf '%s\n' LICENSE.TXT QUENDRIX.BAT QUENDRIX.XML README.TXT quendrix.exe)
  if [ "$listing" != "$expected" ]; then
    printf 'the ZIP holds:\n%s\nexpected:\n%s\n' "$listing" "$expected" >&2
    exit 1
  fi
  # Its README.TXT is doc/README.TXT, byte for byte.
  unpacked=$(mktemp -d)
  (cd "$unpacked" && cmake -E tar xf "$OLDPWD/build/$preset/$zip")
  cmp doc/README.TXT "$unpacked/README.TXT"
  cmp doc/QUENDRIX.BAT "$unpacked/QUENDRIX.BAT"
  cmp doc/QUENDRIX.XML "$unpacked/QUENDRIX.XML"
  # Its LICENSE.TXT is LICENSE with DOS line ends.
  sed 's/$/\r/' LICENSE | cmp - "$unpacked/LICENSE.TXT"
  rm -rf "$unpacked"
  echo "build/$preset/$zip: $(echo "$listing" | tr '\n' ' ')"
done
