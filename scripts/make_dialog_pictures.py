#!/usr/bin/python3
"""Draws the pictures that a dialog's phrase shows in place of the screen behind it, at the
screen's size, with the dialog's own text panel (the bottom of data/gui/quest_dialog/background.png,
where the skin's "menu/quest_dialog/panel" lies) kept under the words:

    data/images/quay_dusk.jpg   the harbour at dusk, the keeper's light on the headland and the
                                sailor's ship coming in on the tide (the pier's opening dialog)

Sky and sea are drawn; the lighthouse and the ship come from Debian's openclipart-png
(transportation/lighthouse_matthew_gates_.png, transportation/boating/sailing_sunset.png).
The same run always gives the same bytes.

    /usr/bin/python3 scripts/make_dialog_pictures.py
"""
import os

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
CLIPART = "/usr/share/openclipart/png"
W, H = 1024, 768
PANEL_TOP = 470  # "menu/quest_dialog/panel" of data/skin_en.xml


def piece(path, height):
    image = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    image = image.crop(image.getbbox())
    return image.resize((max(1, round(image.width * height / image.height)), height), Image.LANCZOS)


def quay_dusk():
    image = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(image)
    horizon = 330
    for y in range(horizon):
        t = y / horizon
        top, bottom = (52, 40, 92), (236, 140, 84)
        d.line((0, y, W, y), fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    d.ellipse((600, 262, 700, 362), fill=(255, 206, 120))
    for y in range(horizon, H):
        t = (y - horizon) / (H - horizon)
        d.line((0, y, W, y), fill=(round(96 - 60 * t), round(70 - 36 * t), round(110 - 40 * t)))
    # The sun's path on the water.
    for k, y in enumerate(range(horizon + 6, PANEL_TOP, 9)):
        half = 30 + k * 6
        d.line((650 - half, y, 650 + half, y), fill=(238, 170, 110), width=2)
    # The headland with the lighthouse, its beam over the sea.
    d.polygon([(0, 250), (140, 236), (260, 280), (330, 340), (0, 360)], fill=(40, 34, 48))
    tower = piece("transportation/lighthouse_matthew_gates_.png", 230)
    image.paste(tower, (70, 250 - tower.height + 30), tower)
    beam = Image.new("L", (W, H), 0)
    ImageDraw.Draw(beam).polygon([(100, 66), (560, 14), (560, 150)], fill=90)
    beam = beam.filter(ImageFilter.GaussianBlur(12))
    image = Image.composite(Image.new("RGB", (W, H), (255, 240, 190)), image, beam)
    # The ship coming in, dark against the sky, its sails lit by the sun.
    d = ImageDraw.Draw(image)
    x, y = 430, 300
    d.polygon([(x, y + 60), (x + 220, y + 60), (x + 196, y + 92), (x + 24, y + 92)], fill=(40, 26, 30))
    d.rectangle((x + 18, y + 56, x + 206, y + 62), fill=(120, 70, 50))
    for mast, top, width in ((x + 70, y - 120, 70), (x + 140, y - 150, 80)):
        d.line((mast, top, mast, y + 62), fill=(50, 34, 30), width=5)
        for k, (a, b) in enumerate(((top + 10, top + 60), (top + 70, top + 120), (top + 130, y + 48))):
            grow = 8 * k
            d.polygon([(mast - width // 2 - grow, a), (mast + width // 2 + grow, a),
                       (mast + width // 2 + grow + 6, b), (mast - width // 2 - grow + 6, b)],
                      fill=(248, 214, 170), outline=(120, 80, 60))
    d.polygon([(x + 140, y - 60), (x + 260, y + 56), (x + 150, y + 56)], fill=(240, 200, 160), outline=(120, 80, 60))
    d.line((x + 140, y - 150, x + 140, y - 170), fill=(50, 34, 30), width=3)
    d.polygon([(x + 140, y - 170), (x + 164, y - 164), (x + 140, y - 158)], fill=(170, 40, 40))
    # Its reflection on the water.
    for k, yy in enumerate(range(y + 96, y + 150, 8)):
        d.line((x + 30 + 4 * k, yy, x + 190 - 4 * k, yy), fill=(70, 50, 80), width=3)

    # The dialog's own panel under the words.
    panel = Image.open(os.path.join(DATA, "gui", "quest_dialog", "background.png")).convert("RGBA")
    panel = panel.crop((0, PANEL_TOP, W, H))
    image.paste(panel, (0, PANEL_TOP), panel)
    image.save(os.path.join(DATA, "images", "quay_dusk.jpg"), quality=84, optimize=True)


def main():
    quay_dusk()


if __name__ == "__main__":
    main()
