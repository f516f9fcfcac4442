#!/usr/bin/python3
"""Draws the demo pictures under data/images/ with Pillow: nothing here comes from elsewhere.

    /usr/bin/python3 scripts/make_demo_images.py
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "images")


def badge(size=96):
    """A round badge with a soft edge and a star: a PNG with real alpha."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            edge = max(0.0, min(1.0, (size / 2 - 2 - d) / 2))
            if edge > 0:
                t = y / (size - 1)
                px[x, y] = (int(40 + 150 * t), int(90 + 60 * (1 - t)), int(200 - 80 * t), int(255 * edge))
    draw = ImageDraw.Draw(img)
    points = []
    for i in range(10):
        r = size * (0.32 if i % 2 == 0 else 0.14)
        a = -math.pi / 2 + i * math.pi / 5
        points.append((c + r * math.cos(a), c + r * math.sin(a)))
    draw.polygon(points, fill=(250, 215, 70, 255))
    return img


def dusk(width=160, height=120):
    """An evening sky over hills: a JPEG picture."""
    img = Image.new("RGB", (width, height))
    px = img.load()
    for y in range(height):
        t = y / (height - 1)
        for x in range(width):
            px[x, y] = (int(30 + 200 * t), int(40 + 90 * t), int(110 - 40 * t))
    draw = ImageDraw.Draw(img)
    draw.ellipse((width * 0.6, height * 0.35, width * 0.6 + 26, height * 0.35 + 26), fill=(255, 220, 150))
    for i, (h, colour) in enumerate(((0.72, (40, 70, 50)), (0.82, (25, 50, 35)))):
        base = [(x, height * h + 8 * math.sin(x / (17 + 9 * i) + i)) for x in range(0, width + 1, 4)]
        draw.polygon(base + [(width, height), (0, height)], fill=colour)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    badge().save(os.path.join(OUT, "badge.png"), optimize=True)
    dusk().save(os.path.join(OUT, "dusk.jpg"), quality=85)


if __name__ == "__main__":
    main()
