#!/bin/sh
# Runs every fuzz target for a given time on its corpus and prints, per target,
# the executions, the coverage reached and the findings.
# Usage: sh bench/fuzz.sh [seconds-per-target] [parallel-jobs]
# Findings are kept in build-fuzz/findings/; the script fails when there are any
# (a unit running over 60 s counts as a hang; slow units are not findings).
# The seed corpora are tests/fuzz/corpus/<target>/; what the fuzzer learns is
# kept in build-fuzz/corpus/<target>/ and reused by the next run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-600}
jobs=${2:-2}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "ERROR: the fuzz targets need clang++ (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# The targets are the ones tests/fuzz/CMakeLists.txt names.
targets=$(cat build-fuzz/tests/fuzz/targets.txt)

mkdir -p build-fuzz/findings build-fuzz/logs
run_one () {
  t=$1
  mkdir -p "build-fuzz/corpus/$t"
  # Absolute paths: the targets change into a directory of their own.
  "$top/build-fuzz/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -rss_limit_mb=2048 -timeout=60 -report_slow_units=1000000 -artifact_prefix="$top/build-fuzz/findings/$t-" \
    "$top/build-fuzz/corpus/$t" "$top/tests/fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1 || true
}

# Run the targets, at most $jobs at a time.
running=0
for t in $targets; do
  rm -f "build-fuzz/findings/$t-"*
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

status=0
printf '%-18s %14s %10s %9s\n' target executions coverage findings
for t in $targets; do
  log="build-fuzz/logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -ao 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(ls "build-fuzz/findings/$t-"* 2>/dev/null | wc -l)
  printf '%-18s %14s %10s %9s\n' "$t" "${execs:-?}" "${cov:-?}" "$found"
  if [ "$found" -ne 0 ] || [ -z "$execs" ]; then
    status=1
    echo "--- $t: see $log" >&2
    grep -E 'ERROR|SUMMARY|deadly' "$log" | head -n 5 >&2 || true
  fi
done
exit $status
