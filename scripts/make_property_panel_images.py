#!/usr/bin/python3
"""Draws the pictures of the developer's property panel under data/images/property_panel/ with
Pillow: the two scroll bars' tracks (the group list's and the value rows'), their thumb and their
arrow buttons in the normal, active and selected states. Nothing comes from elsewhere.

    /usr/bin/python3 scripts/make_property_panel_images.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "images", "property_panel")

TRACK = (70, 76, 96, 255)
EDGE = (24, 26, 36, 255)
MARK = (236, 236, 244, 255)
# Normal, active (under the mouse), selected (pressed).
STATES = {"normal": (120, 132, 168, 255), "active": (150, 164, 206, 255), "selected": (92, 104, 140, 255)}
WIDTH = 16
# The skin's heights of the two bars: menu/property_panel/groups and .../rows.
BARS = {"groups": 130, "rows": 242}


def box(width, height, fill):
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((0, 0, width - 1, height - 1), 3, fill=fill, outline=EDGE)
    return img


def arrow(colour, up):
    img = box(WIDTH, WIDTH, colour)
    m = 4
    s = WIDTH
    points = [(s / 2, m), (s - m, s - m), (m, s - m)] if up else [(m, m), (s - m, m), (s / 2, s - m)]
    ImageDraw.Draw(img).polygon(points, fill=MARK)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, height in BARS.items():
        track = Image.new("RGBA", (WIDTH, height), (0, 0, 0, 0))
        ImageDraw.Draw(track).rectangle((4, 0, WIDTH - 5, height - 1), fill=TRACK)
        track.save(os.path.join(OUT, "bar_%s.png" % name))
    for state, colour in STATES.items():
        box(WIDTH, 24, colour).save(os.path.join(OUT, "thumb_%s.png" % state))
        arrow(colour, True).save(os.path.join(OUT, "up_%s.png" % state))
        arrow(colour, False).save(os.path.join(OUT, "down_%s.png" % state))


if __name__ == "__main__":
    main()
