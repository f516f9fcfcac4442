#!/usr/bin/python3
"""Quad caches against Pillow: a smooth picture rendered into a rectangle turned by 30 degrees,
into a trapezoid, and turned by 30 degrees inside its box, against Pillow's perspective and
affine transforms of the same picture (bilinear). The pixels well inside the quad must agree
within a few steps: the cache averages the picture under each pixel, Pillow samples it at the
pixel's centre, and on a smooth picture the two differ very little. The trapezoid's cache is
drawn as affine pieces of up to 20 pixels, each a few tenths of a texel off the true perspective
in the middle: on this picture, whose green changes by up to 11 steps a texel, that allows more.

usage: check_quad_cache.py <quad_cache_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture, write_picture  # noqa: E402

W, H = 128, 96
# The largest and the mean step allowed: the affine caches, and the pieced perspective one.
AFFINE = (3, 0.6)
PIECED = (8, 1.6)
failures = []


def smooth_picture():
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    r = 128 + 90 * np.sin(x / 9 + y / 23)
    g = 128 + 90 * np.cos(y / 8 - x / 31)
    b = 20 + 1.7 * x
    rgb = np.stack([r, g, b], axis=-1).round().clip(0, 255).astype(np.uint8)
    return rgb


def argb(rgb):
    c = rgb.astype(np.int64)
    return (0xFF << 24) | (c[..., 0] << 16) | (c[..., 1] << 8) | c[..., 2]


def perspective_coefficients(dest, source):
    """Pillow's eight coefficients mapping output points to input points, from four pairs."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(dest, source):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rhs.append(u)
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs.append(v)
    return np.linalg.solve(np.array(rows, float), np.array(rhs, float))


def inner(alpha, margin):
    """Pixels whose neighbours within the margin are all fully covered. The cache adds every
    triangle's share of a pixel truncated, so a covered pixel may come out a few steps short."""
    full = alpha >= 250
    result = full.copy()
    for dy in range(-margin, margin + 1):
        for dx in range(-margin, margin + 1):
            result &= np.roll(np.roll(full, dy, axis=0), dx, axis=1)
    result[:margin, :] = result[-margin:, :] = False
    result[:, :margin] = result[:, -margin:] = False
    return result


def render(driver, folder, name, angle, corners):
    out = os.path.join(folder, name + ".bin")
    args = [driver, os.path.join(folder, "picture.bin"), repr(angle)] + [repr(float(c)) for p in corners for c in p]
    run = subprocess.run(args + [out], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append(f"{name}: driver failed: {run.stderr.strip()}")
        return None, None
    min_x, min_y = (float(v) for v in run.stdout.split())
    return read_picture(out), (min_x, min_y)


def compare(name, cache, pillow, allowed):
    alpha = (cache >> 24) & 0xFF
    mask = inner(alpha, 2)
    if mask.sum() < 1000:
        failures.append(f"{name}: only {mask.sum()} inner pixels")
        return
    ours = np.stack([(cache >> 16) & 0xFF, (cache >> 8) & 0xFF, cache & 0xFF], axis=-1)
    theirs = np.asarray(pillow.convert("RGB")).astype(np.int64)
    diff = np.abs(ours - theirs).max(axis=-1)[mask]
    print(f"{name}: {mask.sum()} inner pixels, largest step {diff.max()}, mean {diff.mean():.3f}")
    if diff.max() > allowed[0] or diff.mean() > allowed[1]:
        y, x = np.argwhere(mask & (np.abs(ours - theirs).max(axis=-1) == diff.max()))[0]
        failures.append(f"{name}: largest step {diff.max()} (mean {diff.mean():.3f}) at ({x}, {y}): "
                        f"ours {ours[y, x]}, Pillow's {theirs[y, x]}")


def main():
    driver = sys.argv[1]
    rgb = smooth_picture()
    picture = Image.fromarray(rgb, "RGB")
    texture_corners = [(0, 0), (W, 0), (W, H), (0, H)]
    with tempfile.TemporaryDirectory() as folder:
        write_picture(os.path.join(folder, "picture.bin"), argb(rgb))
        a = math.radians(30)
        turned = [(x * math.cos(a) - y * math.sin(a) + 17.3, x * math.sin(a) + y * math.cos(a) - 5.6)
                  for x, y in texture_corners]
        trapezoid = [(3.5, 10.0), (203.5, 40.0), (203.5, 110.0), (3.5, 150.0)]
        for name, corners, allowed in (("turned rectangle", turned, AFFINE), ("trapezoid", trapezoid, PIECED)):
            cache, origin = render(driver, folder, name.replace(" ", "_"), 0.0, corners)
            if cache is None:
                continue
            dest = [(x - origin[0], y - origin[1]) for x, y in corners]
            coefficients = perspective_coefficients(dest, texture_corners)
            h, w = cache.shape
            pillow = picture.transform((w, h), Image.Transform.PERSPECTIVE, tuple(coefficients),
                                       Image.Resampling.BILINEAR)
            compare(name, cache, pillow, allowed)

        # The picture turned by the angle inside the box it needs: the box's centre is the
        # picture's, and a box point (dx, dy) from it shows the picture at the point turned back.
        bw = W * math.cos(a) + H * math.sin(a)
        bh = H * math.cos(a) + W * math.sin(a)
        box = [(0.0, 0.0), (bw, 0.0), (bw, bh), (0.0, bh)]
        cache, origin = render(driver, folder, "turned_picture", a, box)
        if cache is not None:
            cx, cy = bw / 2 - origin[0], bh / 2 - origin[1]
            c, s = math.cos(a), math.sin(a)
            # input x = c (x - cx) - s (y - cy) + W / 2, input y = s (x - cx) + c (y - cy) + H / 2
            data = (c, -s, -c * cx + s * cy + W / 2, s, c, -s * cx - c * cy + H / 2)
            h, w = cache.shape
            pillow = picture.transform((w, h), Image.Transform.AFFINE, data, Image.Resampling.BILINEAR)
            compare("turned picture", cache, pillow, AFFINE)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
