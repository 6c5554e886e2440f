#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, all at once, over its committed
# seeds (read only) and a working corpus in the build directory, then prints
# each target's executions and coverage. Fails when any target found a crash,
# a leak or a hang; the input that did it is kept under BUILD/fuzz/artifacts.
#   run_fuzzers.sh BUILD SECONDS
set -uo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
here=$(cd "$(dirname "$0")" && pwd)
targets=(dos_files_fuzz key_decoder_fuzz article_loader_fuzz screen_writing_fuzz update_planner_fuzz)

# Inputs up to this size; the line reader builds megabyte files by repeating its input.
declare -A max_len=([dos_files_fuzz]=8192 [key_decoder_fuzz]=4096 [article_loader_fuzz]=32768 [screen_writing_fuzz]=4096 [update_planner_fuzz]=16384)

mkdir -p "$build/fuzz/artifacts"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  "$build/fuzz/$target" "$corpus" "$here/corpus/$target" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$target-" \
    >"$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/fuzz/$target.log"
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-22s %-6s %10s executions, cov %s, ft %s\n' "$target" "$status" "${runs:-?}" "${cov:-?}" "${ft:-?}"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$log" | head -20
    echo "(full log: $log)"
  fi
done
exit $failed
