#!/usr/bin/env bash
# The runner's systemd unit as cmake --install puts it: it names the
# installed program, and systemd-analyze verify finds nothing wrong with an
# instance for a board (its manual page found through MANPATH). Skipped
# (exit 77) where systemd-analyze is not installed.
set -euo pipefail
build=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian package systemd): the unit is not checked"
  exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
unit="$prefix/lib/systemd/system/quendrix-watch@.service"
test -f "$unit"
grep -qx "ExecStart=$prefix/bin/quendrix --watch" "$unit" || { grep ExecStart "$unit" >&2; exit 1; }
# Not enabled by installing: nothing links to it.
[ -z "$(find "$prefix" -type l)" ]
board=/srv/dos/c/tg
instance="$(dirname "$unit")/quendrix-watch@$(systemd-escape --path "$board").service"
# Any complaint at all fails the check, warnings included.
complaints=$(MANPATH="$prefix/share/man" systemd-analyze verify "$instance" 2>&1) || {
  echo "$complaints" >&2
  exit 1
}
[ -z "$complaints" ] || { echo "$complaints" >&2; exit 1; }
# The instance runs in the board's directory: %f is the instance's name
# unescaped as a path.
grep -qx "WorkingDirectory=%f" "$unit"
# Hardened: systemd's own measure of what the service may do says OK (or
# better), never EXPOSED or UNSAFE.
exposure=$(systemd-analyze security --offline=true "$instance" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: //p')
case "$exposure" in
  "" | *UNSAFE* | *EXPOSED* | *MEDIUM*) echo "systemd-analyze security: ${exposure:-no figure}" >&2; exit 1 ;;
esac
echo "systemd-analyze verify: $(basename "$instance") is clean; security: $exposure"
