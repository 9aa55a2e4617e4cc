#!/usr/bin/env bash
# The manual page formats without a single warning.
set -euo pipefail
page=$1
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
strict=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
[ -z "$strict" ] || { echo "$strict" >&2; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^$section" || { echo "no $section section" >&2; exit 1; }
done
echo "manual page clean"
