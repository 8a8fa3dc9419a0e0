#!/usr/bin/env bash
# The second build CI runs: clang with AddressSanitizer and UndefinedBehaviorSanitizer (and
# libFuzzer coverage), warnings as errors. Runs the whole test suite in it, a sample of whole
# game runs (every vehicle once, every map once, hazards placed), every fuzz target for
# FUZZ_SECONDS (default 30) from its corpus, and the kill harness.
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default: build-san)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build-san}"
jobs="$(nproc)"

if [[ ! -f "$build/build.ninja" ]]; then
  # -O1 with line tables only: stack traces keep their lines, the build costs far less than -O2 -g.
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only" -DBONECRASH_SANITIZE=ON -DBONECRASH_FUZZ=ON \
    -DBONECRASH_WERROR=ON
fi
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The every-set-up sweep (hundreds of whole runs, most of the suite's time under the sanitizers)
# runs in the plain build; here the whole-game runs below stand for it.
echo "sanitize: the test suite"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900 -E '^Content/EverySetup\.')

echo "sanitize: whole-game runs"
game="$build/bonecrash"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail=0
runs=0
# The content counts are the ones the generators wrote for the code (content/*_counts.h).
count() { sed -n "s/.*\b$2 = \([0-9]*\);.*/\1/p" "$top/content/$1.h"; }
vehicles="$(count vehicle_counts kVehicleCount)"
riders="$(count vehicle_counts kRiderCount)"
maps="$(count map_counts kMapCount)"
items=$(($(count map_counts kItemCount) - 1))  # item 0 is none
for vehicle in $(seq 0 $((vehicles - 1))); do
  map=$((vehicle % maps))
  item=$((vehicle % items + 1))
  args=(--headless --seed "$vehicle" --scene SampleScene --data-dir "$data/v$vehicle"
        --pref "Save_CarPlay=$vehicle" --pref "Save_ChaPlay=$((vehicle % riders))" --pref "Save_MapPlay=$map"
        --place "0=$item" --place "1=$((item % items + 1))" --launch 1 --until-end)
  runs=$((runs + 1))
  if ! out="$("$game" "${args[@]}" 2>&1)"; then
    fail=1
    echo "sanitize: vehicle $vehicle on map $map failed:"
    echo "$out" | tail -30
  fi
done
echo "sanitize: $runs whole-game runs, every vehicle once and every map once"
((fail == 0)) || exit 1

FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
bash "$top/scripts/fuzz.sh" "$FUZZ_SECONDS" "$build"

echo "sanitize: kill harness"
python3 "$top/scripts/kill_harness.py" "$game" "${KILLS:-20}"
