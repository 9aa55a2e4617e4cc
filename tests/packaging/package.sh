#!/usr/bin/env bash
# Builds the Debian package of a build directory and checks what is in it.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/quendrix_1.0_*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
want=$(printf '%s\n' ./usr/bin/quendrix ./usr/share/man/man1/quendrix.1 ./usr/share/doc/quendrix/QUENDRIX.BAT \
  ./usr/lib/systemd/system/quendrix-watch@.service | sort)
[ "$files" = "$want" ] || { printf 'package holds:\n%s\n' "$files" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = quendrix ]
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ]
dpkg-deb -f "$deb" Description | grep -q Telegard
# Nothing beyond the C and C++ runtimes.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  case "$dep" in libc6|libstdc++6|libgcc-s1) ;; *) echo "unexpected dependency: $dep" >&2; exit 1 ;; esac
done
# The packaged program runs.
dpkg-deb -x "$deb" "$out/root"
# The runner's unit names the packaged program.
grep -qx "ExecStart=/usr/bin/quendrix --watch" "$out/root/usr/lib/systemd/system/quendrix-watch@.service"
(cd "$out" && setsid -w "$out/root/usr/bin/quendrix" >/dev/null)
echo "$(basename "$deb"): $(echo "$files" | tr '\n' ' ') depends: ${depends:-nothing}"
