#!/usr/bin/python3
"""The veil's grey picture against numpy: every pixel of random colours (alpha included, which
the grey drops) must be opaque grey of exactly (r + g + b) // 3.

usage: check_veil_grey.py <veil_grey_driver>
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture, write_picture  # noqa: E402


def main():
    rng = np.random.default_rng(78)
    colour = rng.integers(0, 2**32, size=(97, 131), dtype=np.int64)
    colour[0, :4] = [0xFFFFFFFF, 0, 0x00FFFFFF, 0xFF010101]
    with tempfile.TemporaryDirectory() as folder:
        src = os.path.join(folder, "colour.bin")
        dst = os.path.join(folder, "grey.bin")
        write_picture(src, colour)
        subprocess.run([sys.argv[1], src, dst], check=True)
        grey = read_picture(dst)
    g = (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) // 3
    expected = (0xFF << 24) | (g << 16) | (g << 8) | g
    wrong = np.argwhere(grey != expected)
    if len(wrong):
        for y, x in wrong[:10]:
            print(f"({x}, {y}): {grey[y, x]:08x}, numpy {expected[y, x]:08x}")
        return 1
    print(f"{grey.size} pixels agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
