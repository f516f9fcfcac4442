#!/usr/bin/env bash
# The program asked to end from outside on a real X display (Xvfb): by SIGTERM (a desktop that
# logs out, kill, timeout) and by SIGINT (Ctrl+C in a terminal), under the message box that a
# damaged players' file brings up as it starts, at its logos and a few seconds later. Each time it
# ends within a second, and its box with it; it leaves no temporary file behind, and the next
# start reads every file it wrote without a word of damage.
# Usage: ends_when_asked.sh <game executable>
set -u
game="$1"

source "$(dirname "${BASH_SOURCE[0]}")/box_on_x.sh"
# The X libraries leave a little unfreed at exit (libdbus), which the leak checker would blame on
# the program; the headless runs check the program's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

window_shown() { [ "$(windows_shown)" -gt 0 ]; }

# One run: started, asked to end by signal $1 at moment $2 (box, logos, later), and timed.
run() {
  local signal="$1" moment="$2"
  local name="$signal-$moment"
  local err="$work/$name.err"
  [ "$moment" = box ] && damage
  "$game" 2>"$err" &
  local pid=$!
  started+=("$pid")
  local boxes=""
  if [ "$moment" = box ]; then
    wait_until 120 said "$err" "\[message box\] Damaged files" || fail "$name: no box showed"
    # SDL's box on X needs the server's core fonts (Debian's xfonts-base); without them it is not shown.
    wait_until 30 has_children "$pid" ||
      fail "$name: the box runs in no child$(said "$err" "not shown" && echo " (it could not be shown)")"
    pause 1
    boxes="$(children "$pid")"
  else
    wait_until 120 window_shown || fail "$name: no window showed"
    [ "$moment" = logos ] && pause 1 || pause 6
  fi
  alive "$pid" || fail "$name: the program ended by itself: $(tail -3 "$err")"
  local asked
  asked=$(now_us)
  kill -s "$signal" "$pid"
  local limit=$((asked + 1000000))
  while alive "$pid" && [ "$(now_us)" -lt "$limit" ]; do pause 0.01; done
  local took=$((($(now_us) - asked) / 1000))
  alive "$pid" && fail "$name: still running $took ms after SIG$signal"
  wait "$pid"
  local status=$?
  local box
  for box in $boxes; do alive "$box" && fail "$name: the box outlived the program"; done
  # Ended in order (0), or by the signal once the grace was over.
  local killed=$((128 + $(kill -l "$signal")))
  [ "$status" -eq 0 ] || [ "$status" -eq "$killed" ] || fail "$name: ended with status $status"
  [ "$moment" = box ] && ! said "$err" "\[message box\] closed: the program is ending" && fail "$name: the box was not closed"
  local left
  left="$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -name '*.tmp*' 2>/dev/null)"
  [ -z "$left" ] || fail "$name: temporary files left: $left"
  echo "SIG$signal $moment: ended in $took ms with status $status"
}

run TERM box
run INT box
run INT logos
run TERM later

# The next start reads what the runs wrote: nothing is damaged.
rm -f "$saves"/*.damaged
VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 SDL_VIDEODRIVER=offscreen timeout 180 "$game" >/dev/null 2>"$work/after.err" ||
  fail "the start after the runs did not reach its first frame"
said "$work/after.err" "amaged" && fail "the start after the runs found damage: $(grep -i damaged "$work/after.err" | head -3)"
ls "$saves"/*.damaged >/dev/null 2>&1 && fail "the start after the runs kept a file aside"
echo "the program ended within a second when asked, under its box and without"
