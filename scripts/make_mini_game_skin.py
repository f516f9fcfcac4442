#!/usr/bin/python3
"""Draws the common pictures of the mini-game screen with Pillow into data/gui/MiniGames/: the
screen's background (a green baize table in a dark wooden rim), its close button in two states,
the progress bar and the patch drawn over it (the bar's brass casing, opaque where the bar waits
before it slides in), and the developer's controls: the pick lock's four plane buttons (arrows in
three states) and the walk editor's box of turns and its loop check box. Drawn shapes only; the
same run gives the same bytes.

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


def plane_button(direction, state):
    """A square steel button with an arrow toward the plate's axis it tilts to."""
    img = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    face = {"normal": (96, 104, 116, 255), "active": (124, 134, 150, 255), "pressed": (70, 76, 86, 255)}[state]
    draw.rounded_rectangle([0, 0, 39, 39], radius=6, fill=(30, 32, 38, 255))
    draw.rounded_rectangle([2, 2, 37, 37], radius=5, fill=face)
    arrow = [(20, 8), (31, 22), (24, 22), (24, 32), (16, 32), (16, 22), (9, 22)]
    turns = {"up": 0, "right": 3, "down": 2, "left": 1}[direction]
    for _ in range(turns):
        arrow = [(40 - y, x) for x, y in arrow]
    draw.polygon(arrow, fill=(240, 236, 220, 255))
    return img


def turns_box():
    img = Image.new("RGBA", (400, 28), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, 399, 27], fill=(20, 20, 24, 255))
    draw.rectangle([2, 2, 397, 25], fill=(236, 236, 228, 255))
    return img


def loop_box(checked, active):
    img = Image.new("RGBA", (28, 28), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, 27, 27], fill=(20, 20, 24, 255))
    draw.rectangle([2, 2, 25, 25], fill=(255, 255, 240, 255) if active else (236, 236, 228, 255))
    if checked:
        draw.line([(6, 14), (12, 21), (22, 6)], fill=(30, 120, 40, 255), width=4)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    background().save(os.path.join(OUT, "background.png"), optimize=True)
    close_button(False).save(os.path.join(OUT, "close.png"), optimize=True)
    close_button(True).save(os.path.join(OUT, "close_active.png"), optimize=True)
    progress().save(os.path.join(OUT, "progress.png"), optimize=True)
    progress_patch().save(os.path.join(OUT, "progress_patch.png"), optimize=True)
    developer = os.path.join(OUT, "developer")
    os.makedirs(developer, exist_ok=True)
    for direction in ("up", "right", "down", "left"):
        for state in ("normal", "active", "pressed"):
            name = "plane_%s%s.png" % (direction, "" if state == "normal" else "_" + state)
            plane_button(direction, state).save(os.path.join(developer, name), optimize=True)
    turns_box().save(os.path.join(developer, "turns.png"), optimize=True)
    for checked in (False, True):
        for active in (False, True):
            name = "loop%s%s.png" % ("_checked" if checked else "", "_active" if active else "")
            loop_box(checked, active).save(os.path.join(developer, name), optimize=True)


if __name__ == "__main__":
    main()
