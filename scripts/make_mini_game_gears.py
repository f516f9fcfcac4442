#!/usr/bin/python3
"""Makes the demo data of the attic's gears game:

- data/gui/MiniGames/gears/: gears of 10, 20 and 30 teeth drawn from the key's tooth shape (each
  tooth a trapezium on the base circle; alpha 255 inside, 0 outside, so the game's hit test of
  alpha above 249 finds the metal), their soft shadows ("_shadow"), the axle ("axis") and the axle
  that holds or awaits a gear ("axis_busy"), and the board: a clock face from Debian's
  openclipart-png (SOURCES.txt lists it) on a dark wooden panel.
- data/sound/game/gears/: the catches, releases and meshing ticks, and the turning loop, by sox.
- data/logic/levels/mini_games.xml: the key "attic_gears": five axles in a zigzag, the start gear
  turning on the first, the finish on the last, and a chain of three to lay between them from a
  tray of four: a 10, a 30 and a 10, each axle's distance fitting one size only, so that the
  spare 20 fits nowhere.

    apt-get install openclipart-png python3-pil sox libsox-fmt-base
    /usr/bin/python3 scripts/make_mini_game_gears.py
"""
import math
import os
import subprocess

from PIL import Image, ImageDraw, ImageFilter

from mini_game_data import write_keys

CLIPART = "/usr/share/openclipart/png"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
GEARS_DIR = "data/gui/MiniGames/gears"
CLOCK = "signs_and_symbols/clocks/clock02.png"

# The key's tooth shape: height, length on the base circle, top length, gap.
TOOTH_H, TOOTH_L0, TOOTH_L1, TOOTH_D = 8.0, 9.0, 5.0, 7.0
KINDS = [("gear10", 10), ("gear20", 20), ("gear30", 30)]
TWO_PI = 6.2831855


def base_radius(n):
    return n * (TOOTH_L0 + TOOTH_D) / TWO_PI


def gear_outline(n, centre):
    """The gear's edge: for each tooth its base corners and its top, then the gap on the base."""
    r = base_radius(n)
    a, b = TOOTH_L0 / r, TOOTH_D / r
    top = TOOTH_L1 / (r + TOOTH_H)
    points = []
    for i in range(n):
        s = i * (a + b)
        mid = s + a / 2
        for angle, radius in ((s, r), (mid - top / 2, r + TOOTH_H), (mid + top / 2, r + TOOTH_H), (s + a, r)):
            points.append((centre + math.cos(angle) * radius, centre + math.sin(angle) * radius))
        for k in range(1, 4):
            angle = s + a + b * k / 4
            points.append((centre + math.cos(angle) * r, centre + math.sin(angle) * r))
    return points


def make_gear(name, n):
    outer = base_radius(n) + TOOTH_H
    side = 2 * int(outer) + 2
    c = side * 0.5
    gear = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(gear)
    draw.polygon(gear_outline(n, c), fill=(176, 132, 62, 255), outline=(96, 66, 26, 255))
    r = base_radius(n)
    # A rim, spokes' windows and the hub, so that a turn shows.
    draw.ellipse((c - r * 0.78, c - r * 0.78, c + r * 0.78, c + r * 0.78), fill=(150, 108, 46, 255))
    if n >= 20:
        for k in range(5):
            angle = k * TWO_PI / 5
            x, y = c + math.cos(angle) * r * 0.45, c + math.sin(angle) * r * 0.45
            w = r * 0.16
            draw.ellipse((x - w, y - w, x + w, y + w), fill=(70, 46, 18, 255))
    hub = max(4.0, r * 0.16)
    draw.ellipse((c - hub, c - hub, c + hub, c + hub), fill=(210, 190, 140, 255), outline=(80, 56, 20, 255))
    folder = os.path.join(ROOT, GEARS_DIR)
    gear.save(os.path.join(folder, name + ".png"))
    # The shadow: the gear's shape, black, blurred, its alpha lowered.
    mask = gear.split()[3].filter(ImageFilter.GaussianBlur(2)).point(lambda v: v * 110 // 255)
    shadow = Image.new("RGBA", gear.size, (0, 0, 0, 0))
    shadow.putalpha(mask)
    shadow.save(os.path.join(folder, name + "_shadow.png"))


def make_axes():
    folder = os.path.join(ROOT, GEARS_DIR)
    for name, colour in (("axis", (90, 90, 96, 255)), ("axis_busy", (210, 170, 60, 255))):
        image = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.ellipse((1, 1, 14, 14), fill=colour, outline=(30, 30, 30, 255))
        draw.ellipse((5, 5, 10, 10), fill=(20, 20, 20, 255))
        image.save(os.path.join(folder, name + ".png"))


def make_board():
    """The border, drawn over the resting gears: a wooden frame, the tray's well and the clock face
    in the corner, all clear of the axles and the tray, transparent between them."""
    board = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    draw = ImageDraw.Draw(board)
    wood, edge = (72, 48, 28, 255), (140, 100, 56, 255)
    for box in ((0, 0, 1024, 24), (0, 744, 1024, 768), (0, 0, 24, 768), (1000, 0, 1024, 768)):
        draw.rectangle(box, fill=wood)
    draw.rectangle((24, 24, 999, 743), outline=edge, width=2)
    draw.rounded_rectangle((786, 78, 982, 722), 14, outline=edge, width=3)
    clock = Image.open(os.path.join(CLIPART, CLOCK)).convert("RGBA")
    clock.thumbnail((190, 190))
    board.alpha_composite(clock, (40, 768 - 40 - clock.height))
    board.save(os.path.join(ROOT, GEARS_DIR, "board.png"))
    with open(os.path.join(ROOT, GEARS_DIR, "SOURCES.txt"), "w") as out:
        out.write("Drawn by scripts/make_mini_game_gears.py; the border's clock face from Debian's openclipart-png\n"
                  "(Open Clip Art Library, public domain): %s\n" % CLOCK)


def make_sounds():
    sounds = {
        "element_catch_attached": ["synth", "0.06", "pluck", "900", "fade", "0", "0.06", "0.04", "vol", "0.6"],
        "element_catch_free": ["synth", "0.05", "pluck", "1200", "fade", "0", "0.05", "0.03", "vol", "0.5"],
        "element_release_attaching": ["synth", "0.12", "pluck", "520", "pluck", "1560", "fade", "0", "0.12", "0.08",
                                      "vol", "0.7"],
        "element_release_free": ["synth", "0.08", "pluck", "380", "fade", "0", "0.08", "0.06", "vol", "0.5"],
        "gears_connected": ["synth", "0.1", "pluck", "1400", "pluck", "2100", "fade", "0", "0.1", "0.07", "vol", "0.7"],
        # The turning loop: a tick every quarter second over a low hum, one second, loops cleanly.
        "gears_rotation": ["synth", "1.0", "sine", "110", "synth", "1.0", "square", "4", "remix", "-",
                           "vol", "0.15"],
    }
    folder = os.path.join(ROOT, "data", "sound", "game", "gears")
    os.makedirs(folder, exist_ok=True)
    for name, effect in sounds.items():
        path = os.path.join(folder, name + ".ogg")
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-C", "3", path] + effect, check=True)


# The chain from the start (a 20) to the finish (a 20) by its teeth, each leg's direction in
# degrees: two gears mesh from R1 + R2 + h to R1 + R2 + 2h apart (R the base radius), and each leg
# is laid in the middle of that band, so that only one size of gear meshes on each axle. Axles not
# next to each other lie farther apart than any two gears can mesh.
CHAIN = [20, 10, 30, 10, 20]
LEGS = [-30, 25, -25, 30]
TRAY = {"gear10": 2, "gear20": 1, "gear30": 1}



def chain_points():
    points = [(230.0, 380.0)]
    for i, angle in enumerate(LEGS):
        distance = base_radius(CHAIN[i]) + base_radius(CHAIN[i + 1]) + 1.5 * TOOTH_H
        x, y = points[-1]
        points.append((x + distance * math.cos(math.radians(angle)), y + distance * math.sin(math.radians(angle))))
    return points


def gears_key():
    lines = ['  <attic_gears screen_skin_name="MiniGameScreen" gears_images_dir="%s"' % GEARS_DIR,
             '               game_field_border="%s/board">' % GEARS_DIR,
             '    <gears alpha_min="90">',
             '      <tooth h="%g" l0="%g" l1="%g" d="%g"/>' % (TOOTH_H, TOOTH_L0, TOOTH_L1, TOOTH_D)]
    for i, (name, n) in enumerate(KINDS):
        lines.append('      <gear%d image="%s" n="%d" num="%d"/>' % (i, name, n, TRAY[name]))
    lines += ['    </gears>',
              '    <points %s/>' % " ".join('point%d="%.1f; %.1f"' % (i, x, y) for i, (x, y) in enumerate(chain_points())),
              '    <ends>',
              '      <start point="0" gear="1" speed="1.2"/>',
              '      <finish point="%d" gear="1"/>' % (len(CHAIN) - 1),
              '    </ends>',
              '    <game_field min="795; 88" max="975; 712"/>',
              '    <gear_attach distance="40" initial_speed="0.5" speed_max="4" acceleration="10"'
              ' back_acceleration="20"/>',
              '    <gear_shadow_shift free="10; 12" attached="3; 4"/>',
              '  </attic_gears>\n']
    return "\n".join(lines)


def main():
    os.makedirs(os.path.join(ROOT, GEARS_DIR), exist_ok=True)
    for name, n in KINDS:
        make_gear(name, n)
    make_axes()
    make_board()
    make_sounds()
    write_keys(DATA, [("attic_gears", gears_key())])


if __name__ == "__main__":
    main()
