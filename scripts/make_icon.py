#!/usr/bin/python3
"""Draws the program's window icon, data/icon.png (48 x 48 with alpha), with Pillow: a
magnifying glass over a dusk-blue tile.

    /usr/bin/python3 scripts/make_icon.py
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "icon.png")
SIZE = 48
SCALE = 4  # drawn large and reduced, for smooth edges


def main():
    big = SIZE * SCALE
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    # The tile: a rounded square shading from dusk blue to deep violet.
    tile = Image.new("RGBA", (big, big))
    px = tile.load()
    for y in range(big):
        t = y / (big - 1)
        for x in range(big):
            px[x, y] = (int(40 + 50 * t), int(70 - 30 * t), int(150 - 40 * t), 255)
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, big - 1, big - 1), radius=10 * SCALE, fill=255)
    img.paste(tile, (0, 0), mask)
    # The glass: a lens with a pale rim and a handle to the lower right.
    cx, cy, r = 20 * SCALE, 20 * SCALE, 11 * SCALE
    angle = math.radians(45)
    hx0 = cx + (r + 2 * SCALE) * math.cos(angle)
    hy0 = cy + (r + 2 * SCALE) * math.sin(angle)
    hx1 = cx + (r + 15 * SCALE) * math.cos(angle)
    hy1 = cy + (r + 15 * SCALE) * math.sin(angle)
    draw.line((hx0, hy0, hx1, hy1), fill=(120, 70, 30, 255), width=6 * SCALE)
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(200, 230, 255, 110), outline=(245, 225, 150, 255),
                 width=3 * SCALE)
    # A glint on the lens.
    draw.arc((cx - r + 5 * SCALE, cy - r + 5 * SCALE, cx + r - 5 * SCALE, cy + r - 5 * SCALE), 200, 250,
             fill=(255, 255, 255, 220), width=2 * SCALE)
    img = img.resize((SIZE, SIZE), Image.LANCZOS)
    img.save(OUT, optimize=True)


if __name__ == "__main__":
    main()
