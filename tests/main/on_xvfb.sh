# Sourced by the tests that run the program on a real X display (Xvfb) with a damaged players' file
# to bring up its message box: killed_under_a_box.sh and ends_when_asked.sh. Given $game, it makes
# a work folder that goes at the exit with the programs listed in $started (and the boxes they
# forked) and the X server, user folders of their own, the per-user folders by a first run
# headless ($saves is its saves folder), and the display ($DISPLAY).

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

# Pauses without a process of their own, so that a loaded machine does not blur the times: a read
# from a pipe nobody writes.
mkfifo "$work/never"
exec {never}<>"$work/never"
pause() { read -r -t "$1" -u "$never"; }
# The wall clock in microseconds.
now_us() { echo "${EPOCHREALTIME/./}"; }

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

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
export SDL_VIDEODRIVER=x11
