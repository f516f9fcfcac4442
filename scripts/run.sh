#!/usr/bin/env bash
# Builds the game (release) and runs it on the bundled data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
# On a desktop the demo playback's dialogs are shown by zenity; headless they are not shown.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then varok_install_missing zenity; else varok_install_missing; fi

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROK_TESTS=OFF -DVAROK_BENCH=OFF >/dev/null
cmake --build "$build" --target game
exec "$build/main/game" "$@"
