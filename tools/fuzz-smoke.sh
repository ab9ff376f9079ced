#!/usr/bin/env bash
# Runs every fuzz target found in the fuzz build for a few seconds on a copy of its seed corpus
# (fuzz/corpus/<name>), so that every input known to have broken a target is replayed first.
# Goes on after a failing target, prints each target's executions, lists every failure at the
# end and exits non-zero when there was one. A failing target's log and the input it saved
# (crash-*, leak-*, timeout-*) stay in the folder named with the failure.
set -uo pipefail
dir=${1:-build/fuzz}
seconds=${QM_FUZZ_SECONDS:-4}
# A fixed seed makes one run's mutations those of the next on the same corpus, so that what a
# run finds is found again, and a green run is not luck; QM_FUZZ_SEED=0 lets libFuzzer pick.
seed=${QM_FUZZ_SEED:-1}
shopt -s nullglob
count=0
failures=()
printf '%-24s %12s  %s\n' target executions result
for bin in "$dir"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d "${TMPDIR:-/tmp}/qm-fuzz-${name#fuzz_}-XXXXXX")
  mkdir "$work/corpus"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work/corpus"/
  count=$((count + 1))
  # The seed corpus first, one input at a time (a known fault is found whatever the time limit),
  # then fuzzing for the rest of the time.
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -seed="$seed" -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
    result=ok
  else
    result=FAILED
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  printf '%-24s %12s  %s\n' "$name" "${runs:-?}" "$result"
  if [ "$result" = ok ]; then
    rm -rf "$work"
  else
    tail -n 40 "$work/log" | sed 's/^/    /'
    failures+=("$name (log and input in $work)")
  fi
done
if [ ${#failures[@]} -gt 0 ]; then
  echo "fuzz smoke: ${#failures[@]} of $count targets failed:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "fuzz smoke: $count targets ran clean"
