#!/usr/bin/env bash
# Formats the C++ sources with clang-format 14 and the project's .clang-format,
# or with --check says which files differ from it and fails.
#   tools/format.sh           rewrite the sources in place
#   tools/format.sh --check   change nothing; exit 1 if any file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh format
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.h.in' | grep -v '^fuzz/corpus/')
if [ "${1:-}" = "--check" ]; then
  if ! clang-format-14 --dry-run --Werror "${sources[@]}"; then
    echo "Not formatted as .clang-format says; run: bash tools/format.sh" >&2
    exit 1
  fi
  echo "formatted: ${#sources[@]} files"
else
  clang-format-14 -i "${sources[@]}"
fi
