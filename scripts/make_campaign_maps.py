#!/usr/bin/python3
"""Composes the campaign map's pictures from Debian's openclipart-png with Pillow: the chapter
pictures data/gui/backgrounds/chapter0..2 (harbour, town, manor), the map's front plane, the
level buttons under data/gui/buttons/levels/ and the brackets of the back and diary buttons.
Painted ground and sky of our own with public-domain clip art set on them; the same run gives the
same bytes. The source pictures are listed in data/gui/backgrounds/chapters_sources.txt.

    /usr/bin/python3 scripts/make_campaign_maps.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "gui")
CLIPART = "/usr/share/openclipart/png"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
W, H = 1024, 768

# (chapter, clip art path under openclipart, height in pixels, x, y of the bottom centre)
PIECES = {
    "chapter0": [
        ("buildings/lighthouse_matthew_gates_.png", 300, 860, 470),
        ("transportation/boating/sailboat_illustration.png", 170, 330, 560),
        ("transportation/boating/boat_jarno_vasamaa_.png", 120, 610, 600),
        ("buildings/homes/home3.png", 150, 140, 480),
        ("animals/birds/gull_marcelo_staudt_01.png", 50, 520, 150),
    ],
    "chapter1": [
        ("buildings/homes/home5.png", 190, 180, 470),
        ("buildings/church_building_01_01.png", 240, 520, 440),
        ("buildings/homes/house.png", 170, 840, 480),
        ("plants/trees/tree_01.png", 180, 330, 650),
        ("plants/trees/tree_whit_fruits_01.png", 170, 720, 690),
    ],
    "chapter2": [
        ("buildings/homes/big_house_01.png", 330, 520, 480),
        ("plants/trees/cartoon_tree_01.png", 220, 180, 520),
        ("plants/trees/fall_coloured_tree_geral_01.png", 230, 860, 530),
        ("buildings/furniture/sedia_e_ombrelloni_archi_01.png", 110, 300, 690),
    ],
}

# (sky top, sky bottom, horizon y, ground colour, ground detail colour)
GROUNDS = {
    "chapter0": ((96, 150, 205), (200, 224, 238), 420, (52, 104, 150), (78, 130, 176)),
    "chapter1": ((120, 160, 210), (226, 222, 204), 440, (128, 150, 86), (150, 138, 104)),
    "chapter2": ((70, 80, 130), (214, 170, 140), 470, (70, 104, 58), (96, 124, 70)),
}

# Button id's picture name, its number on the map.
BUTTONS = [("pier", 1), ("garden", 2), ("pantry", 3), ("study", 4), ("orchard", 5), ("attic", 6), ("twins", 7),
           ("cellar", 8), ("loft", 9)]


def ground(name):
    top, bottom, horizon, land, detail = GROUNDS[name]
    image = Image.new("RGB", (W, H), bottom)
    d = ImageDraw.Draw(image)
    for y in range(0, horizon, 4):
        t = y / horizon
        d.rectangle((0, y, W, y + 3), fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    d.rectangle((0, horizon, W, H), fill=land)
    for i, y in enumerate(range(horizon + 12, H, 26)):
        offset = (i * 53) % 120
        for x in range(-offset, W, 140):
            d.line((x, y, x + 60, y), fill=detail, width=3)
    if name == "chapter0":
        # The quay along the left and the bottom.
        d.polygon([(0, 440), (260, 430), (420, 760), (0, 768)], fill=(150, 128, 96))
        for x in range(0, 300, 36):
            d.line((x, 440, x + 150, 768), fill=(128, 106, 78), width=2)
    if name == "chapter1":
        d.polygon([(470, H), (560, 440), (590, 440), (700, H)], fill=(196, 178, 140))
    if name == "chapter2":
        d.ellipse((360, 560, 700, 700), fill=(90, 130, 80))
        d.polygon([(500, H), (540, 480), (560, 480), (640, H)], fill=(188, 170, 130))
    return image


def clipart(path, height):
    picture = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    box = picture.getbbox()
    if box:
        picture = picture.crop(box)
    width = max(1, round(picture.width * height / picture.height))
    return picture.resize((width, height), Image.LANCZOS)


def chapters():
    folder = os.path.join(DATA, "backgrounds")
    sources = ["Clip art under /usr/share/openclipart/png/ (Debian's openclipart-png, public domain)",
               "composed by scripts/make_campaign_maps.py:", ""]
    for name, pieces in PIECES.items():
        image = ground(name)
        for path, height, x, y in pieces:
            piece = clipart(path, height)
            image.paste(piece, (x - piece.width // 2, y - piece.height), piece)
            sources.append(name + ": " + path)
        # Few colours keep the file small; the flat painted areas stay flat.
        image.quantize(colors=96, method=Image.MEDIANCUT, dither=Image.NONE).save(
            os.path.join(folder, name + ".png"), optimize=True)
    with open(os.path.join(folder, "chapters_sources.txt"), "w") as out:
        out.write("\n".join(sources) + "\n")


def front_plane():
    """A dark wooden sill along the bottom of the map, with a soft top edge."""
    image = Image.new("RGBA", (W, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for y in range(64):
        alpha = min(255, y * 24)
        d.line((0, y, W, y), fill=(74, 48, 28, alpha))
    for x in range(0, W, 96):
        d.line((x, 20, x + 40, 20), fill=(96, 66, 40, 255), width=2)
        d.line((x + 48, 40, x + 88, 40), fill=(96, 66, 40, 255), width=2)
    image.save(os.path.join(DATA, "backgrounds", "campaign-first-plane.png"), optimize=True)


def level_buttons():
    folder = os.path.join(DATA, "buttons", "levels")
    os.makedirs(folder, exist_ok=True)
    font = ImageFont.truetype(FONT, 30)
    for name, number in BUTTONS:
        for suffix, rim, face in (("-normal", (120, 40, 30), (186, 64, 46)), ("-normal-active", (170, 110, 30),
                                                                            (236, 176, 64))):
            image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
            d = ImageDraw.Draw(image)
            d.ellipse((2, 2, 61, 61), fill=rim)
            d.ellipse((7, 7, 56, 56), fill=face)
            text = str(number)
            left, top, right, bottom = d.textbbox((0, 0), text, font=font)
            d.text((32 - (right - left) / 2 - left, 32 - (bottom - top) / 2 - top), text, font=font,
                   fill=(255, 244, 220))
            image.save(os.path.join(folder, name + suffix + ".png"), optimize=True)


def brackets():
    for side in ("left", "right"):
        image = Image.new("RGBA", (16, 48), (0, 0, 0, 0))
        d = ImageDraw.Draw(image)
        x = 12 if side == "left" else 3
        d.line((x, 2, x, 45), fill=(255, 226, 160, 255), width=3)
        tip = 3 if side == "left" else 12
        d.line((x, 2, tip, 2), fill=(255, 226, 160, 255), width=3)
        d.line((x, 45, tip, 45), fill=(255, 226, 160, 255), width=3)
        image.save(os.path.join(DATA, "buttons", "campaign-bracket-" + side + ".png"), optimize=True)


if __name__ == "__main__":
    chapters()
    front_plane()
    level_buttons()
    brackets()
