#!/usr/bin/env bash
# Times the program from its launch to its first presented frame (the first of the logo
# sequence), headless, with fresh HOME and XDG folders for every run, so that each start is a
# first start (no settings, no sound cache). Prints each run and the median, in milliseconds.
# Usage: startup.sh [game executable] [runs]   (default build/release/main/game, 10 runs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="${1:-$root/build/release/main/game}"
runs="${2:-10}"
[ -x "$game" ] || { echo "no program at $game (build it: cmake --build build/release --target game)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
times=()
for ((i = 1; i <= runs; i++)); do
  run="$work/$i"
  mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache"
  mkdir -m 700 "$run/runtime"
  start=$(date +%s%N)
  out=$(HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
        XDG_RUNTIME_DIR="$run/runtime" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" \
        SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" VAROK_EXIT_AFTER_FIRST_FRAME=1 \
        timeout 60 "$game" 2>"$run/stderr") || { echo "run $i failed:" >&2; cat "$run/stderr" >&2; exit 1; }
  stamp=$(sed -n 's/^first frame \([0-9][0-9]*\)$/\1/p' <<<"$out")
  [ -n "$stamp" ] || { echo "run $i presented no frame" >&2; cat "$run/stderr" >&2; exit 1; }
  ms=$(((stamp - start) / 1000000))
  times+=("$ms")
  echo "run $i: $ms ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "launch to first frame: median ${sorted[$((runs / 2))]} ms, min ${sorted[0]} ms, max ${sorted[$((runs - 1))]} ms ($runs runs)"
