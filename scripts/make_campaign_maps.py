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

# (chapter, clip art path under openclipart or "drawn:" and a building drawn here, height in pixels,
# x, y of the bottom centre)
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
        ("drawn:church", 250, 520, 446),
        ("buildings/homes/house.png", 170, 840, 480),
        ("plants/trees/cartoon_tree_01.png", 190, 330, 650),
        ("plants/trees/tree_whit_fruits_01.png", 170, 720, 690),
    ],
    "chapter2": [
        ("drawn:manor", 280, 530, 486),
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


INK = (20, 16, 14, 255)


def outlined(d, kind, box_or_points, fill, width=8):
    """One shape of a drawn building: flat colour inside a thick dark line, as the clip art is drawn."""
    if kind == "rect":
        d.rectangle(box_or_points, fill=fill, outline=INK, width=width)
    elif kind == "poly":
        d.polygon(box_or_points, fill=fill, outline=INK)
        d.line(list(box_or_points) + [box_or_points[0]], fill=INK, width=width, joint="curve")
    elif kind == "arch":
        x0, y0, x1, y1 = box_or_points
        r = (x1 - x0) // 2
        d.pieslice((x0, y0, x1, y0 + 2 * r), 180, 360, fill=fill, outline=INK, width=width)
        d.rectangle((x0, y0 + r, x1, y1), fill=fill, outline=INK, width=width)
        d.rectangle((x0 + width, y0 + r - width // 2, x1 - width, y0 + r + width), fill=fill)


def lit_window(d, x, y, w, h, glass=(250, 214, 110, 255)):
    outlined(d, "rect", (x, y, x + w, y + h), glass, 6)
    d.line((x + w // 2, y, x + w // 2, y + h), fill=INK, width=4)
    d.line((x, y + h // 2, x + w, y + h // 2), fill=INK, width=4)


def drawn_church():
    """A stone church with a slate spire, drawn at twice the size and scaled down."""
    image = Image.new("RGBA", (900, 1000), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    stone, slate = (222, 208, 180, 255), (84, 92, 118, 255)
    outlined(d, "poly", [(330, 620), (560, 470), (860, 470), (860, 990), (330, 990)], stone)
    outlined(d, "poly", [(300, 640), (560, 460), (880, 460), (880, 520), (600, 520), (360, 680)], slate)
    outlined(d, "rect", (60, 420, 340, 990), stone)
    outlined(d, "poly", [(40, 430), (200, 60), (360, 430)], slate)
    d.line((200, 60, 200, 0), fill=INK, width=10)
    d.line((170, 24, 230, 24), fill=INK, width=10)
    d.ellipse((150, 480, 250, 580), fill=(250, 240, 210, 255), outline=INK, width=8)
    d.line((200, 530, 200, 492), fill=INK, width=5)
    d.line((200, 530, 228, 530), fill=INK, width=5)
    outlined(d, "arch", (140, 800, 260, 990), (120, 70, 40, 255))
    for x in (420, 560, 700):
        outlined(d, "arch", (x, 640, x + 80, 860), (110, 150, 210, 255), 7)
    return image


def drawn_manor():
    """A manor of two storeys with lower wings, a hipped slate roof, chimneys and lit windows."""
    image = Image.new("RGBA", (1300, 900), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    wall, slate, brick = (236, 220, 186, 255), (78, 84, 108, 255), (170, 80, 56, 255)
    for x0, x1 in ((40, 380), (920, 1260)):
        outlined(d, "rect", (x0, 520, x1, 890), wall)
        outlined(d, "poly", [(x0 - 20, 530), (x0 + 40, 420), (x1 - 40, 420), (x1 + 20, 530)], slate)
        for x in range(x0 + 50, x1 - 60, 110):
            lit_window(d, x, 600, 60, 100)
            lit_window(d, x, 760, 60, 100)
    for x in (420, 820):
        outlined(d, "rect", (x, 60, x + 60, 240), brick)
    outlined(d, "rect", (330, 330, 970, 890), wall)
    outlined(d, "poly", [(300, 340), (420, 150), (880, 150), (1000, 340)], slate)
    outlined(d, "poly", [(560, 340), (650, 230), (740, 340)], wall)
    for x in (380, 480, 760, 860):
        lit_window(d, x, 420, 60, 110)
        lit_window(d, x, 640, 60, 110)
    lit_window(d, 620, 420, 60, 110)
    d.ellipse((626, 262, 674, 310), fill=(250, 214, 110, 255), outline=INK, width=6)
    outlined(d, "arch", (590, 640, 710, 850), (110, 60, 36, 255))
    outlined(d, "rect", (560, 850, 740, 872), (190, 184, 170, 255), 6)
    outlined(d, "rect", (530, 870, 770, 892), (190, 184, 170, 255), 6)
    return image


DRAWN = {"drawn:church": drawn_church, "drawn:manor": drawn_manor}


def chapters():
    folder = os.path.join(DATA, "backgrounds")
    sources = ["Clip art under /usr/share/openclipart/png/ (Debian's openclipart-png, public domain)",
               "composed by scripts/make_campaign_maps.py:", ""]
    for name, pieces in PIECES.items():
        image = ground(name)
        for path, height, x, y in pieces:
            if path in DRAWN:
                piece = DRAWN[path]()
                piece = piece.resize((max(1, round(piece.width * height / piece.height)), height), Image.LANCZOS)
                sources.append(name + ": " + path[len("drawn:"):] + " drawn by the script")
            else:
                piece = clipart(path, height)
                sources.append(name + ": " + path)
            image.paste(piece, (x - piece.width // 2, y - piece.height), piece)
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
