#!/usr/bin/python3
"""Draws the pictures of the scene's lights and weather under data/gui/objects/ with Pillow: the
candle with its shadow and its two flame strips (frames one under another), the candlestick with
and without its candle, the rain's drop, splash and landing places, and the garden's and
the quay's backgrounds.
Simple shapes of our own; the same run always gives the same bytes.

    /usr/bin/python3 scripts/make_demo_scene_pictures.py
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "gui", "objects")


def flame_strip(name, width, height, frames, sway):
    """A flame per frame, its tip swaying, drawn additive-bright on transparency."""
    image = Image.new("RGBA", (width, height * frames), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for f in range(frames):
        top = f * height
        lean = sway * math.sin(2 * math.pi * f / frames)
        cx = width / 2
        for layer, (colour, shrink) in enumerate((((255, 120, 20, 150), 0), ((255, 190, 60, 220), 2),
                                                  ((255, 245, 190, 255), 4))):
            tip = (cx + lean, top + 1 + shrink * 1.5)
            base_y = top + height - 2 - shrink
            half = width / 2 - 2 - shrink
            d.polygon([tip, (cx + half, base_y - half), (cx, base_y), (cx - half, base_y - half)], fill=colour)
            d.ellipse((cx - half, base_y - 2 * half, cx + half, base_y), fill=colour)
    image.save(os.path.join(OUT, name), optimize=True)


def candle():
    """A wax candle 24 x 64 whose wick's tip is the pixel (12, 3), and its shadow."""
    image = Image.new("RGBA", (24, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rectangle((5, 12, 18, 60), fill=(240, 232, 206, 255), outline=(150, 130, 100, 255))
    d.ellipse((5, 8, 18, 16), fill=(250, 244, 222, 255), outline=(150, 130, 100, 255))
    d.rectangle((2, 58, 21, 63), fill=(170, 120, 60, 255), outline=(90, 60, 30, 255))
    d.line((12, 3, 12, 11), fill=(40, 30, 20, 255), width=1)
    image.save(os.path.join(OUT, "candle.png"), optimize=True)
    shadow = Image.new("RGBA", (40, 12), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).ellipse((0, 0, 39, 11), fill=(0, 0, 0, 90))
    os.makedirs(os.path.join(OUT, "shadows"), exist_ok=True)
    shadow.save(os.path.join(OUT, "shadows", "candle_shadow.png"), optimize=True)


def candlestick():
    """A brass candlestick 40 x 40, and the same 40 x 88 with a candle in it whose wick's tip is the
    pixel (20, 3)."""
    def holder(d, top):
        d.ellipse((4, top + 30, 35, top + 39), fill=(176, 132, 48, 255), outline=(110, 78, 20, 255))
        d.rectangle((16, top + 8, 23, top + 33), fill=(200, 156, 64, 255), outline=(110, 78, 20, 255))
        d.ellipse((8, top + 2, 31, top + 11), fill=(214, 172, 80, 255), outline=(110, 78, 20, 255))
    empty = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    holder(ImageDraw.Draw(empty), 0)
    empty.save(os.path.join(OUT, "candlestick.png"), optimize=True)
    lit = Image.new("RGBA", (40, 88), (0, 0, 0, 0))
    d = ImageDraw.Draw(lit)
    d.rectangle((14, 12, 25, 54), fill=(240, 232, 206, 255), outline=(150, 130, 100, 255))
    d.ellipse((14, 8, 25, 16), fill=(250, 244, 222, 255), outline=(150, 130, 100, 255))
    d.line((20, 3, 20, 11), fill=(40, 30, 20, 255), width=1)
    holder(d, 48)
    lit.save(os.path.join(OUT, "candlestick_candle.png"), optimize=True)


def rain():
    folder = os.path.join(OUT, "rain")
    os.makedirs(folder, exist_ok=True)
    drop = Image.new("RGBA", (3, 14), (0, 0, 0, 0))
    d = ImageDraw.Draw(drop)
    for y in range(14):
        d.point((1, y), fill=(200, 220, 255, 40 + y * 14))
        if y > 6:
            d.point((0, y), fill=(200, 220, 255, 40))
            d.point((2, y), fill=(200, 220, 255, 40))
    drop.save(os.path.join(folder, "drop.png"), optimize=True)
    splash = Image.new("RGBA", (9, 9), (0, 0, 0, 0))
    d = ImageDraw.Draw(splash)
    d.ellipse((0, 3, 8, 8), outline=(210, 225, 255, 170))
    d.point((4, 1), fill=(210, 225, 255, 200))
    d.point((1, 2), fill=(210, 225, 255, 140))
    d.point((7, 2), fill=(210, 225, 255, 140))
    splash.save(os.path.join(folder, "splash.png"), optimize=True)
    # Where the drops land over the pier, twice the window wide so that the view scrolled either
    # way still has rain: the sea and the quay, on a sparse grid (each landing place costs the
    # drawer an entry), more often near the front.
    landing = Image.new("RGBA", (2048, 768), (0, 0, 0, 0))
    for y in range(340, 768, 4):
        alpha = 60 + (y - 340) * 195 // 427
        for x in range(0, 2046, 6):
            landing.putpixel((x + (y // 4) % 3, y), (255, 255, 255, alpha))
    landing.save(os.path.join(folder, "landing.png"), optimize=True)


def garden_background():
    """Sky, a hedge and a lawn with a path: flat areas that compress well."""
    w, h = 1024, 768
    image = Image.new("RGB", (w, h), (150, 190, 225))
    d = ImageDraw.Draw(image)
    for y in range(0, 260, 4):
        shade = 150 + y // 8
        d.rectangle((0, y, w, y + 3), fill=(shade - 40, shade, 235))
    d.rectangle((0, 260, w, 380), fill=(52, 96, 48))
    for x in range(-20, w, 46):
        d.ellipse((x, 228, x + 70, 300), fill=(60, 110, 54))
    d.rectangle((0, 380, w, h), fill=(96, 150, 70))
    d.polygon([(430, 380), (600, 380), (820, h), (240, h)], fill=(188, 164, 120))
    for x in range(0, w, 64):
        d.line((x, 380, x + 30, h), fill=(90, 142, 66), width=2)
    image.save(os.path.join(OUT, "garden_background.png"), optimize=True)


def quay_background():
    """The quay at dusk that the intro dialog is shown over: sky, sea, the stone quay with its
    bollards and a lamp post."""
    w, h = 1024, 768
    image = Image.new("RGB", (w, h), (60, 50, 90))
    d = ImageDraw.Draw(image)
    for y in range(0, 330, 6):
        d.rectangle((0, y, w, y + 5), fill=(70 + y // 3, 60 + y // 5, 110 - y // 10))
    d.ellipse((700, 250, 780, 330), fill=(250, 200, 120))
    d.rectangle((0, 330, w, 520), fill=(36, 60, 92))
    for y in range(340, 520, 14):
        d.line((0, y, w, y), fill=(48, 78, 112), width=2)
    d.rectangle((0, 520, w, h), fill=(110, 104, 96))
    for x in range(0, w, 96):
        d.line((x, 520, x, h), fill=(90, 86, 80), width=2)
    for y in range(560, h, 48):
        d.line((0, y, w, y), fill=(90, 86, 80), width=2)
    for x in (120, 460, 860):
        d.rectangle((x, 470, x + 36, 530), fill=(40, 36, 34))
        d.ellipse((x - 6, 458, x + 42, 482), fill=(52, 48, 44))
    d.rectangle((620, 260, 632, 530), fill=(30, 30, 34))
    d.ellipse((606, 236, 646, 272), fill=(255, 226, 150))
    image.save(os.path.join(OUT, "quay_background.png"), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    candle()
    candlestick()
    flame_strip("candle_flame.png", 16, 24, 4, 2.0)
    flame_strip("candle_flame_tall.png", 16, 32, 4, 3.5)
    # The lamp's flame behind its glass: a calm strip and a flickering one.
    flame_strip("lamp_flame_calm.png", 12, 16, 4, 0.8)
    flame_strip("lamp_flame_flicker.png", 12, 16, 8, 2.0)
    rain()
    garden_background()
    quay_background()


if __name__ == "__main__":
    main()
