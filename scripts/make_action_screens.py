#!/usr/bin/python3
"""Makes the pictures of the level actions' screens with Pillow: the comics panels (the start
page's three, which a new game opens with, and the study's two) and the scenario page's letter,
composed from Debian's openclipart-png (public domain) over painted skies and paper, and the
scenario page's log book (the keeper's log, whose pages fill the diary), drawn here.

Sources (under /usr/share/openclipart/png): transportation/boating/sailboat_illustration.png,
transportation/vehicles/lighthouse_01.png, office/addressed_envelope_with_stamp_01.png,
office/envelope_01.png, shapes/callouts/cloud.png.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_action_screens.py [build/test/src/varok/gleam/a3d/a3d_tool]

Given the a3d tool, also writes the cut-scene "lighthouse" (a night bay, the lighthouse of
openclipart-png and its sweeping beam) from its description.
"""
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")
CLIPART = "/usr/share/openclipart/png"
PANEL = (300, 220)


def clipart(name, box):
    picture = Image.open(os.path.join(CLIPART, name)).convert("RGBA")
    picture.thumbnail(box)
    return picture


def sky(size, top, bottom):
    img = Image.new("RGBA", size)
    draw = ImageDraw.Draw(img)
    for y in range(size[1]):
        t = y / max(1, size[1] - 1)
        draw.line([(0, y), (size[0], y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return img


def panel(top, bottom, sea, items):
    img = sky(PANEL, top, bottom)
    draw = ImageDraw.Draw(img)
    if sea:
        draw.rectangle([0, 150, PANEL[0], PANEL[1]], fill=(30, 60, 96, 255))
    for name, box, at in items:
        picture = clipart(name, box)
        img.alpha_composite(picture, (at[0] - picture.width // 2, at[1] - picture.height))
    draw.rectangle([0, 0, PANEL[0] - 1, PANEL[1] - 1], outline=(20, 16, 12, 255), width=4)
    return img


def save(img, *parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def main():
    boat = "transportation/boating/sailboat_illustration.png"
    lighthouse = "transportation/vehicles/lighthouse_01.png"
    envelope = "office/addressed_envelope_with_stamp_01.png"
    cloud = "shapes/callouts/cloud.png"
    start = [
        panel((40, 44, 80), (150, 110, 120), True, [(cloud, (120, 60), (90, 70)), (boat, (150, 140), (160, 190))]),
        panel((30, 34, 70), (110, 80, 100), True, [(lighthouse, (120, 190), (150, 200))]),
        panel((200, 180, 140), (230, 210, 170), False, [(envelope, (220, 160), (150, 190))]),
    ]
    for i, img in enumerate(start):
        save(img, "gui", "comics", "start", "image%d.png" % i)
    study = [
        panel((60, 50, 40), (120, 96, 70), False, [(envelope, (200, 150), (150, 185))]),
        panel((40, 44, 80), (150, 110, 120), True, [(lighthouse, (110, 180), (210, 200)), (boat, (100, 90), (80, 190))]),
    ]
    for i, img in enumerate(study):
        save(img, "gui", "comics", "study", "image%d.png" % i)

    # The scenario page: the letter on a desk at the left, a dark paper for the words at the right.
    page = sky((1024, 768), (70, 52, 36), (40, 28, 20))
    draw = ImageDraw.Draw(page)
    draw.rectangle([560, 120, 990, 640], fill=(236, 222, 190, 255), outline=(120, 90, 60, 255), width=6)
    letter = clipart("office/envelope_01.png", (440, 440))
    page.alpha_composite(letter, (40 + (460 - letter.width) // 2, 150 + (440 - letter.height) // 2))
    save(page, "gui", "scenario", "letter.png")
    save(log_page(), "gui", "scenario", "log.png")


def log_page():
    """The keeper's log lying open on the desk at the left, the paper for the words at the right."""
    page = sky((1024, 768), (70, 52, 36), (40, 28, 20))
    draw = ImageDraw.Draw(page)
    draw.rectangle([560, 120, 990, 640], fill=(236, 222, 190, 255), outline=(120, 90, 60, 255), width=6)
    # The cover under the pages, a little larger than them.
    draw.rounded_rectangle([52, 206, 508, 534], radius=14, fill=(92, 38, 30, 255), outline=(40, 16, 12, 255), width=4)
    for left, right in ((66, 280), (280, 494)):
        draw.rectangle([left, 220, right, 520], fill=(240, 228, 196, 255), outline=(150, 120, 84, 255), width=2)
        for y in range(262, 510, 22):
            draw.line([(left + 16, y), (right - 16, y)], fill=(176, 196, 214, 255), width=1)
        # Lines of faded ink on the first rules of each page.
        for n, y in enumerate(range(258, 400, 22)):
            end = right - 24 - (n * 37) % 70
            draw.line([(left + 22, y), (end, y)], fill=(70, 60, 80, 255), width=2)
    draw.line([(280, 214), (280, 526)], fill=(120, 90, 60, 255), width=4)
    # The ribbon that keeps the page.
    draw.polygon([(300, 520), (316, 520), (316, 590), (308, 580), (300, 590)], fill=(170, 30, 40, 255))
    return page


def lighthouse_scene(tool):
    folder = os.path.join(DATA, "gui", "LevelsActions", "AnimationsA3D", "lighthouse")
    os.makedirs(folder, exist_ok=True)
    night = sky((256, 192), (8, 12, 40), (40, 50, 90))
    draw = ImageDraw.Draw(night)
    draw.rectangle([0, 140, 256, 192], fill=(14, 30, 54, 255))
    night.save(os.path.join(folder, "night.png"), optimize=True)
    tower = clipart("transportation/vehicles/lighthouse_01.png", (200, 400))
    tower.save(os.path.join(folder, "tower.png"), optimize=True)
    beam = Image.new("RGBA", (128, 32), (0, 0, 0, 0))
    for y in range(32):
        for x in range(128):
            spread = 2 + 14 * x / 127
            a = max(0.0, 1 - abs(y - 15.5) / spread) * (1 - x / 140)
            beam.putpixel((x, y), (255, 236, 160, int(220 * a)))
    beam.save(os.path.join(folder, "beam.png"), optimize=True)
    # Screen pixels, y pointing up: the picture's top edge is y 0, its bottom -768.
    top = -(740 - tower.height)
    lamp_y = top - tower.height * 0.18
    lines = ["# The lighthouse at night: its beam sweeps the bay twice and the scene ends at six seconds.",
             "object", "texture night.png",
             "vertex 0 0 0 0 0 ffffffff", "vertex 1024 0 0 1 0 ffffffff",
             "vertex 1024 -768 0 1 1 ffffffff", "vertex 0 -768 0 0 1 ffffffff",
             "triangle 0 1 2", "triangle 0 2 3",
             "object", "texture tower.png",
             "vertex %d %d 0 0 0 ffffffff" % (620, top), "vertex %d %d 0 1 0 ffffffff" % (620 + tower.width, top),
             "vertex %d %d 0 1 1 ffffffff" % (620 + tower.width, top - tower.height),
             "vertex %d %d 0 0 1 ffffffff" % (620, top - tower.height),
             "triangle 0 1 2", "triangle 0 2 3",
             "object", "texture beam.png", "blend 1",
             "vertex 0 32 0 0 0 ffffffff", "vertex -560 160 0 1 0 ffffffff",
             "vertex -560 -160 0 1 1 ffffffff", "vertex 0 -32 0 0 1 ffffffff",
             "triangle 0 1 2", "triangle 0 2 3",
             "position 0 %d %d 0" % (620 + tower.width // 2, lamp_y)]
    for i in range(7):
        angle = math.radians(-25 + 50 * (i % 2))
        lines.append("rotation %g 0 0 %.5f %.5f" % (i, math.sin(angle / 2), math.cos(angle / 2)))
    description = os.path.join(folder, "animation.a3d.txt")
    with open(description, "w") as out:
        out.write("\n".join(lines) + "\n")
    subprocess.run([tool, "write", description, os.path.join(folder, "animation.a3d")], check=True)


if __name__ == "__main__":
    main()
    if len(sys.argv) > 1:
        lighthouse_scene(sys.argv[1])
