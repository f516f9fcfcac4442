#!/usr/bin/python3
"""Makes the demo data of the cellar's pipe game and the orchard's rotation puzzle:

- data/gui/MiniGames/pipe/: the pipe pieces (tap, straight, corner, tee), each 64 x 64 on a stone
  tile: "_down" at rest, "_activation" the water in its pipes (drawn over the resting piece as it
  lights), "_up" the raised tile, and "_0" to "_3" the quarter turns from each rotation to the next,
  six frames of 96 x 96 one under another. Drawn shapes only.
- data/gui/MiniGames/puzzle_rotation/: an orchard scene composed from Debian's openclipart-png
  (SOURCES.txt lists the pictures), cut into 3 x 3 cells of 160 x 160: Elements/<column>_<row>_down,
  _down_active (lighter, a gold rim, under the cursor) and _up (raised, with a shadow), and the
  game's background: a wooden frame round the grid and the whole picture small beside it.
- data/sound/game/pipe/rotation.ogg and data/sound/game/game/rotation.ogg: the clicks of a turn,
  made by sox.
- data/logic/levels/mini_games.xml: the keys "cellar_pipes" and "orchard_rotation" and the shared
  piece kinds "pipe", written over what the document held for them.

The pictures come out the same on every run (the sounds differ only in the Ogg stream's serial).

    apt-get install openclipart-png python3-pil sox libsox-fmt-base
    /usr/bin/python3 scripts/make_mini_game_pipes.py
"""
import math
import os
import re
import subprocess

from PIL import Image, ImageDraw, ImageEnhance, ImageFilter

CLIPART = "/usr/share/openclipart/png"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
PIPE_DIR = "data/gui/MiniGames/pipe"
ROTATION_DIR = "data/gui/MiniGames/puzzle_rotation"

Image.MAX_IMAGE_PIXELS = None

# The pipe game.
CELL = 64
TURN_FRAME = 96
TURN_FRAMES = 6
# Each kind's pipes in its own drawing: one letter an open end (a tap), two a pipe between sides.
KINDS = {
    "tap": ["R"],
    "straight": ["UD"],
    "corner": ["UR"],
    "tee": ["UR", "RD", "UD"],
}
SIDE_VECTORS = {"U": (0, -1), "R": (1, 0), "D": (0, 1), "L": (-1, 0)}
# The cellar's board, 4 rows of 5: a kind and a fixed situation, or a kind alone (it turns and
# starts at random). Only the two taps are fixed. The water runs from the tap at row 0, column 0
# along the top, down the middle, back left, down the left edge and along the bottom to the tap at
# row 3, column 4: ten turning pieces, four of them corners, with tees and corners about them
# that lead nowhere, so that the way has to be read before the pipes are turned.
BOARD = [
    [("tap", 0), ("straight", None), ("corner", None), ("tee", None), ("corner", None)],
    [("corner", None), ("tee", None), ("straight", None), ("corner", None), ("straight", None)],
    [("corner", None), ("straight", None), ("corner", None), ("tee", None), ("straight", None)],
    [("corner", None), ("straight", None), ("straight", None), ("straight", None), ("tap", 2)],
]
BOARD_POS = (352, 256)
PAIRS = [((0, 0), (3, 4))]  # (row, column) pairs

# The rotation puzzle.
PICTURE = 480
ROWS = COLS = 3
PIECE = PICTURE // COLS
GRID_POS = (272, 156)
RAISED = 176
SCENE_SOURCES = {
    "sky and hills": "drawn by us",
    "apple tree (left)": "plants/trees/tree_whit_fruits_01.png",
    "autumn tree (right)": "plants/trees/fall_coloured_tree_geral_01.png",
    "apples in the grass": "food/fruit/apple.png",
}


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


# --- pipe pieces -------------------------------------------------------------------------------

def sides_of(kind):
    return sorted({letter for c in KINDS[kind] for letter in c[:2]}, key="URDL".index)


def stone_tile(size=CELL):
    tile = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(tile)
    d.rounded_rectangle([0, 0, size - 1, size - 1], radius=6, fill=(70, 62, 56, 255))
    d.rounded_rectangle([2, 2, size - 3, size - 3], radius=5, fill=(112, 102, 92, 255))
    d.rounded_rectangle([4, 4, size - 5, size - 5], radius=4, fill=(98, 90, 82, 255))
    for k in range(9):
        x = (k * 23 + 7) % (size - 12) + 6
        y = (k * 37 + 11) % (size - 12) + 6
        d.point((x, y), fill=(124, 114, 104, 255))
    return tile


def arms(draw, sides, width, fill, centre_radius):
    c = CELL / 2
    for side in sides:
        dx, dy = SIDE_VECTORS[side]
        if dx:
            x0, x1 = sorted((c, c + dx * c))
            draw.rectangle([x0, c - width / 2, x1, c + width / 2 - 1], fill=fill)
        else:
            y0, y1 = sorted((c, c + dy * c))
            draw.rectangle([c - width / 2, y0, c + width / 2 - 1, y1], fill=fill)
    draw.ellipse([c - centre_radius, c - centre_radius, c + centre_radius - 1, c + centre_radius - 1], fill=fill)


def pipe_layer(kind):
    layer = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    sides = sides_of(kind)
    arms(d, sides, 22, (84, 62, 30, 255), 13)
    arms(d, sides, 18, (178, 138, 64, 255), 11)
    arms(d, sides, 6, (214, 182, 110, 255), 4)
    # Flanges where a pipe meets the next tile.
    for side in sides:
        dx, dy = SIDE_VECTORS[side]
        if dx:
            x = 0 if dx < 0 else CELL - 5
            d.rectangle([x, CELL / 2 - 14, x + 4, CELL / 2 + 13], fill=(120, 92, 44, 255))
        else:
            y = 0 if dy < 0 else CELL - 5
            d.rectangle([CELL / 2 - 14, y, CELL / 2 + 13, y + 4], fill=(120, 92, 44, 255))
    if kind == "tap":
        c = CELL / 2
        d.ellipse([c - 17, c - 17, c + 16, c + 16], fill=(120, 24, 24, 255))
        d.ellipse([c - 14, c - 14, c + 13, c + 13], fill=(196, 48, 40, 255))
        for a in range(0, 180, 45):
            r = math.radians(a)
            d.line([c - 13 * math.cos(r), c - 13 * math.sin(r), c + 13 * math.cos(r), c + 13 * math.sin(r)],
                   fill=(120, 24, 24, 255), width=3)
        d.ellipse([c - 4, c - 4, c + 3, c + 3], fill=(230, 200, 120, 255))
    return layer


def water_layer(kind):
    layer = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    sides = sides_of(kind)
    arms(d, sides, 12, (40, 120, 220, 255), 7)
    arms(d, sides, 4, (170, 220, 255, 255), 3)
    if kind == "tap":
        c = CELL / 2
        d.ellipse([c - 9, c - 9, c + 8, c + 8], fill=(40, 120, 220, 255))
        d.ellipse([c - 4, c - 4, c + 3, c + 3], fill=(170, 220, 255, 255))
    return layer


def resting_piece(kind):
    piece = stone_tile()
    piece.alpha_composite(pipe_layer(kind))
    return piece


def shadowed(piece, canvas, offset, at):
    """The piece with its soft shadow, the piece's top-left corner at `at` on a square canvas."""
    out = Image.new("RGBA", (canvas, canvas), (0, 0, 0, 0))
    shadow = Image.new("RGBA", piece.size, (0, 0, 0, 110))
    shadow.putalpha(piece.getchannel("A").point(lambda a: a * 110 // 255))
    out.alpha_composite(shadow, (at[0] + offset, at[1] + offset))
    out = out.filter(ImageFilter.GaussianBlur(2))
    out.alpha_composite(piece, at)
    return out


def raised_piece(kind):
    """80 x 80: the tile at 76 with its shadow; at rest scale (0.8) it covers a cell's area."""
    big = resting_piece(kind).resize((76, 76), Image.LANCZOS)
    return shadowed(big, 80, 3, (0, 0))


def turn_strip(kind, start):
    """The quarter turn from rotation `start` to the next: the raised piece turned clockwise a
    fifth of a quarter per frame, each frame centred in 96 x 96."""
    strip = Image.new("RGBA", (TURN_FRAME, TURN_FRAME * TURN_FRAMES), (0, 0, 0, 0))
    piece = resting_piece(kind)
    for k in range(TURN_FRAMES):
        degrees = 90 * (start + k / (TURN_FRAMES - 1))
        turned = piece.rotate(-degrees, resample=Image.BICUBIC, expand=True)
        frame = Image.new("RGBA", (TURN_FRAME, TURN_FRAME), (0, 0, 0, 0))
        at = ((TURN_FRAME - turned.width) // 2, (TURN_FRAME - turned.height) // 2)
        frame.alpha_composite(shadowed(turned, TURN_FRAME, 3, at))
        strip.alpha_composite(frame, (0, k * TURN_FRAME))
    return strip


def make_pipe_pieces():
    for kind in KINDS:
        save(resting_piece(kind), "%s/%s_down.png" % (PIPE_DIR, kind))
        save(water_layer(kind), "%s/%s_activation.png" % (PIPE_DIR, kind))
        save(raised_piece(kind), "%s/%s_up.png" % (PIPE_DIR, kind))
        for start in range(4):
            # A palette keeps the strips small; the few colours of brass and stone lose nothing.
            save(small(turn_strip(kind, start)), "%s/%s_%d.png" % (PIPE_DIR, kind, start))


# --- the orchard picture -----------------------------------------------------------------------

def clip(path, height):
    image = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    box = image.getbbox()
    if box:
        image = image.crop(box)
    return image.resize((max(1, round(image.width * height / image.height)), height), Image.LANCZOS)


def orchard_scene():
    scene = Image.new("RGBA", (PICTURE, PICTURE), (0, 0, 0, 255))
    d = ImageDraw.Draw(scene)
    for y in range(PICTURE):
        t = y / PICTURE
        d.line([(0, y), (PICTURE, y)], fill=(int(120 + 90 * t), int(180 + 50 * t), int(240 - 20 * t), 255))
    d.ellipse([330, 40, 410, 120], fill=(255, 236, 150, 255))
    d.ellipse([-120, 250, 300, 560], fill=(96, 160, 70, 255))
    d.ellipse([180, 280, 640, 600], fill=(80, 146, 60, 255))
    d.rectangle([0, 380, PICTURE, PICTURE], fill=(70, 136, 52, 255))
    for k in range(60):
        x = (k * 53) % PICTURE
        y = 390 + (k * 29) % 88
        d.line([(x, y), (x + 3, y - 8)], fill=(52, 110, 40, 255), width=2)
    scene.alpha_composite(clip(SCENE_SOURCES["autumn tree (right)"], 300), (290, 110))
    scene.alpha_composite(clip(SCENE_SOURCES["apple tree (left)"], 340), (20, 80))
    apple = clip(SCENE_SOURCES["apples in the grass"], 34)
    for x, y in ((250, 420), (286, 436), (200, 446), (420, 430)):
        scene.alpha_composite(apple, (x, y))
    return scene.convert("RGB").convert("RGBA")


def cell_picture(scene, column, row):
    return scene.crop((column * PIECE, row * PIECE, (column + 1) * PIECE, (row + 1) * PIECE))


def with_rim(picture, colour, width):
    out = picture.copy()
    d = ImageDraw.Draw(out)
    for k in range(width):
        d.rectangle([k, k, picture.width - 1 - k, picture.height - 1 - k], outline=colour)
    return out


def small(picture):
    """A palette of 128 colours: the clip art's flat colours survive it."""
    return picture.quantize(colors=128, method=Image.FASTOCTREE, dither=Image.NONE)


def make_rotation_pictures():
    scene = orchard_scene()
    for row in range(ROWS):
        for column in range(COLS):
            base = "%s/Elements/%d_%d" % (ROTATION_DIR, column, row)
            cell = cell_picture(scene, column, row)
            save(small(with_rim(cell, (40, 30, 20, 255), 1)), base + "_down.png")
            active = ImageEnhance.Brightness(cell).enhance(1.18)
            save(small(with_rim(active, (236, 196, 80, 255), 3)), base + "_down_active.png")
            raised = with_rim(cell, (40, 30, 20, 255), 1).resize((RAISED, RAISED), Image.LANCZOS)
            save(small(shadowed(raised, RAISED + 8, 6, (0, 0))), base + "_up.png")
    background = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    d = ImageDraw.Draw(background)
    x, y = GRID_POS
    d.rounded_rectangle([x - 20, y - 20, x + PICTURE + 19, y + PICTURE + 19], radius=12, fill=(92, 58, 30, 255))
    d.rounded_rectangle([x - 12, y - 12, x + PICTURE + 11, y + PICTURE + 11], radius=8, fill=(128, 84, 44, 255))
    d.rectangle([x - 2, y - 2, x + PICTURE + 1, y + PICTURE + 1], fill=(40, 26, 14, 255))
    # The picture to make, small, in a frame of its own at the left.
    d.rounded_rectangle([70, 300, 70 + 150 + 19, 300 + 150 + 19], radius=8, fill=(92, 58, 30, 255))
    background.alpha_composite(scene.resize((150, 150), Image.LANCZOS), (80, 310))
    save(small(background), ROTATION_DIR + "/background.png")
    lines = ["Sources of the rotation puzzle's orchard (made by scripts/make_mini_game_pipes.py).",
             "openclipart-png is Debian's package of Open Clip Art Library pictures (public domain).", ""]
    for part, source in SCENE_SOURCES.items():
        lines.append("%s: %s" % (part, source if source.startswith("drawn") else "openclipart-png " + source))
    lines.append("background.png: the frame drawn by us, with the scene above shrunk")
    with open(os.path.join(ROOT, ROTATION_DIR, "SOURCES.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


# --- sounds ------------------------------------------------------------------------------------

def make_sounds():
    sounds = {
        # A metal valve's clank: two plucked partials that die at once.
        "data/sound/game/pipe/rotation.ogg": ["synth", "0.14", "pluck", "420", "pluck", "1130", "fade", "0", "0.14",
                                              "0.1", "vol", "0.7"],
        # A wooden tile set down: a low pluck and a click.
        "data/sound/game/game/rotation.ogg": ["synth", "0.1", "pluck", "220", "pluck", "1650", "fade", "0", "0.1",
                                              "0.08", "vol", "0.6"],
    }
    for relative, effect in sounds.items():
        path = os.path.join(ROOT, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-C", "3", path] + effect, check=True)


# --- the mini-games document -------------------------------------------------------------------

def pipe_keys():
    lines = ['  <cellar_pipes screen_skin_name="MiniGameScreen">',
             '    <board pos="%d;%d" rows_cols="%d;%d" cells_images_dir="%s">'
             % (BOARD_POS[0], BOARD_POS[1], len(BOARD), len(BOARD[0]), PIPE_DIR)]
    for n, ((r0, c0), (r1, c1)) in enumerate(PAIRS):
        lines.append('      <need_connect%d cell0="%d;%d" cell1="%d;%d"/>' % (n, r0, c0, r1, c1))
    for row, cells in enumerate(BOARD):
        for column, (kind, situation) in enumerate(cells):
            fixed = '' if situation is None else ' situation="%d"' % situation
            lines.append('      <cell_%d_%d element_id="%s"%s/>' % (row, column, kind, fixed))
    lines += ["    </board>", "  </cellar_pipes>"]
    return "\n".join(lines)


def shared_kinds():
    lines = ["  <!-- The pipe pieces every pipe game shares: a cell's size, a turn's times, and each kind's",
             "       pipes (one letter an open end, two a pipe between sides). -->",
             "  <pipe>",
             '    <elements size="%d;%d" time_up="0.12" time_down="0.12" time_activation="0.4">' % (CELL, CELL)]
    for n, (kind, connections) in enumerate(KINDS.items()):
        attributes = "".join(' connection%d="%s"' % (m, c) for m, c in enumerate(connections))
        lines.append('      <element%d id="%s" rows_in_animations="%d" animation_time="0.3"%s/>'
                     % (n, kind, TURN_FRAMES, attributes))
    lines += ["    </elements>", "  </pipe>"]
    return "\n".join(lines)


def rotation_key():
    return "\n".join([
        '  <orchard_rotation screen_skin_name="MiniGameScreen" graphics_dir="%s" board_pos="%d;%d"'
        % (ROTATION_DIR, GRID_POS[0], GRID_POS[1]),
        '                    board_rows_cols="%d;%d" cell_size="%d;%d" time_up="0.12" time_down="0.12">'
        % (ROWS, COLS, PIECE, PIECE),
        '    <rotation accel_abs="40" speed_max_abs="9" back_accel_abs="40"/>',
        "  </orchard_rotation>"])


def write_keys():
    path = os.path.join(DATA, "logic", "levels", "mini_games.xml")
    with open(path, encoding="cp1251") as f:
        text = f.read()

    def replace(tag, body):
        nonlocal text
        pattern = re.compile(r"  <%s\b[^>]*?(/>|>.*?</%s>)\n" % (tag, tag), re.S)
        # A comment written before an element goes with it.
        if tag == "pipe":
            pattern = re.compile(r"(  <!-- The pipe pieces.*?-->\n)?  <pipe>.*?</pipe>\n", re.S)
        if pattern.search(text):
            text = pattern.sub(lambda m: body + "\n", text, count=1)
        else:
            text = text.replace("</mini_games>", body + "\n</mini_games>")

    replace("orchard_rotation", rotation_key())
    replace("cellar_pipes", pipe_keys())
    replace("pipe", shared_kinds())
    with open(path, "w", encoding="cp1251") as f:
        f.write(text)


def main():
    make_pipe_pieces()
    make_rotation_pictures()
    make_sounds()
    write_keys()


if __name__ == "__main__":
    main()
