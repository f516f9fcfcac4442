#!/usr/bin/env bash
# The program killed while one of its message boxes shows on a real X display (Xvfb), then started
# again: the desktop's box runs in a child the program forked, which outlives it, and must not keep
# the next start from running. Both starts find a damaged players' file, so that each shows its box
# once it runs; the second one must show it too, rather than end saying another copy runs.
# Usage: killed_under_a_box.sh <game executable>
set -u
game="$1"

work="$(mktemp -d)"
xvfb=""
started=()
cleanup() {
  # The programs started here and the boxes they forked, each by its id.
  local pid child
  for pid in "${started[@]}"; do
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do kill -KILL "$child" 2>/dev/null; done
    kill -KILL "$pid" 2>/dev/null
  done
  for pid in $(cat "$work/boxes" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
[ -d /usr/share/fonts/X11/misc ] || fail "the X server's fonts are missing (Debian's xfonts-base package; scripts/test.sh installs it)"
own_folders

# A first run headless, to its first frame, makes the per-user folders; its players' file is then
# damaged before each start.
VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 SDL_VIDEODRIVER=offscreen timeout 180 "$game" >/dev/null 2>"$work/setup.err" ||
  fail "the first run did not reach its first frame"
stats="$(find "$XDG_DATA_HOME" -name stats.dat 2>/dev/null | head -1)"
[ -n "$stats" ] || fail "the first run made no saves folder"
saves="$(dirname "$stats")"
damage() { printf 'varok::io::Stream but nothing after' >"$saves/profiles.dat"; }

start_xvfb

children() { cat /proc/"$1"/task/*/children 2>/dev/null; }
said() { grep -q "$2" "$1" 2>/dev/null; }

damage
"$game" 2>"$work/first.err" &
first=$!
started+=("$first")
wait_until 120 said "$work/first.err" "\[message box\] Damaged files" || fail "the first start showed no box"
# SDL's box on X needs the server's core fonts (Debian's xfonts-base); without them it is not shown.
sleep 1
said "$work/first.err" "\[message box\] not shown" && fail "the box could not be shown on the X display"
# The box is up once the program has forked its child for it.
wait_until 30 test -n "$(children "$first")" || fail "the first start's box runs in no child"
children "$first" >"$work/boxes"
kill -KILL "$first"
wait "$first" 2>/dev/null
for box in $(cat "$work/boxes"); do kill -0 "$box" 2>/dev/null || fail "the box went with the program"; done

damage
"$game" 2>"$work/second.err" &
second=$!
started+=("$second")
wait_until 120 bash -c "grep -q 'Damaged files\|already running' '$work/second.err' || ! kill -0 $second 2>/dev/null" ||
  fail "the second start neither showed a box nor ended"
said "$work/second.err" "already running" && fail "the second start took the killed program's box for a running copy"
said "$work/second.err" "\[message box\] Damaged files" || fail "the second start ended without its box"
echo "the program started again while the box of a killed one still showed"
