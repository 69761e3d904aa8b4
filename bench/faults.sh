#!/bin/sh
# The long fault runs: the end-to-end fault tests with many random sessions
# (200 hang-ups and 200 signals unless told otherwise, 1,000 SIGKILLs at
# random moments of play, saves and roll-overs, each followed by the next
# caller) and longer floods, then 1,000 SIGKILLs of the save driver during
# saves and roll-overs, on the release build. Prints the outcome of every
# kind of fault (damaged files, lost players, flags that locked a caller out)
# and the memory the flooded door used; fails when any session ended wrongly.
# Usage: sh bench/faults.sh [sessions-per-test] [raw-flood-seconds] [kills]
# ROLVAN_FAULT_SEED repeats an earlier run (its seed is printed).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${1:-200}
flood=${2:-60}
kills=${3:-1000}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target rolvan e2e_test kill_test >/dev/null
mkdir -p build/bench
log=build/bench/faults.log
status=0
ROLVAN_FAULT_RUNS=$runs ROLVAN_KILL_RUNS=$kills ROLVAN_FLOOD_SECONDS=$flood \
  ./build/tests/e2e/e2e_test --gtest_filter='faults.*:floods.*' >"$log" 2>&1 || status=$?
(cd build/tests/kill && ROLVAN_KILL_RUNS=$kills ./kill_test) >>"$log" 2>&1 || status=$?
grep -E '^(fault seed|hang-ups|signals|sigkills|raw flood|telnet flood|[0-9]+ kills|  [A-Za-z-]+ / |FAILED session)' "$log" || true
grep -E '^\[ *(OK|FAILED|SKIPPED|PASSED) *\]' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "--- failures: see $log" >&2
fi
exit $status
