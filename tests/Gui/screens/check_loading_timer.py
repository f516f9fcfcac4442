#!/usr/bin/python3
"""The loading timer's milliseconds against Python's time.monotonic: every reading must lie in
the interval that Python's clock brackets around it (the start between sending "start" and
reading the answer, the probe likewise), and while stopped the reading stands still."""
import random
import subprocess
import sys
import time


def main(driver):
    random.seed(73)
    proc = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(command):
        before = time.monotonic()
        proc.stdin.write(command + "\n")
        proc.stdin.flush()
        answer = proc.stdout.readline().strip()
        return before, time.monotonic(), answer

    start_lo, start_hi, answer = ask("start")
    assert answer == "started", answer
    failures = 0
    stopped_at = None
    paused = 0.0
    pause_lo = None
    for i in range(40):
        time.sleep(random.uniform(0.0, 0.02))
        if i == 20:
            lo, hi, _ = ask("stop")
            stopped_at = (lo, hi)
        if i == 30:
            lo, hi, _ = ask("resume")
            pause_lo = (stopped_at[0], hi)
            stopped_at = None
        lo, hi, answer = ask("probe")
        ms, raw = (int(v) for v in answer.split())
        if stopped_at is not None:
            low = (stopped_at[0] - start_hi) * 1000 - 1
            high = (stopped_at[1] - start_lo) * 1000 + 1
        elif pause_lo is not None:
            # The pause is taken off: between the shortest and the longest it can have been.
            low = (lo - start_hi - (pause_lo[1] - pause_lo[0])) * 1000 - 1
            high = (hi - start_lo) * 1000 + 1
        else:
            low = (lo - start_hi) * 1000 - 1
            high = (hi - start_lo) * 1000 + 1
        # The second read of a running clock comes later, by as long as the driver was held between
        # the two reads (a loaded machine holds it for milliseconds), but never past the probe's
        # answer; a stopped clock reads the same twice.
        if (ms != raw) if stopped_at is not None else not ms <= raw <= high:
            print("elapsed_ms %d and elapsed_raw %d differ" % (ms, raw))
            failures += 1
        if not low <= ms <= high:
            print("probe %d: %d ms outside [%.1f, %.1f]" % (i, ms, low, high))
            failures += 1
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.wait()
    if failures:
        sys.exit(1)
    print("40 readings inside Python's brackets")


if __name__ == "__main__":
    main(sys.argv[1])
