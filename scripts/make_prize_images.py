#!/usr/bin/python3
"""The prize pictures: a turning coin, a purse that empties and a spark, each a column of frames
(one frame per row), into data/gui/images/. Run again after changing it; the results are
committed."""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "gui", "images")


def column(frames):
    w, h = frames[0].size
    strip = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        strip.paste(f, (0, i * h))
    return strip


def coin_frames(count=8, size=24):
    frames = []
    for i in range(count):
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        # The coin turns about its upright axis: its width follows the cosine of the turn.
        half = max(1.5, (size / 2 - 1) * abs(math.cos(math.pi * i / count)))
        c = size / 2
        d.ellipse((c - half, 1, c + half, size - 2), fill=(214, 164, 40, 255), outline=(120, 80, 10, 255))
        inner = max(0.5, half - 4)
        d.ellipse((c - inner, 5, c + inner, size - 6), fill=(250, 212, 80, 255))
        frames.append(img)
    return frames


def purse_frames(count=5, size=48):
    frames = []
    for i in range(count):
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        fullness = 1 - i / (count - 1)
        top = int(14 + (1 - fullness) * 10)
        d.ellipse((6, top, size - 6, size - 3), fill=(120, 70, 30, 255), outline=(60, 30, 10, 255))
        d.rectangle((18, top - 8, size - 18, top + 2), fill=(100, 55, 25, 255), outline=(60, 30, 10, 255))
        d.line((16, top - 8, size - 16, top - 8), fill=(200, 170, 60, 255), width=2)
        # Coins showing at the mouth while the purse is full.
        for k in range(int(round(fullness * 3))):
            x = 14 + k * 8
            d.ellipse((x, top - 14, x + 10, top - 4), fill=(240, 200, 70, 255), outline=(120, 80, 10, 255))
        frames.append(img)
    return frames


def spark_frames(count=4, size=12):
    frames = []
    for i in range(count):
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        px = img.load()
        fade = 1 - i / count
        for y in range(size):
            for x in range(size):
                dx, dy = abs(x - size / 2 + 0.5), abs(y - size / 2 + 0.5)
                v = max(0.0, 1 - min(dx, dy) / 1.5) * max(0.0, 1 - max(dx, dy) / (size / 2))
                v = max(v, max(0.0, 1 - math.hypot(dx, dy) / 3))
                a = int(255 * v * fade)
                px[x, y] = (255, 240, 170, a)
        frames.append(img)
    return frames


def main():
    os.makedirs(OUT, exist_ok=True)
    column(coin_frames()).save(os.path.join(OUT, "coin.png"), optimize=True)
    column(purse_frames()).save(os.path.join(OUT, "purse.png"), optimize=True)
    column(spark_frames()).save(os.path.join(OUT, "spark.png"), optimize=True)


if __name__ == "__main__":
    main()
