#!/usr/bin/env bash
# The program killed while one of its message boxes shows on a real X display (Xvfb), then started
# again. The desktop's box runs in a child the program forked, which holds the program's display
# connection: it ends with the program, and the program's window leaves the screen with both,
# rather than staying there frozen until someone answers the box. Nor does the box keep the next
# start from running: both starts find a damaged players' file, so that each shows its box once it
# runs; the second one must show it too, rather than end saying another copy runs.
# Usage: killed_under_a_box.sh <game executable>
set -u
game="$1"

source "$(dirname "${BASH_SOURCE[0]}")/box_on_x.sh"

boxes_gone() {
  local box
  for box in $(cat "$work/boxes"); do alive "$box" && return 1; done
  return 0
}
no_window_shown() { [ "$(windows_shown)" -eq 0 ]; }

damage
"$game" 2>"$work/first.err" &
first=$!
started+=("$first")
wait_until 120 said "$work/first.err" "\[message box\] Damaged files" || fail "the first start showed no box"
# SDL's box on X needs the server's core fonts (Debian's xfonts-base); without them it is not shown.
pause 1
said "$work/first.err" "\[message box\] not shown" && fail "the box could not be shown on the X display"
# The box is up once the program has forked its child for it.
wait_until 30 has_children "$first" || fail "the first start's box runs in no child"
children "$first" >"$work/boxes"
[ "$(windows_shown)" -gt 0 ] || fail "the program's window is not on the display"
kill -KILL "$first"
wait "$first" 2>/dev/null
wait_until 1 boxes_gone || fail "the box outlived the program that was killed"
wait_until 2 no_window_shown || fail "the killed program's window stays on the display"

damage
"$game" 2>"$work/second.err" &
second=$!
started+=("$second")
wait_until 120 bash -c "grep -q 'Damaged files\|already running' '$work/second.err' || ! kill -0 $second 2>/dev/null" ||
  fail "the second start neither showed a box nor ended"
said "$work/second.err" "already running" && fail "the second start took the killed program's box for a running copy"
said "$work/second.err" "\[message box\] Damaged files" || fail "the second start ended without its box"
echo "the killed program took its box and its window with it, and the program started again"
