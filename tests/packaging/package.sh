#!/usr/bin/env bash
# Builds the Debian package of a build directory, checks what is in it, and
# has lintian check it (any error or warning fails).
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
# The project's version, which the package, the program and the manual
# all take from CMakeLists.txt.
version=$(sed -n 's/^project(quendrix VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
deb=$(ls "$out"/quendrix_"$version"_*.deb)
dpkg-deb -x "$deb" "$out/root"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
want=(./usr/bin/quendrix ./usr/bin/ansiview
      ./usr/share/man/man1/quendrix.1.gz ./usr/share/man/man1/ansiview.1.gz
      ./usr/share/doc/quendrix/copyright ./usr/share/doc/quendrix/changelog.gz
      ./usr/share/doc/quendrix/QUENDRIX.BAT ./usr/share/doc/quendrix/dosbox-node.conf
      ./usr/share/doc/quendrix/dosbox-call.conf ./usr/lib/systemd/system/quendrix-watch@.service)
# The override that says why the program is static comes with a static
# program only.
if file "$out/root/usr/bin/quendrix" | grep -q 'statically linked'; then
  want+=(./usr/share/lintian/overrides/quendrix)
fi
want=$(printf '%s\n' "${want[@]}" | sort)
[ "$files" = "$want" ] || { printf 'package holds:\n%s\n' "$files" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = quendrix ]
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ]
dpkg-deb -f "$deb" Description | grep -q Telegard
# The C and C++ runtimes and ansiview's libraries, nothing else.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g')
for dep in $names; do
  case "$dep" in libc6|libstdc++6|libgcc-s1|libvterm0|libpng16-16|zlib1g) ;;
    *) echo "unexpected dependency: $dep" >&2; exit 1 ;; esac
done
for dep in libvterm0 libpng16-16; do
  echo "$names" | grep -qx "$dep" || { echo "no dependency on $dep: $depends" >&2; exit 1; }
done
# Debian's own checks, errors and warnings alike.
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "$report" >&2
  exit 1
fi
# The copyright file is the licence's: the MIT licence, as LICENSE has it.
cmp "$out/root/usr/share/doc/quendrix/copyright" "$(dirname "$0")/../../doc/copyright"
grep -qx "License: Expat" "$out/root/usr/share/doc/quendrix/copyright"
# The runner's unit names the packaged program.
grep -qx "ExecStart=/usr/bin/quendrix --watch" "$out/root/usr/lib/systemd/system/quendrix-watch@.service"
# The packaged programs run.
(cd "$out" && setsid -w "$out/root/usr/bin/quendrix" >/dev/null)
printf '\033[0;31mCallers\r\n' >"$out/screen.ans"
"$out/root/usr/bin/ansiview" text "$out/screen.ans" | grep -q Callers
zcat "$out/root/usr/share/man/man1/quendrix.1.gz" | grep -q "^\.TH QUENDRIX 1 .* \"Quendrix $version\""
(cd "$out" && "$out/root/usr/bin/quendrix" --version) | grep -q "^quendrix $version "
echo "$(basename "$deb"): $(echo "$files" | tr '\n' ' ') depends: ${depends:-nothing}; lintian clean"
