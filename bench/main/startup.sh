#!/usr/bin/env bash
# Times the program from its launch to the first presented frame of its logo sequence (not the
# black ones presented before the logo screen drew), headless, with fresh HOME and XDG folders
# for every run, so that each start is a first start (no settings, no sound cache). Prints each
# run (and the processor time of the whole run, to the logo frame and out, which a busy machine
# changes less) and the medians, in ms.
# Usage: startup.sh [game executable] [runs]   (default build/release/main/game, 10 runs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="${1:-$root/build/release/main/game}"
runs="${2:-10}"
[ -x "$game" ] || { echo "no program at $game (build it: cmake --build build/release --target game)" >&2; exit 1; }

# User and system time of this shell's finished children so far, in ms, into $cpu (called in
# this shell itself: a subshell would count only its own children).
cpu_now() {
  times >"$work/times"
  cpu=$(tail -1 "$work/times" | awk '{ ms = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); ms += (p[1] * 60 + p[2]) * 1000 }
    printf "%d", ms }')
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
times=()
cpus=()
for ((i = 1; i <= runs; i++)); do
  run="$work/$i"
  mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache"
  mkdir -m 700 "$run/runtime"
  start=$(date +%s%N)
  cpu_now
  before=$cpu
  out=$(HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache" \
        XDG_RUNTIME_DIR="$run/runtime" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" \
        SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 \
        timeout 60 "$game" 2>"$run/stderr") || { echo "run $i failed:" >&2; cat "$run/stderr" >&2; exit 1; }
  stamp=$(sed -n 's/^first logo frame \([0-9][0-9]*\)$/\1/p' <<<"$out")
  [ -n "$stamp" ] || { echo "run $i presented no logo frame" >&2; cat "$run/stderr" >&2; exit 1; }
  ms=$(((stamp - start) / 1000000))
  cpu_now
  cpu=$((cpu - before))
  times+=("$ms")
  cpus+=("$cpu")
  echo "run $i: $ms ms (processor $cpu ms)"
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(($# / 2 + 1))p"; }
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "launch to first logo frame: median ${sorted[$((runs / 2))]} ms, min ${sorted[0]} ms, max ${sorted[$((runs - 1))]} ms;" \
     "processor time median $(median "${cpus[@]}") ms ($runs runs, load $(cut -d' ' -f1 /proc/loadavg))"
