# Sourced by the tests that bring up the program's message box on a real X display (Xvfb) with a
# damaged players' file: killed_under_a_box.sh and ends_when_asked.sh. Given $game, it makes a work
# folder that goes at the exit with the programs listed in $started (and the boxes they forked) and
# the X server, user folders of their own, the per-user folders by a first run headless ($saves is
# its saves folder), and the display (x_display.sh).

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
command -v xwininfo >/dev/null || fail "xwininfo is missing (Debian's x11-utils package; scripts/test.sh installs it)"
[ -d /usr/share/fonts/X11/misc ] || fail "the X server's fonts are missing (Debian's xfonts-base package; scripts/test.sh installs it)"
own_folders

# Pauses without a process of their own, so that a loaded machine does not blur the times: a read
# from a pipe nobody writes.
mkfifo "$work/never"
exec {never}<>"$work/never"
pause() { read -r -t "$1" -u "$never"; }
# The wall clock in microseconds.
now_us() { echo "${EPOCHREALTIME/./}"; }

said() { grep -q "$2" "$1" 2>/dev/null; }
children() { cat /proc/"$1"/task/*/children 2>/dev/null; }
has_children() { [ -n "$(children "$1")" ]; }
# A process that runs (an ended one that nobody has collected yet does not).
alive() {
  local state=""
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [ "$state" != Z ]
}
# The program's windows on the display, by their title.
windows_shown() { xwininfo -root -tree 2>/dev/null | grep -c '"Hidden Harbour"'; }

# A first run headless, to its first frame, makes the per-user folders.
VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 SDL_VIDEODRIVER=offscreen timeout 180 "$game" >/dev/null 2>"$work/setup.err" ||
  fail "the first run did not reach its first frame"
stats="$(find "$XDG_DATA_HOME" -name stats.dat 2>/dev/null | head -1)"
[ -n "$stats" ] || fail "the first run made no saves folder"
saves="$(dirname "$stats")"
# A players' file that does not read: the next start tells of it in a box.
damage() { printf 'varok::io::Stream but nothing after' >"$saves/profiles.dat"; }

start_xvfb
