#!/usr/bin/env bash
# Runs every libFuzzer target under fuzz/ for SECONDS each (default 60), from its seeds and the
# real content, in a clang build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/fuzz.sh [SECONDS] [BUILD_DIR]   (default build dir: build-fuzz)
# A finding stops the script with its reproducer saved as BUILD_DIR/findings/<target>/crash-*.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$top/build-fuzz}"

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBONECRASH_SANITIZE=ON -DBONECRASH_FUZZ=ON
fi
targets=(fuzz_scene fuzz_json_reader fuzz_json_record fuzz_input_script fuzz_date_line fuzz_command_line fuzz_remote_config)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Seed corpora from the real content, made afresh each time so they follow the content.
seeds="$build/seeds"
rm -rf "$seeds"
cp -r "$top/fuzz/seeds" "$seeds"
python3 "$top/fuzz/content_seeds.py" "$top/resources" "$seeds"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# Targets run side by side, as many at once as there are cores, each for SECONDS.
fuzz_one() {
  local target="$1"
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  rm -f "$build/findings/$target.failed"
  local log="$build/findings/$target.log"
  if "$build/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$seeds/$target" >"$log" 2>&1; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $target: no finding, $runs executions, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz: $target: FINDING (see $log)"
    grep -m 20 -E "ERROR|SUMMARY|runtime error|#[0-9] " "$log" || tail -20 "$log"
    return 1
  fi
}

slots="$(nproc)"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= slots)); do sleep 1; done
  echo "fuzz: $target for ${seconds} s"
  (fuzz_one "$target" || touch "$build/findings/$target.failed") &
done
wait
status=0
for target in "${targets[@]}"; do
  [[ -e "$build/findings/$target.failed" ]] && status=1
done
exit $status
