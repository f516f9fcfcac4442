#!/usr/bin/env bash
# The program asked to end from outside on a real X display (Xvfb): by SIGTERM (a desktop that
# logs out, kill, timeout) and by SIGINT (Ctrl+C in a terminal), under the message box that a
# damaged players' file brings up as it starts, at its logos and a few seconds later. Each time it
# ends within a second, and its box with it; it leaves no temporary file behind, and the next
# start reads every file it wrote without a word of damage.
# Usage: ends_when_asked.sh <game executable>
set -u
game="$1"

work="$(mktemp -d)"
xvfb=""
started=()
cleanup() {
  # The programs started here and the boxes they forked, each by its id.
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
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
# The X libraries leave a little unfreed at exit (libdbus), which the leak checker would blame on
# the program; the headless runs check the program's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Times without a process of their own, so that a loaded machine does not blur them: the wall
# clock in microseconds, and a pause that reads from a pipe nobody writes.
mkfifo "$work/never"
exec {never}<>"$work/never"
now_us() { echo "${EPOCHREALTIME/./}"; }
pause() { read -r -t "$1" -u "$never"; }

# Waits up to $1 seconds for the command $2... to succeed.
wait_until() {
  local tenths=$(($1 * 10))
  shift
  while [ "$tenths" -gt 0 ]; do
    "$@" && return 0
    pause 0.1
    tenths=$((tenths - 1))
  done
  return 1
}

# A process that runs (an ended one whose parent has not collected it yet does not).
alive() {
  local state=""
  [ -r "/proc/$1/stat" ] || return 1
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [ "$state" != Z ]
}

# A first run headless, to its first frame, makes the per-user folders.
VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 SDL_VIDEODRIVER=offscreen timeout 180 "$game" >/dev/null 2>"$work/setup.err" ||
  fail "the first run did not reach its first frame"
stats="$(find "$XDG_DATA_HOME" -name stats.dat 2>/dev/null | head -1)"
[ -n "$stats" ] || fail "the first run made no saves folder"
saves="$(dirname "$stats")"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
export SDL_VIDEODRIVER=x11

said() { grep -q "$2" "$1" 2>/dev/null; }
children() { cat /proc/"$1"/task/*/children 2>/dev/null; }
has_children() { [ -n "$(children "$1")" ]; }
# The program's window on the display, by its title.
window_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Hidden Harbour"'; }

# One run: started, asked to end by signal $1 at moment $2 (box, logos, later), and timed.
run() {
  local signal="$1" moment="$2"
  local name="$signal-$moment"
  local err="$work/$name.err"
  [ "$moment" = box ] && printf 'varok::io::Stream but nothing after' >"$saves/profiles.dat"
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
