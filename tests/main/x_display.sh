# Sourced by the tests that run the program on a real X display. The caller makes $work (a folder
# it removes; the programs' standard errors go to its *.err files) and ends the Xvfb in $xvfb.

# Says what failed with the end of each program's standard error, and ends the test.
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}

# The program's settings, user data and single-instance lock under $work, its sound silent.
own_folders() {
  export SDL_AUDIODRIVER=dummy
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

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

# An X server of the test's own, on a display number it finds free, for the programs started
# after it: its process in $xvfb.
start_xvfb() {
  command -v Xvfb >/dev/null || fail "Xvfb is missing (Debian's xvfb package; scripts/test.sh installs it)"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  export SDL_VIDEODRIVER=x11
}
