#!/usr/bin/env bash
# Sets everything up on a fresh machine, then plays. Extra arguments go to the game.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh" "$top/build"
exec "$top/build/bonecrash" "$@"
