#!/usr/bin/env bash
# Builds the game (release) and runs it on the bundled data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
varok_install_missing

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROK_TESTS=OFF -DVAROK_BENCH=OFF >/dev/null
cmake --build "$build" --target game
exec "$build/main/game" "$@"
