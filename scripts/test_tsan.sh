#!/usr/bin/env bash
# Builds with ThreadSanitizer, in build/tsan, the tests of what runs on the screen-data loader's
# thread beside the main thread (the mini-games' precomputed data), and runs them. It is
# a build of its own, run by hand after changing what the loader runs (the test command does not);
# VAROK_JOBS sets the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VAROK_JOBS:-$(nproc)}"
# The mini-games' test binary, with the suites of each kind with precomputed data: each runs its
# loads on threads of its own.
targets=(varok_minigames_test)
filter="Puzzle*:RestorePlaces*:PipeMove*:FinderElementConnectionsTest.*-PuzzleRotation*"

build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVAROK_TSAN=ON \
  -DVAROK_WERROR=ON -DVAROK_BENCH=OFF -DVAROK_LEAN_DEBUG_INFO=ON -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export VAROK_TEST_DATA="$root/tests/data"
status=0
for target in "${targets[@]}"; do
  binary="$(find "$build/tests" -name "$target" -type f -perm -u+x | head -n 1)"
  if [ -z "$binary" ]; then
    echo "no $target in $build" >&2
    status=1
    continue
  fi
  (cd "$(dirname "$binary")" && "$binary" "--gtest_filter=$filter") || status=1
done
exit "$status"
