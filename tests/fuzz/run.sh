#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 60) from a copy of its seed corpus, printing the executions and coverage
# reached. Any crash, leak, sanitizer report or failed check fails the run.
# Without clang the seeds are still replayed by the ordinary test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
cd "$root"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found; the seed corpora are replayed by the test suite only"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
for target in reader writer tail expand; do
  # The reader's inputs reach the largest header length, 65,535, with all
  # 2,046 descriptors behind it; the other targets keep shorter inputs.
  max_len=33000
  if [ "$target" = reader ]; then max_len=66000; fi
  work=$root/build/fuzz/corpus-$target
  mkdir -p "$work" "$root/build/fuzz/artifacts"
  log=$root/build/fuzz/$target.log
  if ! ASAN_OPTIONS=detect_leaks=1 "$root/build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$root/build/fuzz/artifacts/$target-" \
      "$work" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target failed; the input is in build/fuzz/artifacts/" >&2
    exit 1
  fi
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  cov=$(grep -E '#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [0-9]+).*/\1/')
  echo "fuzz: $target: $runs executions in ${seconds}s, $cov"
done
