#!/usr/bin/python3
"""Draws the common pictures of the mini-game screen with Pillow into data/gui/MiniGames/: the
screen's background (a green baize table in a dark wooden rim), its close button in two states,
the progress bar and the patch drawn over it (the bar's brass casing, opaque where the bar waits
before it slides in). Drawn shapes only; the same run gives the same bytes.

    /usr/bin/python3 scripts/make_mini_game_skin.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data")), "gui", "MiniGames")
W, H = 1024, 768
# Where the bar lies on the screen (the common skin's "menu/MiniGameScreen/progress") and its size.
BAR_X, BAR_Y, BAR_W, BAR_H = 312, 24, 400, 20


def background():
    img = Image.new("RGB", (W, H), (52, 36, 24))
    draw = ImageDraw.Draw(img)
    for y in range(0, H, 16):
        shade = 46 + (y // 16) % 3 * 4
        draw.line([(0, y), (W, y)], fill=(shade + 10, shade - 6, shade - 20), width=2)
    draw.rounded_rectangle([40, 72, W - 41, H - 41], radius=24, fill=(30, 70, 46))
    draw.rounded_rectangle([52, 84, W - 53, H - 53], radius=18, fill=(38, 86, 56))
    for x in range(60, W - 60, 24):
        draw.line([(x, 92), (x + 12, H - 62)], fill=(41, 90, 59), width=1)
    return img.quantize(colors=32, method=Image.MEDIANCUT, dither=Image.NONE)


def close_button(active):
    img = Image.new("RGBA", (44, 44), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    rim = (200, 160, 80, 255) if active else (150, 112, 60, 255)
    draw.ellipse([0, 0, 43, 43], fill=(40, 28, 18, 255))
    draw.ellipse([3, 3, 40, 40], fill=rim)
    cross = (255, 244, 220, 255) if active else (236, 220, 190, 255)
    draw.line([(14, 14), (29, 29)], fill=cross, width=5)
    draw.line([(29, 14), (14, 29)], fill=cross, width=5)
    return img


def progress():
    img = Image.new("RGBA", (BAR_W, BAR_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for x in range(BAR_W):
        t = x / (BAR_W - 1)
        draw.line([(x, 2), (x, BAR_H - 3)], fill=(int(200 + 40 * t), int(120 + 90 * t), int(30 + 30 * t), 255))
    draw.line([(0, 4), (BAR_W - 1, 4)], fill=(255, 236, 170, 255), width=2)
    return img


def progress_patch():
    """Opaque left of the bar's track, where the bar waits, and the brass casing around it;
    transparent elsewhere, so that the screen shows through."""
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, BAR_Y - 8, BAR_X - 1, BAR_Y + BAR_H + 7], fill=(52, 36, 24, 255))
    draw.rounded_rectangle([BAR_X - 8, BAR_Y - 8, BAR_X + BAR_W + 7, BAR_Y + BAR_H + 7], radius=8,
                           outline=(176, 140, 70, 255), width=6)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    background().save(os.path.join(OUT, "background.png"), optimize=True)
    close_button(False).save(os.path.join(OUT, "close.png"), optimize=True)
    close_button(True).save(os.path.join(OUT, "close_active.png"), optimize=True)
    progress().save(os.path.join(OUT, "progress.png"), optimize=True)
    progress_patch().save(os.path.join(OUT, "progress_patch.png"), optimize=True)


if __name__ == "__main__":
    main()
