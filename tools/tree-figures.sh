#!/usr/bin/env bash
# Figures of the source tree for a maintainer: the longest functions in
# src/, and the include arrows between src/'s folders (how many #include
# lines of each folder's files name a header of another folder).
#   bash tools/tree-figures.sh [DIR]     (default: this checkout)
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top/src"

echo "Longest functions in src/ (lines from the opening line to the closing brace):"
# A function's body opens on a line ending in "{" that starts in column 1
# (or after a namespace's indentation of none) and closes at the next "}" in
# column 1.
for f in $(find . -name '*.cpp' | sort); do
  awk -v file="${f#./}" '
    /^[A-Za-z].*[)] *(const)? *(noexcept)? *(override)? *[{]$/ || /^[A-Za-z].*[)] *: .*[{]$/ { start = NR; name = $0; next }
    /^}/ && start { print NR - start + 1 "\t" file ":" start "\t" substr(name, 1, 70); start = 0 }
  ' "$f"
done | sort -rn | head -12

echo
echo "Include arrows between src/'s folders (from -> to: #include lines):"
for f in $(find . -name '*.cpp' -o -name '*.h' | sort); do
  from=$(echo "${f#./}" | cut -d/ -f1)
  if [ "$from" = platform ]; then
    sub=$(echo "${f#./}" | cut -d/ -f2)
    if [ -d "platform/$sub" ]; then from="platform/$sub"; fi
  fi
  { grep -o '^#include "[^"]*"' "$f" || true; } | sed 's/#include "//; s/"$//' | while read -r inc; do
    to=$(echo "$inc" | cut -d/ -f1)
    if [ "$to" = platform ]; then
      sub=$(echo "$inc" | cut -d/ -f2)
      if [ -d "platform/$sub" ]; then to="platform/$sub"; fi
    fi
    if [ "$to" != "$from" ]; then echo "$from -> $to"; fi
  done
done | sort | uniq -c | sort -k2
