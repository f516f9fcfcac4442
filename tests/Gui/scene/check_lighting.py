#!/usr/bin/python3
"""The lighting's composite against Pillow: a presentation darkening of strength 1 and 2 over
the field is Pillow's ImageChops.multiply of the darkening with a grey of 255 / strength, and
the light spot drawn additively is ImageChops.add of the light placed at the spot. Every channel
must agree within 1 where the darkening is drawn at full strength; at strength 2 the software
blit's tinted copy, which rounds down twice, may lose one step more.

usage: check_lighting.py <lighting_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture, write_picture  # noqa: E402

W, H = 160, 120
LIGHT = 48


def to_argb(image):
    a = np.asarray(image.convert("RGB"), dtype=np.int64)
    return (0xFF << 24) | (a[..., 0] << 16) | (a[..., 1] << 8) | a[..., 2]


def to_rgb(pixels):
    rgb = np.stack([(pixels >> 16) & 0xFF, (pixels >> 8) & 0xFF, pixels & 0xFF], axis=-1)
    return rgb.astype(np.int64)


def main():
    driver = sys.argv[1]
    y, x = np.mgrid[0:H, 0:W]
    darkening = Image.fromarray(
        np.stack([20 + x % 90, 30 + (x + y) % 70, 60 + y % 80], axis=-1).astype(np.uint8), "RGB")
    ly, lx = np.mgrid[0:LIGHT, 0:LIGHT]
    r = np.hypot(lx - LIGHT / 2, ly - LIGHT / 2) / (LIGHT / 2)
    glow = (np.clip(1 - r, 0, 1) * 230).astype(np.uint8)
    light = Image.fromarray(np.stack([glow, (glow * 0.8).astype(np.uint8), (glow * 0.5).astype(np.uint8)], -1), "RGB")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        dark_path = os.path.join(folder, "dark.bin")
        light_path = os.path.join(folder, "light.bin")
        write_picture(dark_path, to_argb(darkening))
        write_picture(light_path, to_argb(light))
        for alpha, spot in ((1.0, (60, 50)), (2.0, (10, 100)), (1.0, (150, 5))):
            out = os.path.join(folder, "out.bin")
            subprocess.run([driver, dark_path, light_path, str(alpha), str(spot[0]), str(spot[1]), out], check=True)
            ours = to_rgb(read_picture(out))
            c = int(255 / alpha)
            expected = ImageChops.multiply(darkening, Image.new("RGB", (W, H), (c, c, c)))
            placed = Image.new("RGB", (W, H), (0, 0, 0))
            placed.paste(light, (spot[0] - LIGHT // 2, spot[1] - LIGHT // 2))
            expected = np.asarray(ImageChops.add(expected, placed), dtype=np.int64)
            worst = int(np.abs(ours - expected).max())
            if worst > (1 if alpha == 1.0 else 2):
                failures.append("strength %s, spot %s: off by up to %d" % (alpha, spot, worst))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
