#!/usr/bin/python3
"""Draws the tutorial's pictures with Pillow: the lesson tooltip's frame, the frame with a tail
that points down 20 pixels from its right edge (the tail sits in the bottom-right corner piece,
so the nine-slice cut keeps it whole), the OK button in two states, and the masks of the parts of the
head-up display that a lesson leaves unveiled (each a rounded box a few pixels larger than its part).

    /usr/bin/python3 scripts/make_tutor_images.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "gui", "tutor")

RIM = (70, 46, 22, 255)
PAPER = (252, 240, 208, 250)


def frame(size=40):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=10, fill=RIM)
    draw.rounded_rectangle((3, 3, size - 4, size - 4), radius=8, fill=PAPER)
    return img


def frame_with_pointer(width=64, height=64, tail=14, from_right=20):
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    body = height - tail
    tip = width - from_right
    draw.rounded_rectangle((0, 0, width - 1, body - 1), radius=10, fill=RIM)
    draw.polygon([(tip - 9, body - 4), (tip + 5, body - 4), (tip, height - 1)], fill=RIM)
    draw.rounded_rectangle((3, 3, width - 4, body - 4), radius=8, fill=PAPER)
    draw.polygon([(tip - 5, body - 5), (tip + 2, body - 5), (tip, height - 6)], fill=PAPER)
    return img


def button(active):
    img = Image.new("RGBA", (96, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, 95, 31), radius=8, fill=RIM)
    draw.rounded_rectangle((2, 2, 93, 29), radius=6, fill=(176, 128, 64, 255) if active else (146, 104, 52, 255))
    return img


IMAGES = os.path.join(ROOT, "data", "gui", "images")

# name: size of the part plus a margin of 8 pixels on each side; the common skin places each mask
# 8 pixels above and left of its part.
MASKS = {
    "tasks_list_region_without_dark": (336, 166),
    "ghosts_region_without_dark": (176, 160),
    # The clock's and the score's texts as drawn (their rectangles hold 10 pixels on each side of
    # the letters), the score at the clock's width so that a long one stays clear too.
    "game_time_region_without_dark": (258, 68),
    "score_region_without_dark": (258, 40),
    "task_element_hint_image_region_without_dark": (176, 176),
    "bonus_task_region_without_dark": (220, 230),
}


def mask(size):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=12, fill=(255, 255, 255, 255))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    frame().save(os.path.join(OUT, "frame.png"), optimize=True)
    frame_with_pointer().save(os.path.join(OUT, "frame_pointer.png"), optimize=True)
    button(False).save(os.path.join(OUT, "ok.png"), optimize=True)
    button(True).save(os.path.join(OUT, "ok_active.png"), optimize=True)
    for name, size in MASKS.items():
        mask(size).save(os.path.join(IMAGES, name + ".png"), optimize=True)


if __name__ == "__main__":
    main()
