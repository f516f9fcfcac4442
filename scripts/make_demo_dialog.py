#!/usr/bin/python3
"""Draws the pictures of the demo dialog's controls under data/images/dialog/ with Pillow: the
edit and list backgrounds, the slide bar's track and thumb, and the list's scroll bar with its
thumb and arrow buttons in their normal, active and selected states. Nothing comes from elsewhere.

    /usr/bin/python3 scripts/make_demo_dialog.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "images", "dialog")

PAPER = (246, 238, 220, 255)
INK = (92, 64, 40, 255)
# Normal, active (under the mouse), selected (pressed).
STATES = {"normal": (168, 128, 84, 255), "active": (204, 160, 96, 255), "selected": (120, 88, 56, 255)}


def panel(width, height, fill, border=INK, radius=6):
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((0, 0, width - 1, height - 1), radius, fill=fill, outline=border, width=2)
    return img


def arrow(size, colour, up):
    img = panel(size, size, colour, radius=4)
    m = size // 4
    points = [(size / 2, m), (size - m, size - m), (m, size - m)] if up else [(m, m), (size - m, m), (size / 2, size - m)]
    ImageDraw.Draw(img).polygon(points, fill=PAPER)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    panel(300, 32, PAPER).save(os.path.join(OUT, "edit.png"))
    panel(300, 200, PAPER).save(os.path.join(OUT, "list.png"))
    track = Image.new("RGBA", (300, 24), (0, 0, 0, 0))
    ImageDraw.Draw(track).rounded_rectangle((0, 8, 299, 15), 4, fill=(200, 180, 150, 255), outline=INK)
    track.save(os.path.join(OUT, "track.png"))
    thumb = Image.new("RGBA", (16, 24), (0, 0, 0, 0))
    ImageDraw.Draw(thumb).ellipse((0, 4, 15, 19), fill=STATES["normal"], outline=INK, width=2)
    thumb.save(os.path.join(OUT, "thumb.png"))
    bar = Image.new("RGBA", (20, 200), (0, 0, 0, 0))
    ImageDraw.Draw(bar).rectangle((6, 0, 13, 199), fill=(220, 204, 176, 255))
    bar.save(os.path.join(OUT, "bar.png"))
    for state, colour in STATES.items():
        panel(20, 30, colour, radius=5).save(os.path.join(OUT, "bar_thumb_%s.png" % state))
        arrow(20, colour, True).save(os.path.join(OUT, "up_%s.png" % state))
        arrow(20, colour, False).save(os.path.join(OUT, "down_%s.png" % state))


if __name__ == "__main__":
    main()
