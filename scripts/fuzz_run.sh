#!/usr/bin/env bash
# Runs one fuzz target for FUZZ_SECONDS (default 10; 0 skips it, exit 77) from its seed corpus and
# the inputs that longer runs found and kept (scripts/fuzz_grow.sh):
#   scripts/fuzz_run.sh <fuzz target> <seed corpus folder> <folder for a crashing input> [<kept inputs folder>]
# ctest runs one entry per target (label "fuzz"), side by side with the tests. Each run first
# replays every seed and kept input, then mutates them: from the kept inputs ten seconds reach
# more of the code than twenty from the seeds alone did. Inputs the run finds go to a scratch
# folder, so the folders in the tree stay as they are; a crashing input is kept in the third
# folder, named after the target.
set -euo pipefail
target="$1"
corpus="$2"
artifacts="$3"
kept="${4:-}"
seconds="${FUZZ_SECONDS:-10}"
if [ "$seconds" -eq 0 ]; then
  echo "FUZZ_SECONDS=0: ${target##*/} not run"
  exit 77
fi
# The log lies beside the folder of found inputs, not in it, where the fuzzer would take it for one.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/found" "$artifacts"
name="${target##*/}"
status=0
corpora=("$corpus")
if [ -n "$kept" ] && [ -d "$kept" ]; then corpora+=("$kept"); fi
# An input that runs for more than a minute, or a run that grows past 2 GB, is a failure with its
# input kept, as a crash is: a reader's time and memory stay bounded by its input.
"$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/${name%_fuzz}-" \
  "$scratch/found" "${corpora[@]}" >"$scratch/run.log" 2>&1 || status=$?
tail -n 12 "$scratch/run.log"
if [ "$status" -ne 0 ]; then
  echo "$name found a failure (exit $status); its input is in $artifacts"
  # What the target said of the input comes just before the fuzzer's report of it.
  grep -m 1 -B 12 -A 20 -E "ERROR|runtime error|deadly signal" "$scratch/run.log" || true
  # libFuzzer exits 77 on a finding, which ctest takes for the skip that 77 means here.
  if [ "$status" -eq 77 ]; then status=1; fi
fi
exit "$status"
