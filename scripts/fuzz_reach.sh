#!/usr/bin/env bash
# Replays a fuzz target's seeds and kept inputs once each (no mutation) and fails unless every kind
# the target claims was built and played at least the frames asked:
#   scripts/fuzz_reach.sh <fuzz target> <least frames> <input folder or file>...
# The target writes what it reached into the file that VAROK_FUZZ_REACH names: lines "claims K"
# and "played K FRAMES". A target that says what it reaches from its own trace is held to it here.
set -euo pipefail
target="$1"
least="$2"
shift 2
report="$(mktemp)"
log="$(mktemp)"
trap 'rm -f "$report" "$log"' EXIT
# Inputs named one by one are each run once (a folder with -runs=0 would stop at the first).
inputs=()
for folder in "$@"; do
  if [ -d "$folder" ]; then
    while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$folder" -type f -print0 | sort -z)
  elif [ -f "$folder" ]; then
    inputs+=("$folder")
  fi
done
# With no input named the target would fuzz on until stopped.
if [ "${#inputs[@]}" -eq 0 ]; then
  echo "${target##*/}: no inputs to replay in $*"
  exit 1
fi
if ! VAROK_FUZZ_REACH="$report" "$target" "${inputs[@]}" >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "${target##*/}: the replay of its inputs failed"
  exit 1
fi
awk -v least="$least" -v name="${target##*/}" '
  $1 == "claims" { claimed[$2] = 1 }
  $1 == "played" { if ($3 > played[$2]) played[$2] = $3 }
  END {
    bad = 0
    for (k in claimed) {
      printf "%s: %s played %d frames\n", name, k, played[k]
      if (played[k] < least) { printf "%s: %s was not played %d frames\n", name, k, least; bad = 1 }
    }
    if (length(claimed) == 0) { printf "%s: claims no kind\n", name; bad = 1 }
    exit bad
  }' "$report"
