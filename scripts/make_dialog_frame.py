#!/usr/bin/python3
"""Draws the pictures of the game's dialog type "frame" with Pillow: the frame that the
confirmations, the pause and the break screen stand in, the taller board of the level's end
and the result tables, and its button in two states.

    /usr/bin/python3 scripts/make_dialog_frame.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data")), "gui", "dialogs", "frame")


def frame(width=600, height=300):
    """Weathered planks in a rope border, opaque so that the wave shows its strips cleanly."""
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle([0, 0, width - 1, height - 1], radius=18, fill=(58, 44, 30, 255))
    draw.rounded_rectangle([8, 8, width - 9, height - 9], radius=12, fill=(96, 72, 48, 255))
    for y in range(16, height - 16, 28):
        draw.line([(14, y), (width - 15, y)], fill=(84, 62, 40, 255), width=2)
    for x in range(10, width - 10, 12):
        draw.ellipse([x, 2, x + 6, 8], fill=(176, 150, 100, 255))
        draw.ellipse([x, height - 9, x + 6, height - 3], fill=(176, 150, 100, 255))
    return img


def button(active):
    img = Image.new("RGBA", (140, 48), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    fill = (150, 112, 60, 255) if active else (122, 90, 50, 255)
    draw.rounded_rectangle([0, 0, 139, 47], radius=10, fill=(40, 30, 20, 255))
    draw.rounded_rectangle([3, 3, 136, 44], radius=8, fill=fill)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    frame().save(os.path.join(OUT, "frame.png"), optimize=True)
    # The tall board of the level's end and of the result tables.
    frame(600, 520).save(os.path.join(OUT, "board.png"), optimize=True)
    button(False).save(os.path.join(OUT, "button.png"), optimize=True)
    button(True).save(os.path.join(OUT, "button_active.png"), optimize=True)


if __name__ == "__main__":
    main()
