#!/usr/bin/env bash
# Runs each GoogleTest program of a build whole, in one process: once in its own order and once
# shuffled, so that a test that relies on what an earlier test left behind (or on running in a
# fresh process) fails. CTest runs every test alone and cannot see that.
#
#   tools/test-whole.sh BUILD_DIR [SEED]
#
# SEED (default: QM_TEST_SEED, else a random one) is printed; a failure is replayed with the
# command line printed beside it. Exits non-zero when any run failed; runs every program first.
set -uo pipefail
dir=${1:?usage: tools/test-whole.sh BUILD_DIR [SEED]}
seed=${2:-${QM_TEST_SEED:-$((RANDOM % 99999 + 1))}}
tests="$dir/tests"
echo "shuffle seed $seed (QM_TEST_SEED=$seed replays it)"
failures=()
pids=()
runs=()
logs=$(mktemp -d "${TMPDIR:-/tmp}/qm-test-whole-XXXXXX")
for bin in "$tests"/test_*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name=$(basename "$bin")
  for order in own shuffled; do
    args=(--gtest_brief=1)
    [ "$order" = shuffled ] && args+=(--gtest_shuffle "--gtest_random_seed=$seed")
    # The working folder is the one CTest gives the tests.
    (cd "$tests" && "./$name" "${args[@]}") >"$logs/$name.$order.log" 2>&1 &
    pids+=($!)
    runs+=("$name $order|(cd $tests && ./$name ${args[*]})")
  done
done
for i in "${!pids[@]}"; do
  run=${runs[$i]}
  if wait "${pids[$i]}"; then
    echo "ok      ${run%%|*}"
  else
    echo "FAILED  ${run%%|*}: ${run#*|}"
    log="$logs/$(echo "${run%%|*}" | tr ' ' '.').log"
    grep -E '^\[  FAILED  \]|Failure|ERROR|Sanitizer' "$log" | head -n 20 | sed 's/^/    /'
    failures+=("${run%%|*}")
  fi
done
rm -rf "$logs"
if [ ${#failures[@]} -gt 0 ]; then
  echo "whole runs: ${#failures[@]} failed: ${failures[*]}"
  exit 1
fi
echo "whole runs: every program passed in its own order and shuffled"
