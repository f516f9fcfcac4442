#!/usr/bin/python3
"""Draws the dark cellar's pictures with Pillow: its scene (a stone wall and floor of our own with
a barrel, a wine bottle and a box from Debian's openclipart-png), its darkening picture, the common
software darkening, the torch's and light spots' light and the candle's glow. The same run always
gives the same bytes.

    /usr/bin/python3 scripts/make_demo_cellar.py
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
CLIPART = "/usr/share/openclipart/png"
SOURCES = [
    ("buildings/furniture/wooden_barrel_petri_lumm_01.png", (90, 330), 260),
    ("food/beverages/alcohol/wine.png", (420, 420), 150),
    ("containers/cardboard_box_jarno_vasa_.png", (760, 470), 200),
]
W, H = 1024, 768


def scene():
    image = Image.new("RGB", (W, H), (92, 84, 76))
    d = ImageDraw.Draw(image)
    for row, y in enumerate(range(0, 540, 44)):
        shift = 0 if row % 2 else 40
        for x in range(-80 + shift, W, 80):
            d.rectangle((x + 2, y + 2, x + 78, y + 42), fill=(118 - row, 108 - row, 96 - row))
    d.rectangle((0, 540, W, H), fill=(70, 60, 50))
    for x in range(0, W, 96):
        d.line((x, 540, x - 60, H), fill=(58, 50, 42), width=2)
    for path, (x, y), height in SOURCES:
        piece = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
        width = max(1, round(piece.width * height / piece.height))
        piece = piece.resize((width, height), Image.LANCZOS)
        image.paste(piece, (x, y), piece)
    image.save(os.path.join(DATA, "gui", "objects", "cellar_background.png"), optimize=True)
    listing = os.path.join(DATA, "gui", "objects", "SOURCES.txt")
    with open(listing, encoding="utf-8") as f:
        known = f.read()
    with open(listing, "a", encoding="utf-8") as out:
        for path, _, _ in SOURCES:
            line = "cellar_background.png: openclipart-png " + path + "\n"
            if line not in known:
                out.write(line)


def radial(size, colour, power):
    """A disc whose brightness falls from the centre to the rim, black outside."""
    image = Image.new("RGB", (size, size), (0, 0, 0))
    px = image.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / c
            k = max(0.0, 1.0 - r) ** power
            px[x, y] = tuple(round(v * k) for v in colour)
    return image


def darkening():
    """The multiply picture of the 3D device: deep blue-grey, a little lighter at the stairs."""
    image = Image.new("RGB", (W, H), (34, 34, 52))
    d = ImageDraw.Draw(image)
    d.rectangle((900, 0, W, 200), fill=(70, 70, 92))
    folder = os.path.join(DATA, "gui", "lightings")
    os.makedirs(os.path.join(folder, "light"), exist_ok=True)
    image.save(os.path.join(folder, "cellar_dark.png"), optimize=True)
    radial(256, (255, 214, 150), 1.2).save(os.path.join(folder, "light", "candle_glow.png"), optimize=True)
    # Where the software path has no darkening of its own: black, its alpha the darkness.
    Image.new("RGBA", (W, H), (0, 0, 0, 215)).save(os.path.join(DATA, "gui", "images", "darkening_software.png"),
                                                   optimize=True)
    radial(160, (255, 255, 255), 1.0).save(os.path.join(DATA, "gui", "images", "LightSource.png"), optimize=True)


def main():
    scene()
    darkening()


if __name__ == "__main__":
    main()
