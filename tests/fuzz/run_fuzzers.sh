#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, all at once, over its committed
# seeds (read only) and a working corpus in the build directory, then prints
# each target's executions (summed over its workers) and coverage. Fails when
# any target found a crash, a leak or a hang; the input that did it is kept
# under BUILD/fuzz/artifacts.
#   run_fuzzers.sh BUILD SECONDS [WORKERS]
# WORKERS fuzzer processes run for each target (default 1), sharing its
# working corpus; make fuzz gives each target its share of the cores.
set -uo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
workers=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
targets=(dos_files_fuzz key_decoder_fuzz article_loader_fuzz screen_writing_fuzz update_planner_fuzz)

# Inputs up to this size; the line reader builds megabyte files by repeating its input.
declare -A max_len=([dos_files_fuzz]=8192 [key_decoder_fuzz]=4096 [article_loader_fuzz]=32768 [screen_writing_fuzz]=4096 [update_planner_fuzz]=16384)

mkdir -p "$build/fuzz/artifacts"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  logs="$build/fuzz/logs/$target"
  mkdir -p "$corpus"
  rm -rf "$logs" && mkdir -p "$logs"
  options=("$corpus" "$here/corpus/$target"
           -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=1024
           -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$target-")
  if [ "$workers" -gt 1 ]; then
    # As many jobs as workers, each running the whole time; each writes its
    # own fuzz-N.log in the folder it starts in.
    (cd "$logs" && exec "$build/fuzz/$target" "${options[@]}" -jobs="$workers" -workers="$workers") \
      >"$logs/main.log" 2>&1 &
  else
    "$build/fuzz/$target" "${options[@]}" >"$logs/fuzz-0.log" 2>&1 &
  fi
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  logs="$build/fuzz/logs/$target"
  wait "${pids[$i]}"
  status=$?
  # A worker's crash does not always reach the exit status of the process
  # that ran the jobs: its log says so.
  if grep -qE '^==[0-9]+==ERROR|invariant broken|^SUMMARY: |Test unit written' "$logs"/fuzz-*.log 2>/dev/null; then
    status=1
  fi
  runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' |
         awk '{ total += $1 } END { if (NR) print total }')
  last=$(ls "$logs"/fuzz-*.log 2>/dev/null | head -1)
  cov=$(grep -ho 'cov: [0-9]*' "$logs"/fuzz-*.log 2>/dev/null | cut -d' ' -f2 | sort -n | tail -1)
  ft=$(grep -ho 'ft: [0-9]*' "$logs"/fuzz-*.log 2>/dev/null | cut -d' ' -f2 | sort -n | tail -1)
  if [ "$status" = 0 ]; then verdict=ok; else verdict=FAILED; failed=1; fi
  printf '%-22s %-6s %10s executions, cov %s, ft %s\n' "$target" "$verdict" "${runs:-?}" "${cov:-?}" "${ft:-?}"
  if [ "$verdict" = FAILED ]; then
    grep -hE 'ERROR|invariant broken|SUMMARY|Test unit written' "$logs"/*.log | head -20
    echo "(full logs: $logs${last:+, e.g. $last})"
  fi
done
exit $failed
