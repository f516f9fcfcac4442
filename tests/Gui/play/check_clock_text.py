#!/usr/bin/python3
"""The head-up display's clock text against Python's divmod: random play times from a second to
over a hundred hours (as 32-bit floats, as the game keeps them) give hours, minutes and seconds of
their whole seconds, each of two digits at least.

usage: check_clock_text.py <clock_text_driver>
"""
import random
import struct
import subprocess
import sys


def as_float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def expected(seconds):
    minutes, s = divmod(int(seconds), 60)
    hours, m = divmod(minutes, 60)
    return f"{hours:02d}:{m:02d}:{s:02d}"


def main():
    rng = random.Random(59)
    times = [as_float32(rng.uniform(0, 400000)) for _ in range(2000)]
    times += [as_float32(x) for x in (0, 0.5, 59.99, 60, 3599.9, 3600, 359999, 360000)]
    out = subprocess.run([sys.argv[1]], input="\n".join(f"{t!r}" for t in times), check=True,
                         capture_output=True, text=True).stdout.splitlines()
    failures = []
    if len(out) != len(times):
        failures.append(f"{len(out)} lines for {len(times)} times")
    for t, line in zip(times, out):
        text = line.split()[1]
        if text != expected(t):
            failures.append(f"{t}: {text}, divmod gives {expected(t)}")
    print(f"{len(out)} clock texts compared")
    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
