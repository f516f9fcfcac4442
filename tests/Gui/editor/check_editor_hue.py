#!/usr/bin/python3
"""The level editor's tint from a quad's hue against Python's `colorsys.hsv_to_rgb`: the hue turns
once round per 2 and runs the other way (hue h is the colour wheel's angle (-h mod 2) / 2), at full
saturation and value; each channel within 1 of colorsys's times 255. The sweep covers the corners
of the six sectors, two turns either way and values beyond them.

usage: check_editor_hue.py <editor_hue_driver>
"""
import colorsys
import random
import struct
import subprocess
import sys


def main():
    rng = random.Random(111)
    hues = [0.0, 1.0, -0.5, 2.0, -2.0, 3.0, -3.5, 7.25]
    hues += [k / 3 for k in range(-12, 13)]
    hues += [k / 480 for k in range(-960, 961)]
    hues += [rng.uniform(-10, 10) for _ in range(2000)]
    lines = [repr(float(f"{h:.7g}")) for h in hues]
    out = subprocess.run([sys.argv[1]], input="\n".join(lines) + "\n", check=True, capture_output=True,
                         text=True).stdout.splitlines()
    if len(out) != len(lines):
        print(f"{len(out)} answers for {len(lines)} hues")
        return 1
    failures = []
    for text, answer in zip(lines, out):
        # The quad keeps its hue as a 32-bit float: the same value on both sides.
        h = struct.unpack("f", struct.pack("f", float(text)))[0]
        expected = [255 * c for c in colorsys.hsv_to_rgb(((-h) % 2) / 2, 1.0, 1.0)]
        got = [int(v) for v in answer.split()]
        if any(abs(g - e) > 1 for g, e in zip(got, expected)):
            failures.append(f"hue {h}: {got}, colorsys {[round(e, 2) for e in expected]}")
    if failures:
        print("\n".join(failures[:20]))
    print(f"{len(lines) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
