#!/usr/bin/python3
"""The bonus task's and the scaling screen's pictures: the bonus panel (a parchment card with a
ribbon for its title), the ink stroke that strikes a bonus line and the quill that draws it, and
the scaling screen's background (a dark wall with a gilt frame around the box the finished scene
shrinks into). Into data/gui/images/ and data/gui/backgrounds/. Drawn here, no sources. Run again
after changing it; the results are committed.

    apt-get install python3-pil
"""
import math
import os

from PIL import Image, ImageDraw

from make_demo_images import ink_stroke

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUI = os.path.join(ROOT, "data", "gui")
# The box of the scaling screen: the play field's proportions at half size.
BOX = (256, 150, 512, 384)


def save(image, *parts):
    path = os.path.join(GUI, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def bonus_panel():
    img = Image.new("RGBA", (220, 230), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((2, 2, 217, 227), radius=14, fill=(236, 220, 180, 245), outline=(120, 84, 40, 255), width=3)
    for y in range(40, 220, 26):
        d.line((16, y, 204, y), fill=(220, 200, 160, 255), width=1)
    d.rectangle((10, 8, 209, 34), fill=(150, 40, 36, 255))
    d.polygon([(10, 8), (2, 21), (10, 34)], fill=(120, 30, 28, 255))
    d.polygon([(209, 8), (217, 21), (209, 34)], fill=(120, 30, 28, 255))
    return img


def bonus_cross():
    """Ink across the middle rows of a line, a little wavy."""
    return ink_stroke(190, 20, 17.0, 1.0, 1.8, (40, 30, 90))


def bonus_quill():
    """A feather quill, nib at the bottom left."""
    img = Image.new("RGBA", (16, 34), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(1, 33), (6, 22), (15, 0), (13, 14), (8, 24)], fill=(245, 245, 240, 255), outline=(90, 90, 100, 255))
    d.line((1, 33, 12, 6), fill=(90, 90, 100, 255), width=1)
    d.polygon([(1, 33), (3, 27), (5, 28)], fill=(30, 30, 40, 255))
    return img


def scaling_background():
    img = Image.new("RGBA", (1024, 768), (34, 28, 40, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, 768, 4):
        shade = 34 + int(10 * math.sin(y / 90.0))
        d.line((0, y, 1023, y), fill=(shade, shade - 6, shade + 6, 255), width=4)
    x, y, w, h = BOX
    for i, colour in enumerate([(110, 80, 30), (200, 160, 70), (240, 210, 120), (170, 130, 50)]):
        m = 18 - 4 * i
        d.rectangle((x - m, y - m, x + w + m - 1, y + h + m - 1), fill=colour + (255,))
    d.rectangle((x, y, x + w - 1, y + h - 1), fill=(10, 10, 12, 255))
    return img


if __name__ == "__main__":
    save(bonus_panel(), "images", "bonus_task.png")
    save(bonus_cross(), "images", "bonus_task_item_cross.png")
    save(bonus_quill(), "images", "bonus_task_item_cross_instrument.png")
    save(scaling_background(), "backgrounds", "scaling.png")
