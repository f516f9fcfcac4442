#!/usr/bin/python3
"""Holds the pipe move's connection marks, as the game finds them, against scipy: each mark lines
a joint of the cutting mask (the pixels one step along its normal are of another region) and has
one partner across the joint, of its colour and length, facing back; and every line of the
marking mask (a 4-connected run of one colour labelled by scipy.ndimage.label, which takes the two
touching lines of a joint as one) is exactly the pixels of a mark and its partner.

    check_pipe_move_marks.py <pipe_move_marks_driver> <graphics folder>
"""
import os
import subprocess
import sys

import numpy as np
from PIL import Image
from scipy import ndimage


def argb(pixel):
    r, g, b, a = (int(v) for v in pixel)
    return a << 24 | r << 16 | g << 8 | b


def main():
    driver, folder = sys.argv[1:3]
    out = subprocess.run([driver, folder], check=True, capture_output=True, text=True).stdout
    marks = []
    for line in out.splitlines():
        words = line.split()
        if words[0] == "mark":
            sx, sy, ex, ey, nx, ny, colour = (int(w) for w in words[1:])
            marks.append(((sx, sy), (ex, ey), (nx, ny), colour))
    marking = np.asarray(Image.open(os.path.join(folder, "marking_mask.png")).convert("RGBA"))
    cutting = np.asarray(Image.open(os.path.join(folder, "cutting_mask.png")).convert("RGBA"))
    runs = set()
    packed = (marking[..., 3].astype(np.uint64) << 24 | marking[..., 0].astype(np.uint64) << 16 |
              marking[..., 1].astype(np.uint64) << 8 | marking[..., 2].astype(np.uint64))
    for colour in np.unique(packed[marking[..., 3] != 0]):
        labels, count = ndimage.label(packed == colour)
        for n in range(1, count + 1):
            ys, xs = np.nonzero(labels == n)
            runs.add((int(colour), frozenset(zip(xs.tolist(), ys.tolist()))))
    failures = []
    joint = set()
    for (sx, sy), (ex, ey), (nx, ny), colour in marks:
        pixels = frozenset((x, y) for x in range(sx, ex + 1) for y in range(sy, ey + 1))
        for x, y in pixels:
            if argb(cutting[y, x]) == argb(cutting[y + ny, x + nx]):
                failures.append("mark at %d;%d does not line a joint" % (sx, sy))
                break
        partners = [m for m in marks if m[0] == (sx + nx, sy + ny) and m[1] == (ex + nx, ey + ny) and
                    m[2] == (-nx, -ny) and m[3] == colour]
        if len(partners) != 1:
            failures.append("mark at %d;%d has %d partners" % (sx, sy, len(partners)))
            continue
        # The two lines of a joint touch: scipy labels them as one.
        (px, py), (qx, qy) = partners[0][0], partners[0][1]
        joint |= {(colour, pixels | frozenset((x, y) for x in range(px, qx + 1) for y in range(py, qy + 1)))}
    if joint != runs:
        failures.append("%d lines of the mask are no joint's marks, %d joints' marks no line"
                        % (len(runs - joint), len(joint - runs)))
    if not marks:
        failures.append("no marks")
    for failure in failures:
        print(failure)
    print("%d marks, %d lines" % (len(marks), len(runs)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
