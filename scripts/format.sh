#!/usr/bin/env bash
# Formats every C++ file of the tree with the house style (.clang-format).
# Usage: scripts/format.sh [--check]   (--check changes nothing and fails when a file is off-style)
# The generated content headers are left as their generators write them.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^content/.*_counts\.h$')
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run -Werror "${files[@]}"
  echo "format: ${#files[@]} files in the house style"
else
  clang-format -i "${files[@]}"
fi
