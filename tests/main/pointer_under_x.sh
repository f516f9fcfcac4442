#!/usr/bin/env bash
# The pointer a player sees over the program's window on a real X display (Xvfb), once the logos
# and the loading are over. With the game's own pointers (the default) the game draws its arrow at
# the pointer and the X cursor over the window is blank, on the 3D drawing path and on the
# software one; with them off the X cursor shows and no arrow is drawn. X screenshots never hold
# the X cursor, so x_pointer asks XFixes for the cursor image and reads the screen's pixels apart.
# Usage: pointer_under_x.sh <game executable> <x_pointer executable>
set -u
game="$1"
probe="$2"
data="$(dirname "$game")/data"
arrow="$data/gui/cursors/pointer.png"

work="$(mktemp -d)"
xvfb=""
running=""
cleanup() {
  [ -n "$running" ] && kill -KILL "$running" 2>/dev/null
  [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
[ -f "$arrow" ] || fail "no pointer picture at $arrow"
# The arrow's hot spot, from the language skin's cursors ("x; y").
hot="$(sed -n 's/.*<pointer offset="\([0-9]*\); *\([0-9]*\)".*/\1 \2/p' "$data/skin_en.xml" | head -1)"
[ -n "$hot" ] || fail "the skin gives the pointer no hot spot"

own_folders
start_xvfb

# The window's place on the screen: wx, wy.
window_found() { read -r wx wy _ _ < <("$probe" window "$running") && [ -n "$wx" ]; }

# Runs the program as $1 (a name for its log), with the variables $2... set.
start() {
  local name="$1"
  shift
  env "$@" "$game" 2>"$work/$name.err" >/dev/null &
  running=$!
  wait_until 120 window_found || fail "$name: the program showed no window"
}

stop() {
  kill -TERM "$running"
  wait_until 60 bash -c "! kill -0 $running 2>/dev/null" || fail "the program did not end on SIGTERM"
  wait "$running" 2>/dev/null
  running=""
}

# The pointer over the window at ($1, $2) of its picture: what XFixes shows and whether the game's
# arrow is drawn there, once the frame after the move is presented.
look() {
  "$probe" move $((wx + $1)) $((wy + $2))
  sleep 0.4
  cursor="$("$probe" cursor)"
  drawn="$("$probe" arrow $((wx + $1)) $((wy + $2)) "$arrow" $hot)"
}
seen() { echo "X cursor: ${cursor:-none}; the game's arrow at the pointer: ${drawn:-not read} (its opaque pixels found)"; }

# The logos show no pointer (they last seconds); past them and the loading the game's arrow shows
# at the pointer, alone, and follows it.
expect_game_arrow() {
  local name="$1" i=0 until=$((SECONDS + 180)) hidden=""
  # Between two points, so that each look follows a move.
  while [ $SECONDS -lt $until ]; do
    i=$((i + 1))
    look $((400 + i % 2 * 200)) 300
    [ "${drawn%% *}" = drawn ] && break
    [ "$cursor" = blank ] && hidden=yes
  done
  [ "${drawn%% *}" = drawn ] || fail "$name: no pointer over the main menu after the logos and the loading: $(seen)"
  [ -n "$hidden" ] || fail "$name: the pointer showed over the logos"
  [ "$cursor" = blank ] || fail "$name: two pointers: $(seen)"
  for point in "100 100" "900 600" "512 40"; do
    for i in $(seq 10); do
      look $point
      [ "${drawn%% *}" = drawn ] && break
    done
    [ "${drawn%% *}" = drawn ] && [ "$cursor" = blank ] || fail "$name: the pointer at $point: $(seen)"
  done
}

options() { find "$XDG_DATA_HOME" -name config_user.cfg.xml | head -1; }
set_option() {
  local file
  file="$(options)"
  [ -n "$file" ] || fail "the program wrote no user options"
  sed -i "s/$1=\"[^\"]*\"/$1=\"$2\"/" "$file"
  grep -q "$1=\"$2\"" "$file" || fail "no $1 in the user options"
}

# The default options, on the 3D path (Mesa's software GL, which the program only takes when asked).
start default_3d VAROK_FORCE_GL=1
expect_game_arrow "the game's pointers, 3D drawing"
stop

# The software drawing path.
set_option acceleration_3d false
start software VAROK_FORCE_GL=0
expect_game_arrow "the game's pointers, software drawing"
stop

# The game's pointers off: the X cursor shows over the window and the game draws none.
set_option custom_cursors false
start system_pointer
i=0
until=$((SECONDS + 180))
while [ $SECONDS -lt $until ]; do
  i=$((i + 1))
  look $((400 + i % 2 * 200)) 300
  [ "${cursor%% *}" = shown ] && break
done
[ "${cursor%% *}" = shown ] || fail "the system's pointer: none over the main menu: $(seen)"
sleep 1
look 600 300
[ "${cursor%% *}" = shown ] && [ "${drawn%% *}" = missing ] || fail "the system's pointer: $(seen)"
stop
echo "a pointer over the menu with the game's pointers on the 3D and the software paths, and with the system's"
