#!/usr/bin/env bash
# Runs every fuzz target found in the fuzz build for a few seconds on its seed corpus.
set -euo pipefail
dir=${1:-build/fuzz}
seconds=${QM_FUZZ_SECONDS:-4}
shopt -s nullglob
count=0
for bin in "$dir"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name (${seconds}s)"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "fuzz target $name failed"
    exit 1
  fi
  rm -rf "$work" "$work.log"
  count=$((count + 1))
done
echo "fuzz smoke: $count targets ran clean"
