#!/usr/bin/python3
"""Makes the demo data of the loft's walk:

- data/gui/MiniGames/walk/obstacles.dat: the room's walls (WALLS below), written by the room tool,
  which saves them through the game's own collision world.
- data/gui/MiniGames/walk/enemies.dat: the two guards' patrols (PATROLS below), written by the same
  tool through the game's patrol classes.
- data/gui/MiniGames/walk/background.png: the loft seen from above, 1024 x 768: a plank floor and
  the walls drawn by us, the furniture composed from Debian's openclipart-png (SOURCES.txt lists
  the pictures).
- hero.png and enemy.png (40 x 40, drawn), vision_sector.png (a guard's field of view, 280 wide
  and 260 high: width at most twice the height, drawn) and finish.png (the goal's mark, eight
  square frames of 72 x 72 one under another, drawn).
- data/logic/levels/mini_games.xml: the key "loft_walk", written over what the document held for it.

The room tool is built with the game (build/<folder>/minigames/walk/walk_room_tool); give its path as the
first argument when it is elsewhere.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_mini_game_walk.py [walk_room_tool]
"""
import glob
import math
import os
import subprocess
import sys
import tempfile

import mini_game_data
from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
WALK_DIR = "data/gui/MiniGames/walk"

# The loft seen from above, 1024 x 768: its outer walls; a partition between the left room (where
# the hero starts) and the right one, with a doorway in its middle and a narrow gap at its top; a
# wall that closes the goal's corridor along the top of the right room off from the room below;
# a low chest that the guards see over, and a wardrobe that hides what is behind it. The short
# way runs through the doorway and up into the corridor, under the second guard's eyes; the way
# round them runs up the left room and through the top gap.
WALLS = [
    (60, 60, 964, 60), (964, 60, 964, 708), (964, 708, 60, 708), (60, 708, 60, 60),
    (480, 150, 480, 330), (480, 450, 480, 708),
    (180, 180, 300, 180, "see-through"), (300, 180, 300, 240, "see-through"),
    (300, 240, 180, 240, "see-through"), (180, 240, 180, 180, "see-through"),
    (700, 420, 820, 420), (820, 420, 820, 470), (820, 470, 700, 470), (700, 470, 700, 420),
    (620, 220, 964, 220),
]

# Each guard's patrol: its points with the turns made there (radians, seconds; a tiny turn over
# long seconds is a pause), and whether it loops. The first guard paces beside the lower partition
# and, at its northern end, looks through the doorway into the left room for a while; the second
# paces under the corridor's wall, looking toward the doorway as it walks west.
PATROLS = [
    (False, [((600, 650), [(1.5708, 0.6), (0.01, 1.2), (-1.5708, 0.6)]),
             ((600, 440), [(-1.5708, 0.6), (0.01, 1.5), (1.5708, 0.6)])]),
    (False, [((930, 300), []), ((740, 300), [])]),
]

CLIPART = "/usr/share/openclipart/png"
FURNITURE = [
    # (what, source under CLIPART, box it fills: left, top, right, bottom)
    ("the low chest", "buildings/furniture/wooden_table_benji_park_01.png", (176, 176, 304, 244)),
    ("the wardrobe", "containers/closed_box_juliane_krug_.png", (696, 412, 824, 478)),
    ("a barrel", "buildings/furniture/wooden_barrel_petri_lumm_01.png", (76, 76, 136, 136)),
    ("a cardboard box", "containers/cardboard_box_jarno_vasa_.png", (880, 630, 950, 700)),
]
PERSON = 40
VISION = (280, 260)
FINISH = 72
FINISH_FRAMES = 8

HERO_START = (140, 620)
HERO_START_ANGLE = -1.5708
HERO_FINISH = (880, 140)
HERO_FINISH_RADIUS = 30
HERO_SPEED = 250
ENEMY_SPEED = 50
TURN_TO_HERO_RADIUS = 110
TURN_TO_HERO_SPEED = 2.5


def save(image, name):
    path = os.path.join(ROOT, WALK_DIR, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def fitted(path, box):
    picture = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    picture = picture.crop(picture.getbbox())
    return picture.resize((box[2] - box[0], box[3] - box[1]), Image.LANCZOS)


def background():
    room = Image.new("RGBA", (1024, 768), (40, 34, 30, 255))
    draw = ImageDraw.Draw(room)
    # Planks across the floor, each a little lighter or darker, with their seams.
    for i, y in enumerate(range(60, 708, 24)):
        shade = 150 + (i * 37) % 23
        draw.rectangle((60, y, 964, y + 23), fill=(shade, shade - 45, shade - 85, 255))
        draw.line((60, y, 964, y), fill=(96, 64, 40, 255))
        offset = (i * 173) % 300
        for x in range(60 + offset, 964, 300):
            draw.line((x, y, x, y + 23), fill=(96, 64, 40, 255))
    for what, path, box in FURNITURE:
        piece = fitted(path, box)
        shadow = Image.new("RGBA", piece.size, (0, 0, 0, 0))
        shadow.putalpha(piece.getchannel("A").point(lambda a: a // 2))
        room.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(3)), (box[0] + 5, box[1] + 5))
        room.alpha_composite(piece, box[:2])
    for wall in WALLS:
        if len(wall) == 4:
            draw.line(wall, fill=(70, 52, 40, 255), width=14)
            draw.line(wall, fill=(112, 86, 66, 255), width=6)
    for wall in WALLS:
        if len(wall) == 4:
            for x, y in (wall[:2], wall[2:]):
                draw.ellipse((x - 7, y - 7, x + 7, y + 7), fill=(70, 52, 40, 255))
    save(room.convert("RGB"), "background.png")
    with open(os.path.join(ROOT, WALK_DIR, "SOURCES.txt"), "w") as f:
        f.write("The loft's background (background.png): the floor and walls drawn by\n"
                "scripts/make_mini_game_walk.py; the furniture from Debian's openclipart-png\n"
                "(public domain), under /usr/share/openclipart/png:\n")
        for what, path, box in FURNITURE:
            f.write("- %s: %s\n" % (what, path))
        f.write("hero.png, enemy.png, vision_sector.png and finish.png: drawn by the script.\n")


def person(body, trim):
    size = PERSON * 4
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    # Seen from above: shoulders, a head, a darker rim.
    draw.ellipse((12, 36, size - 12, size - 36), fill=trim)
    draw.ellipse((20, 44, size - 20, size - 44), fill=body)
    draw.ellipse((size / 2 - 34, size / 2 - 34, size / 2 + 34, size / 2 + 34), fill=(226, 190, 150, 255),
                 outline=trim, width=6)
    return picture.resize((PERSON, PERSON), Image.LANCZOS)


def vision_sector():
    w, h = VISION
    scale = 2
    picture = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    apex = (w * scale / 2, h * scale)
    half = math.degrees(math.asin((w / 2) / h))
    pixels = picture.load()
    for y in range(h * scale):
        for x in range(w * scale):
            dx, dy = x + 0.5 - apex[0], apex[1] - (y + 0.5)
            distance = math.hypot(dx, dy) / scale
            if distance > h or dy <= 0:
                continue
            if abs(math.degrees(math.atan2(dx, dy))) > half:
                continue
            alpha = int(150 * (1 - distance / h) ** 0.7)
            pixels[x, y] = (255, 236, 120, alpha)
    return picture.resize((w, h), Image.LANCZOS)


def finish():
    strip = Image.new("RGBA", (FINISH, FINISH * FINISH_FRAMES), (0, 0, 0, 0))
    for frame in range(FINISH_FRAMES):
        scale = 4
        picture = Image.new("RGBA", (FINISH * scale, FINISH * scale), (0, 0, 0, 0))
        draw = ImageDraw.Draw(picture)
        c = FINISH * scale / 2
        pulse = 0.5 + 0.5 * math.cos(2 * math.pi * frame / FINISH_FRAMES)
        r = (22 + 10 * pulse) * scale
        draw.ellipse((c - r, c - r, c + r, c + r), outline=(80, 220, 110, int(120 + 120 * pulse)), width=5 * scale)
        r2 = 10 * scale
        draw.ellipse((c - r2, c - r2, c + r2, c + r2), fill=(80, 220, 110, 200))
        strip.alpha_composite(picture.resize((FINISH, FINISH), Image.LANCZOS), (0, frame * FINISH))
    return strip


def make_pictures():
    background()
    save(person((60, 110, 200, 255), (24, 50, 110, 255)), "hero.png")
    save(person((170, 60, 50, 255), (90, 30, 24, 255)), "enemy.png")
    save(vision_sector(), "vision_sector.png")
    save(finish(), "finish.png")


def room_tool():
    if len(sys.argv) > 1:
        return sys.argv[1]
    found = sorted(glob.glob(os.path.join(ROOT, "build", "*", "minigames", "walk", "walk_room_tool")))
    if not found:
        sys.exit("build the room tool first (cmake --build <build> --target walk_room_tool)")
    return found[0]


def write_walls():
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        listing.write("# x0 y0 x1 y1 [see-through]\n")
        for wall in WALLS:
            listing.write(" ".join(str(v) for v in wall) + "\n")
    target = os.path.join(ROOT, WALK_DIR, "obstacles.dat")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        subprocess.run([room_tool(), "write", listing.name, target], check=True)
    finally:
        os.unlink(listing.name)


def write_patrols():
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        for closed, points in PATROLS:
            listing.write("path closed\n" if closed else "path\n")
            for (x, y), turns in points:
                listing.write("point %g %g%s\n" % (x, y, "".join(" turn %g %g" % t for t in turns)))
    target = os.path.join(ROOT, WALK_DIR, "enemies.dat")
    try:
        subprocess.run([room_tool(), "write-enemies", listing.name, target], check=True)
    finally:
        os.unlink(listing.name)


def walk_key():
    return "\n".join([
        '  <loft_walk screen_skin_name="MiniGameScreen" graphics_dir="%s">' % WALK_DIR,
        '    <hero_speed_params speed_max_abs="%g" acceleration_abs="0" back_acceleration_abs="0" '
        'rotation_speed_abs="6"/>' % HERO_SPEED,
        '    <enemy_speed_params speed_max_abs="%g" acceleration_abs="0" back_acceleration_abs="0" '
        'rotation_speed_abs="3"/>' % ENEMY_SPEED,
        '    <enemy turn_to_hero_radius="%g" turn_to_hero_speed="%g"/>' % (TURN_TO_HERO_RADIUS, TURN_TO_HERO_SPEED),
        '    <hero_start position="%d;%d" angle="%g"/>' % (HERO_START + (HERO_START_ANGLE,)),
        '    <hero_finish position="%d;%d" radius="%d" animation_play_time="1.2"/>'
        % (HERO_FINISH + (HERO_FINISH_RADIUS,)),
        # Seen, the hero goes back to the start, and the words say so above the room.
        '    <hero_seen back_to_start="1" show_time="2" lang_xml_path="menu/loft_walk/seen">',
        '      <text font_id="FONT_TEXT" color="255;170;150" position="212;14" dimensions="600;40"/>',
        "    </hero_seen>",
        "  </loft_walk>"])


def write_key():
    mini_game_data.write_keys(DATA, [("loft_walk", walk_key() + "\n")])


def main():
    make_pictures()
    write_walls()
    write_patrols()
    write_key()


if __name__ == "__main__":
    main()
