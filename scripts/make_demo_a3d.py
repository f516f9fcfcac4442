#!/usr/bin/python3
"""Draws the textures of the demo a3d animations under data/anim/ with Pillow and, given the
tool, writes each .a3d file from its description (<name>.a3d.txt). Also draws the pictures of
the menus' buttons (data/gui/buttons/).

    /usr/bin/python3 scripts/make_demo_a3d.py [build/test/src/varok/gleam/a3d/a3d_tool]
"""
import glob
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "anim")


def card():
    img = Image.new("RGBA", (32, 48), (250, 246, 232, 255))
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, 31, 47], outline=(40, 40, 60, 255))
    draw.polygon([(16, 12), (24, 24), (16, 36), (8, 24)], fill=(200, 30, 40, 255))
    return img


def morph():
    img = Image.new("RGBA", (32, 32))
    for y in range(32):
        for x in range(32):
            img.putpixel((x, y), (60 + 6 * x, 120, 60 + 6 * y, 255))
    return img


def pulse():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5) / 16
            a = max(0.0, 1 - d)
            img.putpixel((x, y), (255, 220, 120, int(255 * a * a)))
    return img


def glow():
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - 31.5, y - 31.5) / 32
            a = max(0.0, 1 - d)
            img.putpixel((x, y), (255, 200, 90, int(200 * a)))
    return img


def frame(n):
    img = Image.new("RGBA", (32, 32), (30 + 50 * n, 60, 160 - 30 * n, 255))
    draw = ImageDraw.Draw(img)
    for i in range(n + 1):
        draw.ellipse([4 + 7 * i, 13, 9 + 7 * i, 18], fill=(255, 255, 255, 255))
    return img


def shine():
    # Two light bands half the width apart: the animation slides the texture by half its width,
    # so that its last frame meets its first. Faint everywhere else, so that the whole button
    # stays under the pointer.
    img = Image.new("RGBA", (128, 16))
    for x in range(128):
        d = min(abs(x - 32), abs(x - 96)) / 14.0
        a = max(0.0, 1 - d * d)
        for y in range(16):
            img.putpixel((x, y), (255, 236, 170, int(40 + 150 * a)))
    return img


def button(active):
    img = Image.new("RGBA", (160, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    fill = (150, 104, 58, 255) if active else (104, 70, 40, 255)
    draw.rounded_rectangle([0, 0, 159, 39], radius=9, fill=fill, outline=(232, 200, 140, 255), width=2)
    draw.line([(12, 6), (147, 6)], fill=(255, 255, 255, 70), width=2)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    buttons = os.path.join(ROOT, "data", "gui", "buttons")
    os.makedirs(buttons, exist_ok=True)
    button(False).save(os.path.join(buttons, "title_normal.png"))
    button(True).save(os.path.join(buttons, "title_active.png"))
    shine().save(os.path.join(OUT, "shine.png"))
    card().save(os.path.join(OUT, "card.png"))
    morph().save(os.path.join(OUT, "morph.png"))
    pulse().save(os.path.join(OUT, "pulse.png"))
    for n in range(4):
        frame(n).save(os.path.join(OUT, "frame%d.png" % n))
    effect = os.path.join(ROOT, "data", "gui", "game", "LevelCompleteEffect")
    os.makedirs(effect, exist_ok=True)
    glow().save(os.path.join(effect, "glow.png"))
    if len(sys.argv) > 1:
        descriptions = glob.glob(os.path.join(OUT, "*.a3d.txt")) + [os.path.join(effect, "animation.a3d.txt")]
        for description in sorted(descriptions):
            subprocess.run([sys.argv[1], "write", description, description[:-len(".txt")]], check=True)


if __name__ == "__main__":
    main()
