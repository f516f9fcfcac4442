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

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}

command -v Xvfb >/dev/null || fail "Xvfb is missing (Debian's xvfb package; scripts/test.sh installs it)"
command -v xwininfo >/dev/null || fail "xwininfo is missing (Debian's x11-utils package; scripts/test.sh installs it)"
[ -d /usr/share/fonts/X11/misc ] || fail "the X server's fonts are missing (Debian's xfonts-base package; scripts/test.sh installs it)"

export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits up to $1 seconds for the command $2... to succeed.
wait_until() {
  local tenths=$(($1 * 10))
  shift
  while [ "$tenths" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tenths=$((tenths - 1))
  done
  return 1
}

# A first run headless, to its first frame, makes the per-user folders; its players' file is then
# damaged before each start.
VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 SDL_VIDEODRIVER=offscreen timeout 180 "$game" >/dev/null 2>"$work/setup.err" ||
  fail "the first run did not reach its first frame"
stats="$(find "$XDG_DATA_HOME" -name stats.dat 2>/dev/null | head -1)"
[ -n "$stats" ] || fail "the first run made no saves folder"
saves="$(dirname "$stats")"
damage() { printf 'varok::io::Stream but nothing after' >"$saves/profiles.dat"; }

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
export SDL_VIDEODRIVER=x11

children() { cat /proc/"$1"/task/*/children 2>/dev/null; }
has_children() { [ -n "$(children "$1")" ]; }
said() { grep -q "$2" "$1" 2>/dev/null; }
# A process that runs (an ended one that nobody has collected yet does not).
alive() {
  local state=""
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [ "$state" != Z ]
}
boxes_gone() {
  local box
  for box in $(cat "$work/boxes"); do alive "$box" && return 1; done
  return 0
}
# The program's windows on the display, by their title.
windows_shown() { xwininfo -root -tree 2>/dev/null | grep -c '"Hidden Harbour"'; }
no_window_shown() { [ "$(windows_shown)" -eq 0 ]; }

damage
"$game" 2>"$work/first.err" &
first=$!
started+=("$first")
wait_until 120 said "$work/first.err" "\[message box\] Damaged files" || fail "the first start showed no box"
# SDL's box on X needs the server's core fonts (Debian's xfonts-base); without them it is not shown.
sleep 1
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
