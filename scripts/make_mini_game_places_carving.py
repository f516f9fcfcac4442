#!/usr/bin/python3
"""Makes the demo data of the pantry's restore places and the twins' carving with Pillow and,
given the a3d tool, the animations from their descriptions:

- data/gui/MiniGames/places/: the pantry's table seen from above (a checked cloth on boards,
  a loaf from Debian's openclipart-png in a corner), the mask of the cloth where the
  items may stand, and the item (an apple from openclipart-png), the placed mark, the success and
  the failure as textured quads in a3d animations that play once (item.a3d and the others, from
  their .a3d.txt descriptions). The sources are listed in SOURCES.txt beside them.
- data/gui/MiniGames/carving/: the twins' old panel (the pattern picture), the tablet's
  upper and lower layers (wood drawn grain by grain; the upper one with a pencil ring where each
  hollow of the pattern falls, so that the player sees where to stamp), the background, and
  instrument 0's button
  pictures, cursor, mark mask and shadow and its marks on the pattern picture (six opaque pixels).

- data/sound/game/restore_places/ and data/sound/game/carving/: a mark set, a round won and lost,
  and a stamp, synthesised by sox.

Drawn shapes and fixed placements only; the same run gives the same bytes.

    apt-get install openclipart-png python3-pil sox
    /usr/bin/python3 scripts/make_mini_game_places_carving.py [build/test/src/varok/gleam/a3d/a3d_tool]
"""
import math
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data")), "gui", "MiniGames")
PLACES = os.path.join(DATA, "places")
CARVING = os.path.join(DATA, "carving")
CLIPART = "/usr/share/openclipart/png"

# The cloth on the table, where the items stand (their centres), in screen pixels.
CLOTH = (232, 250, 792, 600)
ITEM = "food/fruit/apple.png"
BASKET = "food/breads_and_carbs/bread.png"


def clip(path, height):
    img = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    img = img.crop(img.getchannel("A").getbbox())
    width = max(1, round(img.width * height / img.height))
    return img.resize((width, height), Image.LANCZOS)


def places_background():
    img = Image.new("RGB", (1024, 768), (120, 80, 46))
    draw = ImageDraw.Draw(img)
    for y in range(0, 768, 64):
        draw.rectangle([0, y, 1024, y + 63], fill=(128 + (y // 64) % 3 * 6, 84, 48))
        draw.line([(0, y), (1024, y)], fill=(84, 54, 30), width=3)
    left, top, right, bottom = CLOTH
    x0, y0, x1, y1 = left - 40, top - 40, right + 40, bottom + 40
    draw.rectangle([x0, y0, x1, y1], fill=(236, 228, 206))
    for x in range(x0, x1, 40):
        for y in range(y0, y1, 40):
            if ((x - x0) // 40 + (y - y0) // 40) % 2 == 0:
                draw.rectangle([x, y, min(x + 39, x1), min(y + 39, y1)], fill=(206, 104, 96))
    draw.rectangle([left - 40, top - 40, right + 40, bottom + 40], outline=(150, 60, 56), width=4)
    bread = clip(BASKET, 110)
    img.paste(bread, (842, 620), bread)
    return img


def places_mask():
    img = Image.new("RGB", (1024, 768), (0, 0, 0))
    ImageDraw.Draw(img).rectangle(list(CLOTH), fill=(255, 255, 255))
    return img


def ring(colour, size=48, width=5):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse([width, width, size - width - 1, size - width - 1], outline=colour, width=width)
    return img


def cross(colour, size=48, width=7):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.line([(8, 8), (size - 9, size - 9)], fill=colour, width=width)
    draw.line([(8, size - 9), (size - 9, 8)], fill=colour, width=width)
    return img


def quad(texture, half, keys):
    """A square of 2 * half pixels about the animation's point with the texture, its alpha keys
    (time, alpha) played once. The animation's y runs up the screen, so the texture's top row
    (v 0) goes on the square's upper edge, +half; the corners keep their turning order."""
    lines = ["object", "texture " + texture]
    lines += ["vertex %d %d 0 %d %d ffffffff" % (x, y, u, v)
              for x, y, u, v in ((-half, -half, 0, 1), (half, -half, 1, 1), (half, half, 1, 0), (-half, half, 0, 0))]
    lines += ["triangle 0 1 2", "triangle 0 2 3"]
    lines += ["alpha_key %g %g" % key for key in keys]
    lines.append("loop clamp")
    return "\n".join(lines) + "\n"


PLACES_ANIMATIONS = {
    # Fades in, stands three seconds to be remembered, fades out.
    "item": ("# The item: fades in, stands to be remembered, fades out.\n", "apple.png", 32,
             ((0, 0), (0.3, 1), (3.3, 1), (3.8, 0))),
    "user_mark": ("# A placed mark: a grey ring that stays.\n", "mark.png", 24, ((0, 1),)),
    "user_mark_success": ("# A paired mark: a green ring, held for half a second.\n", "success.png", 24,
                          ((0, 1), (0.5, 1))),
    "user_mark_fail": ("# An unpaired mark: a red cross, held for half a second.\n", "fail.png", 24,
                       ((0, 1), (0.5, 1))),
}


def make_places(tool):
    os.makedirs(PLACES, exist_ok=True)
    places_background().save(os.path.join(PLACES, "background.png"), optimize=True)
    places_mask().save(os.path.join(PLACES, "places_mask.png"), optimize=True)
    clip(ITEM, 60).save(os.path.join(PLACES, "apple.png"), optimize=True)
    ring((90, 90, 90, 255)).save(os.path.join(PLACES, "mark.png"), optimize=True)
    ring((40, 170, 60, 255), width=7).save(os.path.join(PLACES, "success.png"), optimize=True)
    cross((200, 30, 30, 255)).save(os.path.join(PLACES, "fail.png"), optimize=True)
    for name, (comment, texture, half, keys) in PLACES_ANIMATIONS.items():
        description = os.path.join(PLACES, name + ".a3d.txt")
        with open(description, "w") as out:
            out.write(comment + quad(texture, half, keys))
        if tool:
            subprocess.check_call([tool, "write", description, os.path.join(PLACES, name + ".a3d")])
    with open(os.path.join(PLACES, "SOURCES.txt"), "w") as out:
        out.write("Made by scripts/make_mini_game_places_carving.py from Debian's openclipart-png:\n")
        out.write("apple.png: %s\nbackground.png: %s (the rest drawn)\n" % (ITEM, BASKET))


# The carving: the pattern picture (ORIGINAL x ORIGINAL) shows the pattern of marks, the tablet is twice
# its size; instrument 0 stamps a round hollow of MARK pixels.
ORIGINAL = 160
TABLET = 2 * ORIGINAL
MARK = 15
# The radius of the pencil ring that marks each hollow's place on the tablet.
GUIDE = 12
# Six marks about the middle of the pattern picture.
MARKS = [(80 + round(40 * math.sin(i * math.pi / 3)), 80 - round(40 * math.cos(i * math.pi / 3))) for i in range(6)]


def wood(size, base, seed):
    """Boards of wood, grain by grain: streaks of a darker shade along x."""
    rng = random.Random(seed)
    img = Image.new("RGBA", size, base + (255,))
    draw = ImageDraw.Draw(img)
    for y in range(size[1]):
        shade = rng.randint(-10, 10)
        if y % 9 == 0:
            shade -= 18
        colour = tuple(max(0, min(255, c + shade)) for c in base) + (255,)
        draw.line([(0, y), (size[0], y)], fill=colour)
    for _ in range(size[0] * size[1] // 400):
        x, y = rng.randrange(size[0]), rng.randrange(size[1])
        length = rng.randint(8, 30)
        colour = tuple(max(0, c - 30) for c in base) + (255,)
        draw.line([(x, y), (x + length, y)], fill=colour)
    return img


def carving_original():
    img = wood((ORIGINAL, ORIGINAL), (214, 176, 120), 3)
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, ORIGINAL - 1, ORIGINAL - 1], outline=(110, 70, 36, 255), width=3)
    r = MARK / 4
    for x, y in MARKS:
        draw.ellipse([x - r, y - r, x + r, y + r], fill=(92, 54, 24, 255))
    return img


def tablet_guide(img):
    """A graphite ring about each mark's place on the tablet: inside it a stamp lies within the
    game's tolerance (error_dist_max, 16 tablet pixels along each axis), and the hollow cut there
    leaves the ring round it."""
    draw = ImageDraw.Draw(img)
    scale = TABLET // ORIGINAL
    for x, y in MARKS:
        cx, cy = x * scale, y * scale
        draw.ellipse([cx - GUIDE, cy - GUIDE, cx + GUIDE, cy + GUIDE], outline=(84, 84, 96, 255), width=2)
    return img


def carving_marks():
    img = Image.new("RGBA", (ORIGINAL, ORIGINAL), (0, 0, 0, 0))
    for x, y in MARKS:
        img.putpixel((x, y), (0, 0, 0, 255))
    return img


def mark_mask():
    img = Image.new("RGBA", (MARK, MARK), (0, 0, 0, 0))
    c = MARK // 2
    for y in range(MARK):
        for x in range(MARK):
            d = math.hypot(x - c, y - c) / (c + 0.5)
            if d < 1:
                img.putpixel((x, y), (0, 0, 0, int(255 * min(1.0, 1.6 * (1 - d)))))
    return img


def mark_shadow():
    img = Image.new("RGBA", (MARK, MARK), (255, 255, 255, 255))
    c = MARK // 2
    for y in range(MARK):
        for x in range(MARK):
            d = math.hypot(x - c + 1, y - c + 1) / (c + 0.5)
            if d < 1:
                v = int(120 + 135 * d * d)
                img.putpixel((x, y), (v, v - 10, v - 24, 255))
    return img


def chisel(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    s = size / 64
    draw.polygon([(40 * s, 6 * s), (58 * s, 24 * s), (30 * s, 52 * s), (12 * s, 34 * s)], fill=(128, 82, 40, 255))
    draw.polygon([(12 * s, 34 * s), (30 * s, 52 * s), (14 * s, 60 * s), (4 * s, 50 * s)], fill=colour + (255,))
    draw.line([(4 * s, 50 * s), (14 * s, 60 * s)], fill=(40, 40, 48, 255), width=max(1, round(2 * s)))
    return img


def button(state):
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    fill = {"normal": (236, 220, 180), "active": (255, 240, 200), "selected": (250, 214, 130)}[state]
    draw.rounded_rectangle([1, 1, 62, 62], radius=10, fill=fill + (255,), outline=(110, 70, 36, 255), width=3)
    img.alpha_composite(chisel(48, (180, 186, 196)), (8, 8))
    return img


def carving_background():
    img = Image.new("RGB", (1024, 768), (70, 52, 40))
    draw = ImageDraw.Draw(img)
    for x in range(0, 1024, 96):
        draw.rectangle([x, 0, x + 95, 768], fill=(74 + (x // 96) % 2 * 8, 54, 40))
        draw.line([(x, 0), (x, 768)], fill=(46, 32, 24), width=3)
    # The bench top under the panel and the tablet.
    draw.rectangle([60, 150, 964, 640], fill=(120, 86, 54))
    draw.rectangle([60, 150, 964, 640], outline=(60, 40, 26), width=6)
    return img


def make_carving():
    os.makedirs(CARVING, exist_ok=True)
    out = os.path.join(CARVING, "%s.png")
    carving_background().save(out % "background", optimize=True)
    carving_original().save(out % "original", optimize=True)
    carving_marks().save(out % "instrument_0_marks_orig", optimize=True)
    tablet_guide(wood((TABLET, TABLET), (226, 190, 136), 7)).save(out % "layer_upper", optimize=True)
    wood((TABLET, TABLET), (120, 74, 36), 11).save(out % "layer_lower", optimize=True)
    tool = os.path.join(CARVING, "Instrument_0")
    os.makedirs(tool, exist_ok=True)
    for state in ("normal", "active", "selected"):
        button(state).save(os.path.join(tool, "button-%s.png" % state), optimize=True)
    chisel(32, (200, 206, 216)).save(os.path.join(tool, "cursor.png"), optimize=True)
    mark_mask().save(os.path.join(tool, "mark_mask.png"), optimize=True)
    mark_shadow().save(os.path.join(tool, "mark_shadow.png"), optimize=True)
    with open(os.path.join(CARVING, "SOURCES.txt"), "w") as f:
        f.write("Made by scripts/make_mini_game_places_carving.py; every picture drawn, none from clip art.\n")


# Sounds synthesised by sox: (folder under data/sound/game, name, sox synth arguments).
SOUNDS = [
    ("restore_places", "mark", "synth 0.1 pluck 523 fade 0 0.1 0.06 vol 0.6"),
    ("restore_places", "round_success", "synth 0.45 pluck 659 pluck 988 delay 0 0.1 remix - fade 0 0.45 0.25 vol 0.6"),
    ("restore_places", "round_fail", "synth 0.3 sine 180 sine 150 delay 0 0.1 remix - fade 0 0.3 0.2 vol 0.6"),
    ("carving", "stamp", "synth 0.09 brownnoise lowpass 1800 fade 0 0.09 0.07 vol 0.8"),
]


def make_sounds():
    root = os.path.join(os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data")), "sound", "game")
    for folder, name, synth in SOUNDS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        subprocess.check_call(["sox", "-R", "-n", "-r", "22050", "-c", "1", "-C", "3",
                               os.path.join(root, folder, name + ".ogg")] + synth.split())


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else None
    make_places(tool)
    make_carving()
    make_sounds()


if __name__ == "__main__":
    main()
