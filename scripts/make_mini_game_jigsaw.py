#!/usr/bin/python3
"""Makes the pantry's jigsaw with Pillow into data/gui/MiniGames/puzzle/: the 480 x 360 picture (a
pantry shelf of food composed from Debian's openclipart-png over a painted wall), its cutting
mask of twelve flat-coloured pieces with round tabs and blanks, and the back the pieces are laid
on (a dark board with the pieces' outlines scratched in), and the jigsaw screen's table. The sources are listed in SOURCES.txt
beside them. The shadow and the glide are the pantry key's in data/logic/levels/mini_games.xml.
Drawn shapes and fixed placements only; the same run gives the same bytes.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_mini_game_jigsaw.py
"""
import os

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data")), "gui", "MiniGames", "puzzle")
CLIPART = "/usr/share/openclipart/png"
W, H = 480, 360
COLS, ROWS = 4, 3
CELL = 120
TAB_RADIUS = 17

# (clip art under CLIPART, height in pixels, x, y of the bottom centre), back to front.
ITEMS = [
    ("containers/cesto_architetto_frances_01.png", 92, 80, 150),
    ("food/breads_and_carbs/bread.png", 96, 196, 150),
    ("food/honey.png", 84, 300, 150),
    ("food/dairy/cheese_01.png", 70, 405, 150),
    ("food/champignon_01.png", 66, 70, 322),
    ("food/fruit/apple.png", 62, 160, 322),
    ("food/fruit/banana.png", 78, 245, 322),
    ("food/breads_and_carbs/croissant_01.png", 64, 335, 322),
    ("food/dairy/butter_01.png", 58, 420, 322),
]

# The pieces' colours in the mask, one per piece, row by row.
COLOURS = [
    (230, 60, 60), (60, 200, 70), (70, 90, 230), (230, 210, 60),
    (200, 70, 200), (60, 210, 210), (240, 140, 40), (140, 80, 40),
    (150, 150, 150), (250, 250, 250), (120, 40, 160), (40, 120, 80),
]


def clip(path, height):
    img = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    img = img.crop(img.getchannel("A").getbbox())
    width = max(1, round(img.width * height / img.height))
    return img.resize((width, height), Image.LANCZOS)


def picture():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    draw = ImageDraw.Draw(img)
    # Whitewashed boards of the pantry's wall.
    for x in range(0, W, 40):
        shade = 214 + (x // 40) % 3 * 8
        draw.rectangle([x, 0, x + 39, H], fill=(shade, shade - 10, shade - 34, 255))
        draw.line([(x, 0), (x, H)], fill=(170, 150, 120, 255), width=2)
    # Two shelves with their shadows.
    for top in (150, 322):
        draw.rectangle([0, top + 10, W, top + 22], fill=(150, 130, 100, 255))
        draw.rectangle([0, top, W, top + 10], fill=(128, 84, 44, 255))
        draw.line([(0, top), (W, top)], fill=(170, 116, 64, 255), width=2)
    for path, height, cx, bottom in ITEMS:
        item = clip(path, height)
        img.alpha_composite(item, (cx - item.width // 2, bottom - item.height + 2))
    return img.convert("RGB")


def tab_sign(col, row, horizontal):
    """+1 when the edge's tab sticks out toward the right or bottom neighbour, -1 otherwise: a
    fixed checker pattern, so that every piece has tabs and blanks."""
    return 1 if (col + row + (1 if horizontal else 0)) % 2 == 0 else -1


def mask():
    img = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(img)
    for row in range(ROWS):
        for col in range(COLS):
            draw.rectangle([col * CELL, row * CELL, col * CELL + CELL - 1, row * CELL + CELL - 1],
                           fill=COLOURS[row * COLS + col])
    # A round tab over each inner edge, in the colour of the piece it belongs to, its centre a
    # little into the neighbour so that it stays joined to its own piece.
    for row in range(ROWS):
        for col in range(COLS):
            if col + 1 < COLS:
                sign = tab_sign(col, row, False)
                owner = COLOURS[row * COLS + col] if sign > 0 else COLOURS[row * COLS + col + 1]
                cx, cy = (col + 1) * CELL + sign * 10, row * CELL + CELL // 2
                draw.ellipse([cx - TAB_RADIUS, cy - TAB_RADIUS, cx + TAB_RADIUS, cy + TAB_RADIUS], fill=owner)
            if row + 1 < ROWS:
                sign = tab_sign(col, row, True)
                owner = COLOURS[row * COLS + col] if sign > 0 else COLOURS[(row + 1) * COLS + col]
                cx, cy = col * CELL + CELL // 2, (row + 1) * CELL + sign * 10
                draw.ellipse([cx - TAB_RADIUS, cy - TAB_RADIUS, cx + TAB_RADIUS, cy + TAB_RADIUS], fill=owner)
    return img


def back(cut):
    img = Image.new("RGBA", (W, H), (58, 40, 28, 255))
    draw = ImageDraw.Draw(img)
    for y in range(0, H, 6):
        draw.line([(0, y), (W, y)], fill=(64 + (y // 6) % 3 * 3, 44, 30, 255))
    # The outlines: where a mask pixel differs from its right or lower neighbour.
    px = cut.load()
    edges = Image.new("L", (W, H), 0)
    ep = edges.load()
    for y in range(H):
        for x in range(W):
            if (x + 1 < W and px[x, y] != px[x + 1, y]) or (y + 1 < H and px[x, y] != px[x, y + 1]):
                ep[x, y] = 255
    edges = edges.filter(ImageFilter.MaxFilter(3))
    img.paste((104, 80, 58, 255), (0, 0), edges)
    draw.rectangle([0, 0, W - 1, H - 1], outline=(128, 96, 64, 255), width=3)
    return img.convert("RGB")


# The jigsaw's own screen: the pieces scatter over the pantry key's screen_size (956 x 768 from
# the corner), so the baize covers that to the screen's edges, and the close button that every
# mini-game screen has at (960, 16) stands on a wooden strip to its right, where no piece lies.
TABLE_W, SCREEN_W, SCREEN_H = 956, 1024, 768


def table():
    img = Image.new("RGB", (SCREEN_W, SCREEN_H), (52, 36, 24))
    draw = ImageDraw.Draw(img)
    for x in range(TABLE_W, SCREEN_W, 16):
        shade = 46 + (x // 16) % 3 * 4
        draw.line([(x, 0), (x, SCREEN_H)], fill=(shade + 10, shade - 6, shade - 20), width=2)
    draw.rectangle([0, 0, TABLE_W - 1, SCREEN_H - 1], fill=(38, 86, 56))
    for x in range(-SCREEN_H, TABLE_W, 24):
        draw.line([(x, 0), (x + SCREEN_H // 2, SCREEN_H - 1)], fill=(41, 90, 59), width=1)
    draw.line([(TABLE_W, 0), (TABLE_W, SCREEN_H)], fill=(30, 70, 46), width=3)
    return img.quantize(colors=32, method=Image.MEDIANCUT, dither=Image.NONE)


def main():
    os.makedirs(OUT, exist_ok=True)
    table().save(os.path.join(OUT, "table.png"), optimize=True)
    cut = mask()
    picture().save(os.path.join(OUT, "pantry.png"), optimize=True)
    cut.save(os.path.join(OUT, "pantry_mask.png"), optimize=True)
    back(cut).save(os.path.join(OUT, "pantry_back.png"), optimize=True)
    with open(os.path.join(OUT, "SOURCES.txt"), "w") as out:
        out.write("pantry.png: a painted wall and shelves, with clip art from Debian's openclipart-png "
                  "(public domain) under /usr/share/openclipart/png:\n")
        for path, _, _, _ in ITEMS:
            out.write("  " + path + "\n")
        out.write("pantry_mask.png, pantry_back.png, table.png: drawn by scripts/make_mini_game_jigsaw.py.\n")


if __name__ == "__main__":
    main()
