#!/usr/bin/env bash
# Builds the game (installing what it needs) and packs it: leaves bonecrash_VERSION_ARCH.deb in
# the build folder. Usage: scripts/package.sh [build-dir]   (default: build)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$top/scripts/setup.sh" "$build"
(cd "$build" && cpack -G DEB)
ls "$build"/bonecrash_*.deb
