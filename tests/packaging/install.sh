#!/usr/bin/env bash
# cmake --install into a temporary prefix; the installed program's usage run,
# ansiview and the manual pages.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quendrix"
test -f "$prefix/share/man/man1/quendrix.1.gz"
# The node's batch file and the DOSBox settings, where the README says.
for f in QUENDRIX.BAT dosbox-node.conf dosbox-call.conf; do
  cmp "$prefix/share/doc/quendrix/$f" "$(dirname "$0")/../../doc/$f"
done
# ansiview, when the build made it, with its page.
if [ -x "$build/tools/ansiview" ]; then
  test -x "$prefix/bin/ansiview"
  test -f "$prefix/share/man/man1/ansiview.1.gz"
fi
# The usage run: a bell and ten line breaks, exit 0, and no controlling
# terminal so that nothing is drawn.
out=$(cd "$prefix" && setsid -w "$prefix/bin/quendrix" | od -An -c | tr -s ' ')
want=$(printf '\a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n' | od -An -c | tr -s ' ')
[ "$out" = "$want" ] || { echo "usage run printed: $out" >&2; exit 1; }
echo "installed and ran $prefix/bin/quendrix"
