#!/usr/bin/python3
"""Makes the demo data of the orchard's match-lines game:

- data/gui/MiniGames/match_lines/: four element kinds (apple, lemon, grapes, pear) drawn from
  Debian's openclipart-png (SOURCES.txt lists the pictures), each on a 72 x 72 wooden tile, in the
  five state pictures the game plays, frames one under another: "_normal0" the idle bob,
  "_normal1" a glint that sweeps over it (drawn additively), "_active" a bounce with a bright rim
  while the element is in the drop preview, "_disappear" the tile shrinking and fading, and
  "_hint" a pulsing glow (drawn additively).
- data/sound/game/match_lines/*.ogg: the catch, the release, a line settling, a falling line
  landing, the run disappearing, the glint and the preview's chime, made by sox.
- data/logic/levels/mini_games.xml: the key "orchard_match_lines", written over what the document
  held for it.

The pictures come out the same on every run (the sounds differ only in the Ogg stream's serial).

    apt-get install openclipart-png python3-pil sox libsox-fmt-base
    /usr/bin/python3 scripts/make_mini_game_match_lines.py
"""
import math
import os
import subprocess

import mini_game_data
from PIL import Image, ImageChops, ImageDraw, ImageEnhance, ImageFilter

CLIPART = "/usr/share/openclipart/png"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
IMAGES_DIR = "data/gui/MiniGames/match_lines"

CELL = 72
FRUIT = 52
ROWS = COLS = 6
BOARD_POS = (296, 168)
KINDS = {
    "apple": "food/fruit/apple.png",
    "lemon": "food/fruit/lemon.png",
    "grapes": "food/fruit/grapes_01.png",
    "pear": "food/fruit/green_pear_01.png",
}
# Frames and seconds of each state's pass.
STATES = {
    "normal0": (4, 1.2),
    "normal1": (6, 0.6),
    "active": (6, 0.5),
    "disappear": (6, 0.3),
    "hint": (8, 0.8),
}


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def fruit(path):
    image = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    box = image.getbbox()
    if box:
        image = image.crop(box)
    scale = FRUIT / max(image.width, image.height)
    return image.resize((max(1, round(image.width * scale)), max(1, round(image.height * scale))), Image.LANCZOS)


def tile():
    t = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    d = ImageDraw.Draw(t)
    d.rounded_rectangle([2, 2, CELL - 3, CELL - 3], radius=10, fill=(150, 104, 58, 255), outline=(96, 62, 30, 255),
                        width=2)
    d.rounded_rectangle([7, 7, CELL - 8, CELL - 8], radius=7, fill=(182, 134, 80, 255))
    for k in range(5):
        y = 14 + k * 11
        d.line([(10, y), (CELL - 11, y + 2)], fill=(166, 118, 68, 255), width=1)
    return t


def element(picture, lift=0, rim=None):
    """The tile with the fruit on it, raised by `lift` pixels, with a rim of light when asked."""
    frame = tile()
    shadow = Image.new("RGBA", frame.size, (0, 0, 0, 0))
    at = ((CELL - picture.width) // 2, (CELL - picture.height) // 2 - lift)
    silhouette = Image.new("RGBA", picture.size, (40, 24, 8, 0))
    silhouette.putalpha(picture.getchannel("A").point(lambda a: a * 90 // 255))
    shadow.alpha_composite(silhouette, (at[0] + 2, at[1] + 3 + lift))
    frame.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(2)))
    if rim is not None:
        glow = Image.new("RGBA", picture.size, rim)
        glow.putalpha(picture.getchannel("A").filter(ImageFilter.MaxFilter(5)))
        frame.alpha_composite(glow.filter(ImageFilter.GaussianBlur(1.5)), at)
    frame.alpha_composite(picture, at)
    return frame


def strip(frames):
    out = Image.new("RGBA", (CELL, CELL * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.alpha_composite(f, (0, i * CELL))
    return out


def normal0(picture):
    return strip([element(picture, lift) for lift in (0, 1, 2, 1)])


def normal1(picture):
    """A band of light that crosses the fruit, black elsewhere: it is added to the idle frame."""
    count = STATES["normal1"][0]
    frames = []
    at = ((CELL - picture.width) // 2, (CELL - picture.height) // 2)
    mask = Image.new("L", (CELL, CELL), 0)
    mask.paste(picture.getchannel("A"), at)
    for i in range(count):
        band = Image.new("L", (CELL, CELL), 0)
        d = ImageDraw.Draw(band)
        x = -30 + i * (CELL + 40) // (count - 1)
        d.polygon([(x, CELL), (x + 14, CELL), (x + 14 + CELL, 0), (x + CELL, 0)], fill=150)
        band = ImageChops.multiply(band.filter(ImageFilter.GaussianBlur(3)), mask)
        frame = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 255))
        frame.paste(Image.new("RGBA", (CELL, CELL), (255, 250, 220, 255)), (0, 0), band)
        frames.append(frame)
    return strip(frames)


def active(picture):
    lifts = (2, 6, 9, 9, 6, 2)
    return strip([element(picture, lift, (255, 244, 170, 255)) for lift in lifts])


def disappear(picture):
    count = STATES["disappear"][0]
    frames = []
    whole = element(picture)
    for i in range(count):
        t = (i + 1) / (count + 1)
        size = max(2, round(CELL * (1 - t)))
        small = whole.resize((size, size), Image.LANCZOS)
        alpha = small.getchannel("A").point(lambda a: round(a * (1 - t * t)))
        small.putalpha(alpha)
        frame = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
        frame.alpha_composite(small, ((CELL - size) // 2, (CELL - size) // 2))
        frames.append(frame)
    return strip(frames)


def hint():
    """A warm ring that swells and fades round the tile's edge, black elsewhere (added)."""
    count = STATES["hint"][0]
    frames = []
    for i in range(count):
        strength = 0.5 - 0.5 * math.cos(2 * math.pi * i / count)
        ring = Image.new("L", (CELL, CELL), 0)
        d = ImageDraw.Draw(ring)
        d.rounded_rectangle([3, 3, CELL - 4, CELL - 4], radius=10, outline=round(60 + 160 * strength), width=5)
        ring = ring.filter(ImageFilter.GaussianBlur(2))
        frame = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 255))
        frame.paste(Image.new("RGBA", (CELL, CELL), (255, 210, 90, 255)), (0, 0), ring)
        frames.append(frame)
    return strip(frames)


def make_pictures():
    makers = {"normal0": normal0, "normal1": normal1, "active": active, "disappear": disappear}
    for kind, source in KINDS.items():
        picture = fruit(source)
        for state, make in makers.items():
            save(make(picture), "%s/%s_%s.png" % (IMAGES_DIR, kind, state))
        save(hint(), "%s/%s_hint.png" % (IMAGES_DIR, kind))
    with open(os.path.join(ROOT, IMAGES_DIR, "SOURCES.txt"), "w") as out:
        out.write("Sources of the match-lines elements (made by scripts/make_mini_game_match_lines.py).\n"
                  "openclipart-png is Debian's package of Open Clip Art Library pictures (public domain).\n\n")
        for kind, source in KINDS.items():
            out.write("%s: openclipart-png %s, on a wooden tile drawn by us\n" % (kind, source))
        out.write("the glint, the rim, the shrinking and the hint's glow: drawn by us\n")


def make_sounds():
    sounds = {
        # A hand takes hold: a soft low knock.
        "user_catch_line": ["synth", "0.08", "pluck", "180", "fade", "0", "0.08", "0.06", "vol", "0.6"],
        # Let go: a lighter knock.
        "user_release_line": ["synth", "0.07", "pluck", "300", "fade", "0", "0.07", "0.05", "vol", "0.5"],
        # A row slides home: wood on wood.
        "line_attaching": ["synth", "0.12", "pluck", "140", "pluck", "900", "fade", "0", "0.12", "0.1", "vol", "0.6"],
        # Falling fruit lands: a dull thud.
        "line_falled": ["synth", "0.1", "pluck", "110", "fade", "0", "0.1", "0.08", "vol", "0.7"],
        # A run goes: a rising chime.
        "elements_disappearing": ["synth", "0.3", "sine", "660-1320", "fade", "0", "0.3", "0.2", "vol", "0.4"],
        # A glint: a faint high ping.
        "normal1": ["synth", "0.12", "sine", "2400", "fade", "0", "0.12", "0.11", "vol", "0.08"],
        # Joins the preview: a short bright tick.
        "active": ["synth", "0.05", "sine", "1500", "fade", "0", "0.05", "0.04", "vol", "0.2"],
    }
    for name, effect in sounds.items():
        path = os.path.join(ROOT, "data/sound/game/match_lines", name + ".ogg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-C", "3", path] + effect, check=True)


# Thirty fruits gathered fill the bar: a run of three takes three, so the basket asks for several
# moves, each read from the board, however lucky the falls.
CONSUME_FOR_COMPLETE = 30


def match_lines_key():
    lines = [
        '  <orchard_match_lines screen_skin_name="MiniGameScreen" cells_images_dir="%s"' % IMAGES_DIR,
        '                       num_consume_for_complete="%d">' % CONSUME_FOR_COMPLETE,
        '    <board pos="%d;%d" rows_cols="%d;%d"/>' % (BOARD_POS + (ROWS, COLS)),
        '    <consume num="3" dist_start="12" dist_finish="24"/>',
        '    <line initial_speed="200" acceleration="4000" speed_max="1400" back_accel_path="40"/>',
        '    <elements><states><normal1 time_interval="4;12"/></states></elements>',
    ]
    for n, kind in enumerate(KINDS):
        lines.append('    <element%d id="%s">' % (n, kind))
        lines.append("      <states>")
        for state, (rows, time) in STATES.items():
            lines.append('        <%s rows_in_animation="%d" animation_time="%g"/>' % (state, rows, time))
        lines.append("      </states>")
        lines.append("    </element%d>" % n)
    lines.append("  </orchard_match_lines>")
    return "\n".join(lines)


def write_key():
    mini_game_data.write_keys(DATA, [("orchard_match_lines", match_lines_key() + "\n")])


def main():
    make_pictures()
    make_sounds()
    write_key()


if __name__ == "__main__":
    main()
