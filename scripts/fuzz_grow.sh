#!/usr/bin/env bash
# Grows the fuzz targets' kept corpora: runs each target for SECONDS (default 300) from its seeds
# and its kept inputs, then keeps in fuzz/grown/<stem> the fewest inputs that reach everything the
# seeds, the kept inputs and the run reached together (libFuzzer's set-cover merge). The short
# runs of the test command start from there, so they spend their seconds beyond what longer runs
# already found. The targets are built for it in build/fuzz-grow: the test build's sanitizers and
# instrumentation, and the comparison tracing that the test build leaves out
# (-DVAROK_FUZZ_COMPARISONS=ON), which leads long runs to new keywords and magic values.
#   scripts/fuzz_grow.sh [seconds] [stem...]     # every target when no stem is given
# A crashing input stops that target's merge and is kept in build/fuzz-grow/fuzz/grow-<stem>-*.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
shift || true
stems=("$@")
if [ "${#stems[@]}" -eq 0 ]; then
  for folder in "$root"/fuzz/corpus/*/; do stems+=("$(basename "$folder")"); done
fi
# A fresh clone needs clang, libFuzzer and the libraries first (the tests' own tools are not built).
source "$root/scripts/deps.sh"
varok_install_missing
tree="$root/build/fuzz-grow"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVAROK_SANITIZE=ON \
  -DVAROK_FUZZ=ON -DVAROK_FUZZ_COMPARISONS=ON -DVAROK_LEAN_DEBUG_INFO=ON -DVAROK_TESTS=OFF -DVAROK_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
targets=()
for stem in "${stems[@]}"; do targets+=("${stem}_fuzz"); done
cmake --build "$tree" --target "${targets[@]}"
build="$tree/fuzz"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

grow() {
  local stem="$1" seconds="$2" root="$3" build="$4"
  local target="$build/${stem}_fuzz" seeds="$root/fuzz/corpus/$stem" kept="$root/fuzz/grown/$stem"
  [ -x "$target" ] || { echo "$stem: $target is not built"; return 1; }
  local scratch
  scratch="$(mktemp -d)"
  mkdir -p "$scratch/found" "$scratch/merged" "$kept"
  if ! "$target" -max_total_time="$seconds" -artifact_prefix="$build/grow-$stem-" "$scratch/found" "$seeds" "$kept" \
    >"$scratch/run.log" 2>&1; then
    tail -n 30 "$scratch/run.log"
    echo "$stem: the run failed; its input is in $build"
    rm -rf "$scratch"
    return 1
  fi
  # The seeds come first, so that only what they do not reach is kept beside them.
  cp "$seeds"/* "$scratch/merged/"
  "$target" -set_cover_merge=1 "$scratch/merged" "$kept" "$scratch/found" >"$scratch/merge.log" 2>&1 ||
    { tail -n 30 "$scratch/merge.log"; rm -rf "$scratch"; return 1; }
  for seed in "$seeds"/*; do rm -f "$scratch/merged/$(basename "$seed")"; done
  rm -rf "$kept.new"
  mv "$scratch/merged" "$kept.new"
  rm -rf "$kept"
  mv "$kept.new" "$kept"
  echo "$stem: $(ls "$kept" | wc -l) inputs kept, $(grep -oE 'cov: [0-9]+' "$scratch/run.log" | tail -n 1)"
  rm -rf "$scratch"
}
export -f grow
printf '%s\n' "${stems[@]}" | xargs -P "$(nproc)" -I{} bash -c 'grow "$@"' _ {} "$seconds" "$root" "$build"
