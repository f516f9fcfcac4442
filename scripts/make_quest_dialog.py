#!/usr/bin/python3
"""Makes the pictures and the font of the dialog screen ("menu/quest_dialog") with Pillow: the
screen's background (a dusk harbour over a plank panel), its step and answer buttons, the two
talkers cut from Debian's openclipart-png (public domain) and the dialog font from DejaVu Serif.

    apt-get install openclipart-png python3-pil fonts-dejavu-core
    /usr/bin/python3 scripts/make_quest_dialog.py
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_start_data import DATA, bitmap_font  # noqa: E402

CLIPART = "/usr/share/openclipart/png"
TALKERS = {
    "sailor": "people/sailor_nicu_buculei_01.png",
    "keeper": "people/grandpa_01.png",
}
W, H = 1024, 768
PANEL_TOP = 470


def background():
    img = Image.new("RGBA", (W, H))
    draw = ImageDraw.Draw(img)
    for y in range(PANEL_TOP):
        t = y / PANEL_TOP
        sky = (int(52 + 150 * t), int(48 + 70 * t), int(96 - 10 * t), 255)
        draw.line([(0, y), (W, y)], fill=sky)
    for y in range(330, PANEL_TOP):
        t = (y - 330) / (PANEL_TOP - 330)
        draw.line([(0, y), (W, y)], fill=(int(30 + 20 * t), int(52 + 20 * t), int(84 + 10 * t), 255))
    lighthouse = Image.open(os.path.join(CLIPART, "transportation/vehicles/lighthouse_01.png")).convert("RGBA")
    lighthouse.thumbnail((180, 300))
    img.alpha_composite(lighthouse, (800, 330 - lighthouse.height + 40))
    draw.rectangle([0, PANEL_TOP, W, H], fill=(58, 44, 30, 255))
    draw.rectangle([8, PANEL_TOP + 8, W - 9, H - 9], fill=(96, 72, 48, 255))
    for y in range(PANEL_TOP + 30, H - 10, 32):
        draw.line([(14, y), (W - 15, y)], fill=(84, 62, 40, 255), width=2)
    return img


def button(size, active, disabled=False):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    fill = (120, 110, 100, 255) if disabled else (150, 112, 60, 255) if active else (122, 90, 50, 255)
    draw.rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius=10, fill=(40, 30, 20, 255))
    draw.rounded_rectangle([3, 3, size[0] - 4, size[1] - 4], radius=8, fill=fill)
    return img


def arrow(forward, active, disabled=False):
    img = button((48, 48), active, disabled)
    draw = ImageDraw.Draw(img)
    ink = (150, 140, 130, 255) if disabled else (255, 236, 190, 255)
    points = [(16, 12), (36, 24), (16, 36)] if forward else [(32, 12), (12, 24), (32, 36)]
    draw.polygon(points, fill=ink)
    return img


def talker(source):
    picture = Image.open(os.path.join(CLIPART, source)).convert("RGBA")
    picture = picture.crop(picture.getbbox())
    scale = min(220 / picture.width, 240 / picture.height)
    return picture.resize((max(1, round(picture.width * scale)), max(1, round(picture.height * scale))), Image.LANCZOS)


def main():
    screen = os.path.join(DATA, "gui", "quest_dialog")
    talkers = os.path.join(DATA, "gui", "talkers")
    os.makedirs(screen, exist_ok=True)
    os.makedirs(talkers, exist_ok=True)
    background().convert("RGB").save(os.path.join(screen, "background.png"), optimize=True)
    for name, size in (("button", (140, 40)), ("answer", (440, 40))):
        button(size, False).save(os.path.join(screen, name + ".png"), optimize=True)
        button(size, True).save(os.path.join(screen, name + "_active.png"), optimize=True)
    for name, forward in (("next", True), ("prev", False)):
        arrow(forward, False).save(os.path.join(screen, name + ".png"), optimize=True)
        arrow(forward, True).save(os.path.join(screen, name + "_active.png"), optimize=True)
        arrow(forward, False, True).save(os.path.join(screen, name + "_disabled.png"), optimize=True)
    lines = ["The talkers of the dialogs, cut from openclipart-png (public domain):"]
    for name, source in TALKERS.items():
        talker(source).save(os.path.join(talkers, name + ".png"), optimize=True)
        lines.append("%s.png: openclipart-png %s" % (name, source))
    lines.append("The dialog screen's lighthouse: openclipart-png transportation/vehicles/lighthouse_01.png")
    with open(os.path.join(talkers, "SOURCES.txt"), "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    bitmap_font("dialog", "DejaVuSerif.ttf", 21)
    descriptor = os.path.join(DATA, "fonts", "dialog.txt")
    with open(descriptor, encoding="ascii") as f:
        text = f.read()
    with open(descriptor, "w", encoding="ascii") as f:
        f.write(text.replace("scripts/make_start_data.py", "scripts/make_quest_dialog.py", 1))


if __name__ == "__main__":
    main()
