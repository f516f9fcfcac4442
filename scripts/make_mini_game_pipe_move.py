#!/usr/bin/python3
"""Makes the cellar's pipe move with Pillow into data/gui/MiniGames/pipe_move/: the 640 x 360 pipe
picture (a copper pipe with two bends on a clear ground), its cutting mask (the opaque white begin,
five loose pieces in colours of their own, the opaque black end) and its marking mask (a line one
pixel thick in a colour of its own on both sides of each joint), the welding spark and the drop of
a leak, the test check button's valve, and the background (the cellar's brick wall, with the run
the loose pieces fill shaded on it and ringed in chalk). The six sounds of a piece and the leak's are made by sox.
The cellar's key in mini_games.xml is written with scripts/mini_game_data.py. Drawn shapes and
fixed placements only; the same run gives the same bytes.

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
W, H = 640, 360
SCREEN_W, SCREEN_H = 1024, 768
R = 16  # half the pipe's width

# The pipe's centre line: runs joined at right angles.
PATH = [(0, 90), (220, 90), (220, 270), (420, 270), (420, 180), (640, 180)]
# The loose pieces' boxes (left, top, right, bottom, exclusive) and the end's; the rest of the
# picture is the begin's region, so that every region is one piece and the fixed begin carries
# the empty ground.
LOOSE = [
    ((100, 70, 170, 111), (200, 60, 60)),
    ((170, 70, 270, 291), (60, 170, 70)),
    ((270, 250, 340, 291), (70, 90, 220)),
    ((340, 160, 470, 291), (220, 190, 60)),
    ((470, 160, 550, 201), (170, 70, 190)),
]
END = (550, 160, 640, 201)
# Each joint: the column where the right-hand piece starts and the run's centre row.
JOINTS = [(100, 90), (170, 90), (270, 270), (340, 270), (470, 180), (550, 180)]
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
    return img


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
    for (left, top, right, bottom), _ in LOOSE + [(END, None)]:
        gap_draw.rectangle([left, top, right - 1, bottom - 1], fill=255)
    shape.paste(Image.composite(pipe_alpha, gap, gap), (0, 0))
    ring = Image.eval(shape.filter(ImageFilter.MaxFilter(5)), lambda v: v)
    ring = Image.composite(Image.new("L", shape.size, 0), ring, shape)
    img = Image.composite(Image.new("RGBA", img.size, (24, 20, 18, 255)), img, shape.point(lambda v: v * 150 // 255))
    img = Image.composite(Image.new("RGBA", img.size, (236, 226, 200, 255)), img, ring)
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
        '             color_change_time="0.6" not_attached_color="200;200;200" connected_with_begin_color="255;235;200"',
        '             connected_with_end_color="235;235;255" connected_with_begin_and_end_color="255;255;255">',
        '      <shift_mover_params accel_abs="12" speed_max_abs="5" back_accel_abs="12"/>',
        "    </element>",
        '    <elements_creation_zone_0 position="40;420" dimensions="880;300"/>',
        '    <elements_creation_zone_1 position="680;60" dimensions="240;280"/>',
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
