#!/usr/bin/env bash
# Times the README's test command as CI meets it: a fresh clone of this repository's HEAD, no
# compiler cache, pinned to a number of cores (default 2: cores 0 and 1), and prints the wall
# and processor time of each phase.
#   bench/test_command.sh            # two cores
#   bench/test_command.sh 0-7        # eight cores (a taskset list)
# The clone and its log are kept in a temporary folder, named at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores="${1:-0,1}"
work="$(mktemp -d /tmp/varok-test-command.XXXXXX)"
git clone -q --no-local "$root" "$work/clone"
mkdir -p "$work/home"

count="$(taskset -c "$cores" nproc)"
echo "Timing scripts/test.sh on cores $cores ($count jobs), no compiler cache, in $work/clone"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc --all) cores, $(free -g | awk '/Mem:/{print $2}') GiB"
start="$(date +%s)"
status=0
# A fresh HOME and XDG folders, as a new user has them.
env -u CCACHE_DIR CCACHE_DISABLE=1 HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  taskset -c "$cores" bash "$work/clone/scripts/test.sh" >"$work/test.log" 2>&1 || status=$?
end="$(date +%s)"
grep '^phase ' "$work/test.log" || true
tail -n 3 "$work/test.log" | grep -E 'tests passed|tests failed' || true
echo "total: wall $(((end - start) / 60)) min $(((end - start) % 60)) s, exit $status"
echo "log: $work/test.log"
exit "$status"
