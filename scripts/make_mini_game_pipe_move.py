#!/usr/bin/python3
"""Makes the cellar's pipe move with Pillow into data/gui/MiniGames/pipe_move/: the 840 x 340 pipe
picture (a copper pipe with two bends on a clear ground, from an iron cistern with its stop valve,
well inside the screen's left edge, to a brass tap above a bucket), its cutting mask (the opaque
white begin with the cistern, five loose pieces in colours of their own, the opaque black end with
the tap) and its marking mask (a line one pixel thick in a colour of its own on both sides of each
joint), the welding spark and the drop of a leak, the test check button's valve, and the
background (the cellar's brick wall, with the run the loose pieces fill shaded on it and ringed in
chalk, and the bucket under the tap). The six sounds of a piece and the leak's are made by sox.
The cellar's key in mini_games.xml is written with scripts/mini_game_data.py: the loose pieces lie
on the floor, dull until they are welded, when they take the copper's shine. Drawn shapes and
fixed placements only; the same run gives the same pictures.

    apt-get install python3-pil sox libsox-fmt-base
    /usr/bin/python3 scripts/make_mini_game_pipe_move.py
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mini_game_data  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data"))
GRAPHICS = "data/gui/MiniGames/pipe_move"
OUT = os.path.join(DATA, "gui", "MiniGames", "pipe_move")
# The pipe picture lies at the screen's top-left corner, so its points are the screen's.
W, H = 840, 340
SCREEN_W, SCREEN_H = 1024, 768
R = 16  # half the pipe's width
# The pipe's course, drawn first about the corner and moved into the wall by OX, OY.
OX, OY = 140, 40


def moved(box):
    return tuple(v + (OX if i % 2 == 0 else OY) for i, v in enumerate(box))


# The pipe's centre line: runs joined at right angles, from the cistern's side to the tap's body.
PATH = [moved(p) for p in [(0, 90), (220, 90), (220, 270), (420, 270), (420, 180), (640, 180)]]
# The loose pieces' boxes (left, top, right, bottom, exclusive) and the end's, which holds the
# tap; the rest of the picture is the begin's region, so that every region is one piece and the
# fixed begin carries the cistern and the empty ground.
LOOSE = [
    (moved((100, 70, 170, 111)), (200, 60, 60)),
    (moved((170, 70, 270, 291)), (60, 170, 70)),
    (moved((270, 250, 340, 291)), (70, 90, 220)),
    (moved((340, 160, 470, 291)), (220, 190, 60)),
    (moved((470, 160, 550, 201)), (170, 70, 190)),
]
END = (moved((550, 160, 640, 201))[0], 176, 816, 276)
# Each joint: the column where the right-hand piece starts and the run's centre row.
JOINTS = [moved(j) for j in [(100, 90), (170, 90), (270, 270), (340, 270), (470, 180), (550, 180)]]
# The cistern on the wall that the pipe leaves, and the tap it ends in (its body's left edge and
# the pipe's row).
CISTERN = (52, 64, OX, 200)
TAP = (PATH[-1][0], PATH[-1][1])
BUCKET = (TAP[0] - 4, 330, TAP[0] + 52, 389)
JOINT_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255)]


def copper(t):
    """The pipe's colour at t, the distance from its centre line over its half width: light along
    the top, dark at the edges."""
    shine = max(0.0, 1.0 - abs(t + 0.35) * 1.6)
    base = 1.0 - 0.55 * t * t
    return (min(255, int(184 * base + 70 * shine)), min(255, int(100 * base + 60 * shine)),
            min(255, int(52 * base + 40 * shine)), 255)


def pipe():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    px = img.load()
    for (x0, y0), (x1, y1) in zip(PATH, PATH[1:]):
        if y0 == y1:
            for x in range(min(x0, x1) - (R if x0 > 0 else 0), min(W, max(x0, x1) + R)):
                for dy in range(-R, R + 1):
                    px[x, y0 + dy] = copper(dy / R)
        else:
            for y in range(min(y0, y1) - R, max(y0, y1) + R + 1):
                for dx in range(-R, R + 1):
                    px[x0 + dx, y] = copper(dx / R)
    # Darker collars where the pieces were soldered.
    for x, cy in JOINTS:
        for dx in (-2, -1, 0, 1):
            for dy in range(-R, R + 1):
                r, g, b, a = px[x + dx, cy + dy]
                px[x + dx, cy + dy] = (r * 3 // 4, g * 3 // 4, b * 3 // 4, a)
    draw = ImageDraw.Draw(img)
    cistern(draw)
    tap(draw)
    return img


def cistern(draw):
    """The iron cistern the water comes from: riveted, with a gauge glass showing the water, and
    a red stop valve on the pipe where it leaves."""
    left, top, right, bottom = CISTERN
    draw.rounded_rectangle([left, top, right - 1, bottom - 1], radius=8, fill=(76, 92, 88, 255),
                           outline=(40, 50, 48, 255), width=3)
    draw.rectangle([left + 4, top + 14, right - 5, top + 18], fill=(58, 72, 68, 255))
    draw.rectangle([left + 4, bottom - 19, right - 5, bottom - 15], fill=(58, 72, 68, 255))
    for x in range(left + 10, right - 6, 14):
        for y in (top + 7, bottom - 8):
            draw.ellipse([x - 2, y - 2, x + 2, y + 2], fill=(130, 146, 140, 255))
    glass = [left + 16, top + 28, left + 30, bottom - 28]
    draw.rectangle(glass, fill=(200, 220, 226, 255), outline=(40, 50, 48, 255), width=2)
    draw.rectangle([glass[0] + 2, glass[1] + 30, glass[2] - 2, glass[3] - 2], fill=(70, 130, 210, 255))
    # The stop valve's hand wheel, seen from the front, on the pipe a little way out.
    cx, cy, r = PATH[0][0] + 48, PATH[0][1], 20
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(150, 28, 24, 255), width=6)
    draw.line([(cx - r + 3, cy), (cx + r - 3, cy)], fill=(180, 36, 30, 255), width=4)
    draw.line([(cx, cy - r + 3), (cx, cy + r - 3)], fill=(180, 36, 30, 255), width=4)
    draw.ellipse([cx - 6, cy - 6, cx + 6, cy + 6], fill=(220, 190, 110, 255))


def tap(draw):
    """The brass tap the pipe ends in: its body, the handle on top and the spout turned down."""
    x, y = TAP
    brass, dark = (214, 172, 84, 255), (120, 88, 34, 255)
    draw.rounded_rectangle([x - 4, y - 18, x + 28, y + 18], radius=6, fill=brass, outline=dark, width=2)
    draw.rectangle([x + 10, y - 30, x + 14, y - 18], fill=dark)
    draw.rounded_rectangle([x, y - 36, x + 24, y - 28], radius=3, fill=(180, 36, 30, 255), outline=dark, width=1)
    draw.rectangle([x + 6, y + 18, x + 20, y + 46], fill=brass, outline=dark, width=2)
    draw.rectangle([x + 3, y + 46, x + 23, y + 52], fill=brass, outline=dark, width=2)


def cutting_mask():
    img = Image.new("RGBA", (W, H), (255, 255, 255, 255))
    draw = ImageDraw.Draw(img)
    for (left, top, right, bottom), colour in LOOSE:
        draw.rectangle([left, top, right - 1, bottom - 1], fill=colour + (255,))
    left, top, right, bottom = END
    draw.rectangle([left, top, right - 1, bottom - 1], fill=(0, 0, 0, 255))
    return img


def marking_mask():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for (x, cy), colour in zip(JOINTS, JOINT_COLOURS):
        for column in (x - 1, x):
            draw.line([(column, cy - R), (column, cy + R)], fill=colour + (255,))
    return img


def spark():
    """Four frames of 32 x 32 side by side: a star of sparks that flares and fades."""
    img = Image.new("RGBA", (128, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for frame, size in enumerate((6, 12, 15, 9)):
        cx, cy = frame * 32 + 16, 16
        for dx, dy in ((1, 0), (0, 1), (1, 1), (1, -1)):
            draw.line([(cx - dx * size, cy - dy * size), (cx + dx * size, cy + dy * size)],
                      fill=(255, 230, 140, 255), width=2)
        draw.ellipse([cx - 4, cy - 4, cx + 4, cy + 4], fill=(255, 255, 230, 255))
    return img


def drop():
    img = Image.new("RGBA", (12, 16), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse([1, 5, 11, 15], fill=(90, 150, 230, 230))
    draw.polygon([(6, 0), (2, 8), (10, 8)], fill=(90, 150, 230, 230))
    draw.point([(4, 9), (4, 10)], fill=(220, 240, 255, 255))
    return img


def test_button(on, active):
    """The test check button, 64 x 64: a brass valve wheel on a dark plate; switched on, water
    runs from the spout below it; under the cursor the plate is lighter."""
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    plate = (86, 72, 60, 255) if active else (60, 50, 42, 255)
    draw.rounded_rectangle([1, 1, 62, 62], radius=10, fill=plate, outline=(150, 120, 80, 255), width=2)
    brass = (230, 190, 90, 255) if on else (190, 150, 70, 255)
    draw.ellipse([14, 8, 50, 44], outline=brass, width=4)
    draw.line([(32, 10), (32, 42)], fill=brass, width=3)
    draw.line([(16, 26), (48, 26)], fill=brass, width=3)
    draw.ellipse([27, 21, 37, 31], fill=brass)
    draw.rectangle([28, 44, 36, 52], fill=(150, 110, 60, 255))
    if on:
        draw.ellipse([28, 53, 36, 61], fill=(90, 150, 230, 255))
    return img


def background():
    """The cellar's wall as the cellar's own scene draws it: courses of stone bricks."""
    img = Image.new("RGBA", (SCREEN_W, SCREEN_H), (92, 84, 76, 255))
    bricks = ImageDraw.Draw(img)
    for row, y in enumerate(range(0, 390, 44)):
        shift = 0 if row % 2 else 40
        for x in range(-80 + shift, SCREEN_W, 80):
            bricks.rectangle((x + 2, y + 2, x + 78, y + 42), fill=(118 - row, 108 - row, 96 - row, 255))
    # Darkened so that the copper stands out, and a floor where the loose pieces lie.
    img = Image.blend(img, Image.new("RGBA", img.size, (20, 16, 14, 255)), 0.45)
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 390, SCREEN_W, SCREEN_H], fill=(52, 46, 40, 255))
    draw.line([(0, 390), (SCREEN_W, 390)], fill=(90, 80, 70, 255), width=3)
    # Where the loose pieces belong (the pipe picture lies at the screen's top-left corner): the
    # pipe's shadow on the wall, ringed by a chalk line, so that the player sees the missing run.
    shape = Image.new("L", (SCREEN_W, SCREEN_H), 0)
    pipe_alpha = pipe().getchannel("A")
    gap = Image.new("L", (W, H), 0)
    gap_draw = ImageDraw.Draw(gap)
    for (left, top, right, bottom), _ in LOOSE:
        gap_draw.rectangle([left, top, right - 1, bottom - 1], fill=255)
    shape.paste(Image.composite(pipe_alpha, gap, gap), (0, 0))
    ring = Image.eval(shape.filter(ImageFilter.MaxFilter(5)), lambda v: v)
    ring = Image.composite(Image.new("L", shape.size, 0), ring, shape)
    # Light enough that a loose piece's shadow shows on it.
    img = Image.composite(Image.new("RGBA", img.size, (24, 20, 18, 255)), img, shape.point(lambda v: v * 110 // 255))
    img = Image.composite(Image.new("RGBA", img.size, (236, 226, 200, 255)), img, ring)
    # The bucket on the floor under the tap.
    draw = ImageDraw.Draw(img)
    left, top, right, bottom = BUCKET
    draw.polygon([(left, top), (right, top), (right - 6, bottom), (left + 6, bottom)], fill=(132, 92, 52, 255),
                 outline=(70, 46, 26, 255))
    for y in (top + 12, bottom - 12):
        draw.line([(left + 2, y), (right - 2, y)], fill=(90, 90, 96, 255), width=3)
    draw.ellipse([left, top - 6, right, top + 6], fill=(60, 40, 24, 255), outline=(70, 46, 26, 255))
    draw.arc([left + 4, top - 34, right - 4, top + 10], 200, 340, fill=(90, 90, 96, 255), width=2)
    return img.convert("RGB")


def make_sounds():
    sounds = {
        # Picked up: a light metal tick.
        "element_catch": ["synth", "0.08", "pluck", "900", "fade", "0", "0.08", "0.06", "vol", "0.6"],
        # Sliding in: a short rising whistle.
        "element_start_attaching": ["synth", "0.2", "sine", "300-700", "fade", "0.02", "0.2", "0.1", "vol", "0.4"],
        # In place: a dull clunk.
        "element_attached": ["synth", "0.12", "pluck", "180", "pluck", "360", "fade", "0", "0.12", "0.1",
                             "vol", "0.7"],
        # The torch: a hiss.
        "element_start_welding": ["synth", "0.5", "whitenoise", "highpass", "2000", "fade", "0.05", "0.5", "0.2",
                                  "vol", "0.3"],
        # Pulled loose: a falling scrape.
        "element_start_detaching": ["synth", "0.18", "sawtooth", "600-250", "fade", "0", "0.18", "0.12",
                                    "vol", "0.25"],
        # Loose again: a low thud.
        "element_detached": ["synth", "0.15", "sine", "120", "fade", "0", "0.15", "0.12", "vol", "0.7"],
        # The test finds an open end: water hissing out.
        "leak": ["synth", "0.7", "brownnoise", "lowpass", "1200", "fade", "0.05", "0.7", "0.35", "vol", "0.5"],
    }
    folder = os.path.join(DATA, "sound", "game", "PipeMove")
    os.makedirs(folder, exist_ok=True)
    for name, effect in sounds.items():
        path = os.path.join(folder, name + ".ogg")
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-C", "3", path] + effect, check=True)


def key():
    return "\n".join([
        '  <cellar_pipe_move screen_skin_name="PipeMoveScreen" graphics_dir="%s" visible_pixel_alpha="10"' % GRAPHICS,
        '                    attach_radius="24" attaching_time="0.8" attaching_animation_play_time="0.3"',
        '                    attaching_animation_image_path="%s/spark" pipe_relative_path="pipe"' % GRAPHICS,
        '                    cutting_mask_relative_path="cutting_mask" marking_mask_relative_path="marking_mask"',
        '                    element_shadow_alpha="110" leak_spots_per_sec="24" leak_spot_play_time="0.9"',
        '                    leak_spot_speed_interval="60;140" leak_image_path="%s/drop">' % GRAPHICS,
        '    <element down_shadow_shift="3;4" up_shadow_shift="10;14" detach_radius="20" up_scale="1.08"',
        '             color_change_time="0.6" not_attached_color="120;130;150" connected_with_begin_color="255;235;200"',
        '             connected_with_end_color="235;235;255" connected_with_begin_and_end_color="255;255;255">',
        '      <shift_mover_params accel_abs="12" speed_max_abs="5" back_accel_abs="12"/>',
        "    </element>",
        '    <elements_creation_zone_0 position="40;420" dimensions="880;300"/>',
        "  </cellar_pipe_move>\n"])


def main():
    os.makedirs(OUT, exist_ok=True)
    pipe().save(os.path.join(OUT, "pipe.png"), optimize=True)
    cutting_mask().save(os.path.join(OUT, "cutting_mask.png"), optimize=True)
    marking_mask().save(os.path.join(OUT, "marking_mask.png"), optimize=True)
    spark().save(os.path.join(OUT, "spark.png"), optimize=True)
    mini_game_data.write_anim_dat(os.path.join(OUT, "spark_anim.dat"),
                                  [(f * 32, 0, (f + 1) * 32, 32) for f in range(4)], 32, 32)
    drop().save(os.path.join(OUT, "drop.png"), optimize=True)
    background().save(os.path.join(OUT, "background.png"), optimize=True)
    for on in (False, True):
        for active in (False, True):
            name = "test_%s%s.png" % ("on" if on else "off", "_active" if active else "")
            test_button(on, active).save(os.path.join(OUT, name), optimize=True)
    with open(os.path.join(OUT, "SOURCES.txt"), "w") as out:
        out.write("background.png, pipe.png, cutting_mask.png, marking_mask.png, spark.png (spark_anim.dat), drop.png, "
                  "test_*.png: drawn by scripts/make_mini_game_pipe_move.py.\n")
    make_sounds()
    mini_game_data.write_keys(DATA, [("cellar_pipe_move", key())])


if __name__ == "__main__":
    main()
