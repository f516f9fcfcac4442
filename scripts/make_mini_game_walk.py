#!/usr/bin/python3
"""Makes the demo data of the loft's walk:

- data/gui/MiniGames/walk/obstacles.dat: the room's walls (WALLS below), written by the walls tool,
  which saves them through the game's own collision world.
- data/logic/levels/mini_games.xml: the key "loft_walk", written over what the document held for it.

The walls tool is built with the game (build/<folder>/walk/walk_walls_tool); give its path as the
first argument when it is elsewhere.

    /usr/bin/python3 scripts/make_mini_game_walk.py [walk_walls_tool]
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
WALK_DIR = "data/gui/MiniGames/walk"

# The loft seen from above, 1024 x 768: its outer walls, a partition with a doorway between the
# left room (where the hero starts) and the right one (where the goal is), a low chest that the
# guards see over, and a wardrobe that hides what is behind it.
WALLS = [
    (60, 60, 964, 60), (964, 60, 964, 708), (964, 708, 60, 708), (60, 708, 60, 60),
    (480, 60, 480, 330), (480, 450, 480, 708),
    (180, 180, 300, 180, "see-through"), (300, 180, 300, 240, "see-through"),
    (300, 240, 180, 240, "see-through"), (180, 240, 180, 180, "see-through"),
    (700, 420, 820, 420), (820, 420, 820, 470), (820, 470, 700, 470), (700, 470, 700, 420),
]

HERO_START = (140, 620)
HERO_START_ANGLE = -1.5708
HERO_FINISH = (880, 140)
HERO_FINISH_RADIUS = 30
HERO_SPEED = 160
ENEMY_SPEED = 70
TURN_TO_HERO_RADIUS = 150
TURN_TO_HERO_SPEED = 2.5


def walls_tool():
    if len(sys.argv) > 1:
        return sys.argv[1]
    found = sorted(glob.glob(os.path.join(ROOT, "build", "*", "walk", "walk_walls_tool")))
    if not found:
        sys.exit("build the walls tool first (cmake --build <build> --target walk_walls_tool)")
    return found[0]


def write_walls():
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        listing.write("# x0 y0 x1 y1 [see-through]\n")
        for wall in WALLS:
            listing.write(" ".join(str(v) for v in wall) + "\n")
    target = os.path.join(ROOT, WALK_DIR, "obstacles.dat")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        subprocess.run([walls_tool(), "write", listing.name, target], check=True)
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
        "  </loft_walk>"])


def write_key():
    path = os.path.join(DATA, "logic", "levels", "mini_games.xml")
    with open(path, encoding="cp1251") as f:
        text = f.read()
    pattern = re.compile(r"  <loft_walk\b[^>]*?(/>|>.*?</loft_walk>)\n", re.S)
    body = walk_key()
    if pattern.search(text):
        text = pattern.sub(lambda m: body + "\n", text, count=1)
    else:
        text = text.replace("</mini_games>", body + "\n</mini_games>")
    with open(path, "w", encoding="cp1251") as f:
        f.write(text)


def main():
    write_walls()
    write_key()


if __name__ == "__main__":
    main()
