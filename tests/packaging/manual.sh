#!/usr/bin/env bash
# The manual pages (quendrix's, given, and ansiview's beside it) format
# without a single warning.
set -euo pipefail
page=$1
check() {
  local page=$1
  shift
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
  strict=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [ -z "$strict" ] || { echo "$page: $strict" >&2; exit 1; }
  for section in "$@"; do
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^$section" || { echo "$page: no $section section" >&2; exit 1; }
  done
}
check "$page" NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" DIAGNOSTICS EXAMPLES
check "$(dirname "$page")/ansiview.1" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"
echo "manual pages clean"
