#!/usr/bin/python3
"""Makes the demo data of the twins' pick lock:

- data/gui/MiniGames/pick_lock/background: a panelled door with a brass lock plate drawn in the
  perspective of the tilted plate that the game casts the key's shadow on (the same plane, eye and
  projection as the game's settings below), and the keyhole; transparent round the door, so that
  the screen's baize shows.
- background_1: the keyhole's collar, drawn over the key where it enters the lock.
- key: the key of openclipart-png's "tools/key_jordan_wiens_01.png" (public domain), turned to
  point down with its bow at the top and coloured brass.
- door_handle: sixteen frames of 160 x 200 one under another, the lever turning down a notch
  further with each frame, and "door_handle_anim.dat" saying where each frame lies: three frames
  of the warning's swing below the rest frame, two frames per successful turn or push. The notches
  and the handle's slow motions in the settings are what the player sees of the lock: a pin set
  drops the lever, a key about to slip shakes it back.
- action_rotation_hint, action_pushing_hint: a curved and a straight arrow.
- data/en.xml: the hint texts under "menu/twins_pick_lock", in windows-1251.
- data/logic/levels/mini_games.xml: the key "twins_pick_lock".

The same run gives the same bytes. Sounds: scripts/make_sounds.sh.

    apt-get install python3-pil openclipart-png
    /usr/bin/python3 scripts/make_mini_game_pick_lock.py
"""
import math
import os

import mini_game_data
from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
DIR = "data/gui/MiniGames/pick_lock"
KEY_SOURCE = "/usr/share/openclipart/png/tools/key_jordan_wiens_01.png"
W, H = 1024, 768

KEYHOLE = (512, 470)
KEY_LENGTH = 220
DOOR = (232, 40, 792, 740)
# The plate's tilt, the light and the eye, as the settings give them to the game.
NORMAL = (0.12, -0.22, 1.0)
LIGHT = (0.7, 0.8, 1.0)
EYE_DIST = 1400.0
# The frames' corner; the handle's rose lies at HANDLE_PIVOT in each frame.
HANDLE_POS = (610, 210)
HANDLE_W, HANDLE_H = 160, 200
HANDLE_PIVOT = (40, 80)
HANDLE_FRAMES = 16
HINT_POS = (60, 560)
TEXTS = {
    "twins_pick_lock": (
        '<twins_pick_lock><action_rotation>Hold the key and turn it round the keyhole until the pin '
        'catches.</action_rotation><action_pushing>Now push the key in, keeping it straight.</action_pushing>'
        '</twins_pick_lock>'),
}
KEYS = {
    "twins_pick_lock": (
        '  <twins_pick_lock screen_skin_name="MiniGameScreen" graphics_dir="%s" lang_xml_path="menu/twins_pick_lock"\n'
        '                   keyhole_pos="%d;%d" background_1_pos="%d;%d" key_angle_initial="4.712389"\n'
        '                   key_depth_initial="40" key_angle_interval="3.6;5.8" key_catch_dist="24">\n'
        '    <key>\n'
        '      <foul_angle_return_params accel_abs="30" speed_max_abs="6" back_accel_abs="30"/>\n'
        '      <foul_depth_return_params accel_abs="1600" speed_max_abs="400" back_accel_abs="1600"/>\n'
        '    </key>\n'
        '    <door_handle position="%d;%d" success_click_frames="2" warning_click_frames="3">\n'
        '      <warning_click_movement_0 accel_abs="40" speed_max_abs="8" back_accel_abs="40"/>\n'
        '      <warning_click_movement_1 accel_abs="40" speed_max_abs="8" back_accel_abs="40"/>\n'
        '      <success_click_movement accel_abs="40" speed_max_abs="8" back_accel_abs="40"/>\n'
        '      <foul_movement_params accel_abs="200" speed_max_abs="40" back_accel_abs="200"/>\n'
        '    </door_handle>\n'
        '    <action_hint>\n'
        '      <image position="%d;%d"/>\n'
        '      <text font_id="FONT_TEXT" color="250;240;210" position="%d;%d" dimensions="260;80"/>\n'
        '    </action_hint>\n'
        '    <pick_lock_plane>\n'
        '      <plane normal="%g;%g;%g"/>\n'
        '      <light_source axis="%g;%g;%g"/>\n'
        '      <eye dist_to_screen="%g"/>\n'
        '    </pick_lock_plane>\n'
        '    <PickIterations angle_valid_threshold="0.1" angle_warning_threshold="0.25" angle_foul_threshold="0.45"\n'
        '                    depth_valid_threshold="6" depth_warning_threshold="16" depth_foul_threshold="30"\n'
        '                    angle_xoy_0="4.1" depth_0="30" angle_xoy_1="5.2" depth_1="25" angle_xoy_2="4.6"\n'
        '                    depth_2="30"/>\n'
        '  </twins_pick_lock>\n') % ((DIR,) + KEYHOLE + (KEYHOLE[0] - 22, KEYHOLE[1] - 22) + HANDLE_POS + HINT_POS +
                                    (HINT_POS[0] - 40, HINT_POS[1] + 110) + NORMAL + LIGHT + (EYE_DIST,)),
}


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


# The game's projection (minigames/pick_lock/Projection.cpp), for the plate drawn in its perspective.
def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def mul(a, s):
    return tuple(x * s for x in a)


def unit(a):
    return mul(a, 1.0 / math.sqrt(dot(a, a)))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def plane_axes():
    n = unit(NORMAL)
    origin = (KEYHOLE[0], KEYHOLE[1], 0.0)
    p = sub(origin, (0, 1, 0))
    t = (dot(p, n) - dot(n, origin)) / n[2]
    v = unit(sub(sub(p, mul((0, 0, 1), t)), origin))
    return origin, cross(v, n), v


def to_screen(p):
    eye = (W * 0.5, H * 0.5, EYE_DIST)
    d = sub(p, eye)
    t = eye[2] / d[2]
    q = sub(eye, mul(d, t))
    return (q[0], q[1])


def plate_point(u, v):
    origin, au, av = plane_axes()
    return to_screen(add(origin, add(mul(au, u), mul(av, v))))


def door_background():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = DOOR
    for x in range(x0, x1):
        grain = int(10 * math.sin(x * 0.09) + 6 * math.sin(x * 0.31))
        d.line([(x, y0), (x, y1)], fill=(112 + grain, 72 + grain // 2, 40, 255))
    for (px0, py0, px1, py1) in [(282, 90, 742, 330), (282, 580, 742, 700)]:
        d.rectangle([px0, py0, px1, py1], outline=(70, 44, 22, 255), width=6)
        d.rectangle([px0 + 8, py0 + 8, px1 - 8, py1 - 8], outline=(140, 94, 54, 255), width=2)
    d.rectangle([x0, y0, x1 - 1, y1 - 1], outline=(60, 38, 20, 255), width=8)
    # The lock plate in the tilted plane, seen from the eye.
    corners = [plate_point(u, v) for (u, v) in [(-110, -130), (-110, 130), (110, 130), (110, -130)]]
    d.polygon(corners, fill=(184, 146, 70, 255), outline=(110, 80, 30, 255))
    inner = [plate_point(u, v) for (u, v) in [(-98, -118), (-98, 118), (98, 118), (98, -118)]]
    d.polygon(inner, outline=(214, 180, 100, 255))
    for (u, v) in [(-85, -105), (-85, 105), (85, 105), (85, -105)]:
        x, y = plate_point(u, v)
        d.ellipse([x - 6, y - 6, x + 6, y + 6], fill=(120, 90, 40, 255))
    kx, ky = KEYHOLE
    d.ellipse([kx - 16, ky - 16, kx + 16, ky + 16], fill=(28, 20, 12, 255))
    return img


def collar():
    img = Image.new("RGBA", (44, 44), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 43, 43], fill=(150, 112, 48, 255))
    d.ellipse([4, 4, 39, 39], fill=(206, 168, 86, 255))
    d.ellipse([12, 12, 31, 31], fill=(0, 0, 0, 0))
    return img


def key():
    src = Image.open(KEY_SOURCE).convert("L").rotate(90, expand=True)
    ink = src.point(lambda v: 255 - v)
    ink = ink.crop(ink.getbbox())
    w = round(ink.width * KEY_LENGTH / ink.height)
    ink = ink.resize((w, KEY_LENGTH), Image.LANCZOS)
    img = Image.new("RGBA", ink.size, (0, 0, 0, 0))
    for x in range(w):
        t = x / max(1, w - 1)
        light = 1.0 - 0.45 * abs(t - 0.35)
        colour = (int(226 * light), int(184 * light), int(92 * light), 255)
        column = Image.new("RGBA", (1, KEY_LENGTH), colour)
        img.paste(column, (x, 0))
    img.putalpha(ink)
    return img


def handle_frames():
    strip = Image.new("RGBA", (HANDLE_W, HANDLE_H * HANDLE_FRAMES), (0, 0, 0, 0))
    for f in range(HANDLE_FRAMES):
        frame = Image.new("RGBA", (HANDLE_W, HANDLE_H), (0, 0, 0, 0))
        d = ImageDraw.Draw(frame)
        cx, cy = HANDLE_PIVOT
        d.ellipse([cx - 30, cy - 30, cx + 30, cy + 30], fill=(170, 132, 60, 255), outline=(110, 80, 30, 255), width=3)
        # The lever, from above level at rest frame 3 to well down at the last frame, a notch a
        # frame that the eye sees from the keyhole.
        angle = math.radians(-12 + (f - 3) * 6.5)
        ex, ey = cx + 110 * math.cos(angle), cy + 110 * math.sin(angle)
        d.line([(cx, cy), (ex, ey)], fill=(120, 88, 34, 255), width=20)
        d.line([(cx, cy), (ex, ey)], fill=(214, 178, 96, 255), width=12)
        d.ellipse([ex - 11, ey - 11, ex + 11, ey + 11], fill=(214, 178, 96, 255), outline=(120, 88, 34, 255), width=3)
        d.ellipse([cx - 14, cy - 14, cx + 14, cy + 14], fill=(226, 190, 104, 255))
        strip.paste(frame, (0, f * HANDLE_H))
    return strip


def arrow_hint(curved):
    img = Image.new("RGBA", (120, 120), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 119, 119], fill=(40, 30, 20, 170))
    colour = (250, 226, 150, 255)
    if curved:
        d.arc([24, 24, 96, 96], 200, 340, fill=colour, width=8)
        d.polygon([(94, 34), (104, 60), (78, 54)], fill=colour)
        d.arc([24, 24, 96, 96], 20, 160, fill=colour, width=8)
        d.polygon([(26, 86), (16, 60), (42, 66)], fill=colour)
    else:
        d.line([(60, 20), (60, 80)], fill=colour, width=8)
        d.polygon([(44, 74), (76, 74), (60, 98)], fill=colour)
        d.ellipse([52, 100, 68, 116], fill=(20, 14, 8, 255))
    return img


def write_texts():
    mini_game_data.write_texts(DATA, TEXTS)


def write_keys():
    mini_game_data.write_keys(DATA, KEYS.items())


def main():
    save(door_background(), DIR + "/background.png")
    save(collar(), DIR + "/background_1.png")
    save(key(), DIR + "/key.png")
    save(handle_frames(), DIR + "/door_handle.png")
    mini_game_data.write_anim_dat(os.path.join(ROOT, DIR, "door_handle_anim.dat"),
                                  [(0, f * HANDLE_H, HANDLE_W, (f + 1) * HANDLE_H)
                                   for f in range(HANDLE_FRAMES)], HANDLE_W, HANDLE_H)
    save(arrow_hint(True), DIR + "/action_rotation_hint.png")
    save(arrow_hint(False), DIR + "/action_pushing_hint.png")
    with open(os.path.join(ROOT, DIR, "SOURCES.txt"), "w") as f:
        f.write("key.png: openclipart-png, tools/key_jordan_wiens_01.png (public domain), turned, scaled and "
                "coloured brass.\nThe other pictures are drawn by scripts/make_mini_game_pick_lock.py.\n")
    write_texts()
    write_keys()


if __name__ == "__main__":
    main()
