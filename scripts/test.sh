#!/usr/bin/env bash
# Sets everything up on a fresh machine, then runs every test suite.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh" "$top/build"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
