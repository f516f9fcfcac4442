#!/usr/bin/python3
"""Draws the game's cursor pictures under data/gui/cursors/ with Pillow: simple shapes of our own.

    /usr/bin/python3 scripts/make_demo_cursors.py
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "gui", "cursors")
SIZE = 32
INK, PAPER = (20, 20, 20, 255), (250, 250, 245, 255)


def arrow(d, fill):
    d.polygon([(0, 0), (0, 22), (6, 17), (10, 26), (14, 24), (10, 16), (17, 16)], fill=fill, outline=INK)


def ring(d, colour):
    d.ellipse((6, 6, 26, 26), outline=INK, width=3)
    d.ellipse((9, 9, 23, 23), outline=colour, width=2)


def draw(name):
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    if name == "pointer":
        arrow(d, PAPER)
    elif name == "candle":
        d.rectangle((12, 14, 19, 30), fill=PAPER, outline=INK)
        d.ellipse((12, 2, 19, 13), fill=(255, 190, 40, 255), outline=INK)
    elif name == "match":
        d.line((6, 28, 24, 8), fill=(200, 160, 100, 255), width=3)
        d.ellipse((21, 3, 29, 11), fill=(220, 50, 30, 255), outline=INK)
    elif name in ("lock_open", "lock"):
        d.rectangle((7, 14, 25, 29), fill=(210, 170, 60, 255), outline=INK)
        top = (10, 3, 22, 21) if name == "lock" else (10, 0, 22, 18)
        d.arc(top, 180, 360, fill=INK, width=3)
    elif name == "magnify":
        d.ellipse((3, 3, 21, 21), outline=INK, width=3)
        d.line((18, 18, 29, 29), fill=INK, width=4)
    elif name == "attach":
        d.line((8, 4, 8, 24), fill=INK, width=3)
        d.arc((8, 16, 24, 30), 0, 180, fill=INK, width=3)
    elif name == "turn_on":
        ring(d, (60, 200, 60, 255))
    elif name == "turn_off":
        ring(d, (200, 60, 60, 255))
    elif name in ("ghost_inside", "ghost_outside"):
        alpha = 230 if name == "ghost_inside" else 120
        d.pieslice((6, 2, 26, 22), 180, 360, fill=(235, 235, 255, alpha))
        d.rectangle((6, 12, 26, 28), fill=(235, 235, 255, alpha))
        d.ellipse((11, 9, 14, 12), fill=INK)
        d.ellipse((18, 9, 21, 12), fill=INK)
    elif name in ("hand", "dragging"):
        d.rounded_rectangle((7, 12, 25, 30), 5, fill=PAPER, outline=INK)
        if name == "hand":
            d.rounded_rectangle((10, 0, 15, 16), 2, fill=PAPER, outline=INK)
    elif name == "blot_eraser":
        d.polygon([(4, 20), (16, 8), (28, 20), (16, 30)], fill=(240, 140, 170, 255), outline=INK)
    image.save(os.path.join(OUT, name + ".png"))


NAMES = ["pointer", "candle", "match", "lock_open", "lock", "magnify", "attach", "turn_on", "turn_off",
         "ghost_inside", "ghost_outside", "hand", "dragging", "blot_eraser"]

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for cursor in NAMES:
        draw(cursor)
