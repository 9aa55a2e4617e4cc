#!/usr/bin/env bash
# Installs the Debian packages a task needs that this machine lacks.
#   tools/install-deps.sh build    compilers, CMake, and libvterm and libpng for ansiview
#   tools/install-deps.sh test     and GoogleTest, libvterm, clang's fuzzer, man, strace, ...
#   tools/install-deps.sh package  and what cpack needs for a Debian package, and lintian
#   tools/install-deps.sh bench    and hyperfine
#   tools/install-deps.sh windows  and MinGW-w64 for 64 and 32 bits, wine for both, GoogleTest's sources:
#                                  quendrix.exe, its tests, its ZIPs
#   tools/install-deps.sh format   clang-format 14 alone, for tools/format.sh
set -euo pipefail

packages=(g++-12 cmake make pkg-config libvterm-dev libpng-dev)
case "${1:-build}" in
  build) ;;
  test)
    packages+=(libgtest-dev clang-14 libclang-rt-14-dev man-db groff-base dpkg-dev file console-data util-linux strace lintian)
    # The runner's tests: a real DOS emulator, and systemd-analyze for the unit;
    # the node's window looked at under an X server of the test's own, its
    # pictures taken with xwd and its keys typed with xdotool.
    packages+=(dosbox systemd xvfb x11-apps xdotool) ;;
  package) packages+=(dpkg-dev file lintian) ;;
  bench) packages+=(hyperfine time strace) ;;
  format) packages=(clang-format-14 git) ;;
  # The -posix compilers: std::thread needs their thread model. wine64 runs
  # the 64-bit exe and its tests, wine32 (Debian's i386 architecture) the
  # 32-bit ones.
  windows) packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 googletest) ;;
  *) echo "usage: $0 build|test|package|bench|windows|format" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Nothing above needs root; installing does.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (wine32:i386) needs it added first.
for p in "${missing[@]}"; do
  case "$p" in
    *:*) arch=${p##*:}
      if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${as_root[@]}" dpkg --add-architecture "$arch"
      fi ;;
  esac
done
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
