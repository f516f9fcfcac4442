#!/usr/bin/env bash
# Runs the program headless, starts a second copy that must hand over to the first and end, then
# asks the first to end the way the desktop does at log-out (SIGTERM) and expects a clean exit.
# A player who started it from a terminal is shown none of the developer's traces on the way.
# Usage: run_and_stop.sh <game executable>
set -u
game="$1"

work="$(mktemp -d)"
first=""
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Its own settings, user data and single-instance lock: nothing of the user's is touched, and a
# copy the user runs meanwhile is not mistaken for the first one.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits up to $2 seconds for process $1 to end; its exit status is in $status.
wait_for() {
  local pid="$1" tenths=$(($2 * 10))
  while kill -0 "$pid" 2>/dev/null && [ "$tenths" -gt 0 ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid"
  status=$?
  return 0
}

# The developer switch of the traces off, as a player has it.
unset VAROK_DEBUG_OUTPUT
# The end in order is what is looked at here: on a loaded machine the sanitizer build's program
# may take longer than the time it is given before it is ended by force (ends_when_asked.sh times
# that).
export VAROK_QUIT_GRACE_MS=60000
"$game" >"$work/out" 2>"$work/err" &
first=$!

# The first copy holds its lock once it is set up; a sanitizer build takes a while to get there.
for _ in $(seq 100); do
  [ -n "$(ls -A "$XDG_RUNTIME_DIR")" ] && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
sleep 2
kill -0 "$first" 2>/dev/null || { wait "$first"; fail "the program ended by itself with status $?"; }

"$game" 2>"$work/second.err" &
second=$!
wait_for "$second" 30 || { kill -KILL "$second"; fail "the second copy did not end"; }
[ "$status" -eq 0 ] || fail "the second copy ended with status $status"
# It says so, naming the copy that runs.
grep -q "already running as process $first\\." "$work/second.err" ||
  fail "the second copy did not say which copy runs: $(cat "$work/second.err")"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second one started"

kill -TERM "$first"
wait_for "$first" 30 || fail "the program did not end after SIGTERM"
first=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
for trace in "Application requests" "Hack aspect" "DESTROYED HWND" "Avg FPS" "Resource Loading Time"; do
  grep -q "$trace" "$work/out" "$work/err" && fail "the terminal shows the developer's trace \"$trace\""
done
[ -s "$work/out" ] && fail "the program wrote to standard output: $(head -3 "$work/out")"
echo "the program ran, handed over to itself and ended cleanly"
