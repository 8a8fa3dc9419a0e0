#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), configures and builds.
# Usage: [BONECRASH_WERROR=ON] [BONECRASH_DEBUG_INFO=OFF] [CC=clang CXX=clang++] scripts/setup.sh [build-dir]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
build="${1:-$top/build}"

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$here/packages.txt"

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# BONECRASH_WERROR=ON makes every warning an error (CI); CC and CXX pick the compiler.
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [[ -n "${BONECRASH_WERROR:-}" ]]; then cmake_args+=(-DBONECRASH_WERROR="$BONECRASH_WERROR"); fi
# BONECRASH_DEBUG_INFO=OFF drops -g: CI's build compiles a third faster and tests the same code.
if [[ "${BONECRASH_DEBUG_INFO:-ON}" == "OFF" ]]; then
  cmake_args+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
fi
if [[ ! -f "$build/build.ninja" || -n "${BONECRASH_WERROR:-}" ]]; then
  cmake -S "$top" -B "$build" "${cmake_args[@]}"
fi
cmake --build "$build" -j "$(nproc)"
