#!/usr/bin/env bash
# Makes the pictures of the real program that the README and docs/demo-campaign.md show again
# (docs/images/*.png: the menu, the map and the garden, then every scene and mini-game of the demo
# campaign): the game runs headless on the software path from the bundled data, driven by mouse
# and keyboard messages as the real-program tests drive it, and its shown frames are written as
# PNG files. Each shows the game's pointer where the picture's mouse rests (on a button, mostly),
# the mouse moved as the window reports a move, so that the program hides the system's pointer
# over its window and draws its own as on a desktop; a picture without it fails.
# Usage: scripts/make_screenshots.sh [test build folder, default build/test]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DVAROK_SANITIZE=ON -DVAROK_WERROR=ON >/dev/null
fi
cmake --build "$build" --target main_test

out="$root/docs/images"
mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The suite is disabled in the test runs: it asserts nothing about the game, it only takes pictures.
VAROK_SCREENSHOTS="$out" VAROK_TEST_DATA="$root/tests/data" \
  "$build/tests/main/main_test" --gtest_also_run_disabled_tests --gtest_filter='ReadmeScreenshots.*'
ls -l "$out"/*.png
