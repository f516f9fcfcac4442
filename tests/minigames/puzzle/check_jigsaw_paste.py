#!/usr/bin/python3
"""The jigsaw's cut against Pillow: the pieces that the game cuts from the pantry's picture, pasted
back with Pillow at their home positions (each through the mask of its own pixels), give the
picture as Pillow decodes it, every pixel covered by exactly one piece; and there is one piece for
each 4-connected region of one colour in the mask.

usage: check_jigsaw_paste.py <jigsaw_cut_driver> <folder of the pictures>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture  # noqa: E402

FOUR = np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]])


def main():
    driver, folder = sys.argv[1], sys.argv[2]
    picture_path, mask_path, back_path = (os.path.join(folder, name + ".png") for name in ("pantry", "pantry_mask", "pantry_back"))
    failures = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([driver, picture_path, mask_path, back_path, out], check=True)
        picture = Image.open(picture_path).convert("RGBA")
        canvas = Image.new("RGBA", picture.size, (0, 0, 0, 0))
        covered = np.zeros((picture.height, picture.width), dtype=np.int32)
        with open(os.path.join(out, "pieces.txt")) as listing:
            lines = [line.split() for line in listing if line.strip()]
        for x, y, _, name in lines:
            x, y = int(x), int(y)
            argb = read_picture(os.path.join(out, name)).astype(np.uint32)
            h, w = argb.shape
            rgba = np.stack([(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24], axis=-1).astype(np.uint8)
            piece = Image.fromarray(rgba, "RGBA")
            own = Image.fromarray(((argb >> 24) > 0).astype(np.uint8) * 255, "L")
            canvas.paste(piece, (x, y), own)
            covered[y:y + h, x:x + w] += (argb >> 24) > 0
        if not np.array_equal(np.asarray(canvas), np.asarray(picture)):
            diff = np.argwhere(np.any(np.asarray(canvas) != np.asarray(picture), axis=-1))
            failures.append(f"{len(diff)} pixels differ from the picture, the first at {diff[0][::-1]}")
        if covered.min() != 1 or covered.max() != 1:
            failures.append(f"pixels covered {covered.min()} to {covered.max()} times, not once each")
        mask = np.asarray(Image.open(mask_path).convert("RGBA")).astype(np.uint32)
        packed = mask[..., 3] << 24 | mask[..., 0] << 16 | mask[..., 1] << 8 | mask[..., 2]
        regions = sum(ndimage.label(packed == colour, structure=FOUR)[1] for colour in np.unique(packed))
        if regions != len(lines):
            failures.append(f"{len(lines)} pieces for {regions} regions of the mask")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(lines)} pieces pasted back")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
