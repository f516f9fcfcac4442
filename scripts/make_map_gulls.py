#!/usr/bin/python3
"""Makes the gulls that fly over the harbour of the campaign map's chapter 0: the gull of
Debian's openclipart-png (public domain, animals/birds/seagull_nicu_buculei_01.png) as a texture
and, given the a3d tool, the animation data/gui/backgrounds/gulls/animation.a3d written from its
description. Three gulls wheel round the sky above the harbour, beating their wings; each path
ends where it began, so the animation repeats without a seam.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_map_gulls.py [build/test/src/varok/gleam/a3d/a3d_tool]
"""
import math
import os
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "..", "data", "gui", "backgrounds", "gulls")
GULL = "/usr/share/openclipart/png/animals/birds/seagull_nicu_buculei_01.png"
ROUND = 16.0  # seconds for one round of every gull

# (centre x, centre y in screen pixels, radius x, radius y, width in pixels, phase of the round,
# seconds of one wing beat, round clockwise on the screen)
GULLS = [
    (250, 140, 150, 35, 72, 0.1, 0.9, True),
    (600, 120, 120, 30, 52, 0.05, 0.7, False),
    (430, 200, 200, 25, 62, 0.3, 1.1, True),
]


def texture():
    gull = Image.open(GULL).convert("RGBA")
    box = gull.getbbox()
    if box:
        gull = gull.crop(box)
    gull.thumbnail((96, 96), Image.LANCZOS)
    return gull


def gull_lines(cx, cy, rx, ry, width, phase, beat, clockwise, aspect):
    half_x = width / 2
    half_y = width * aspect / 2
    lines = ["object", "texture gull.png", "loop repeat",
             "vertex %g %g 0 0 0 ffffffff" % (-half_x, half_y), "vertex %g %g 0 1 0 ffffffff" % (half_x, half_y),
             "vertex %g %g 0 1 1 ffffffff" % (half_x, -half_y), "vertex %g %g 0 0 1 ffffffff" % (-half_x, -half_y),
             "triangle 0 1 2", "triangle 0 2 3"]
    turn = 1 if clockwise else -1

    def angle(t):
        return 2 * math.pi * (phase + t / ROUND) * turn

    steps = 16
    for i in range(steps + 1):
        t = ROUND * i / steps
        # Screen pixels, y pointing up: the picture's top edge is y 0.
        lines.append("position %g %.1f %.1f 0" % (t, cx + rx * math.cos(angle(t)), -(cy + ry * math.sin(angle(t)))))
    # The picture's gull faces right; it is mirrored while it flies left, and it flattens its
    # wings half a beat in every beat.
    half_beats = 2 * max(1, round(ROUND / beat))
    for i in range(half_beats + 1):
        t = ROUND * i / half_beats
        facing = 1 if -math.sin(angle(t)) * turn >= 0 else -1
        lines.append("scale %g %d %g 1" % (t, facing, 1 if i % 2 == 0 else 0.55))
    return lines


def main():
    os.makedirs(FOLDER, exist_ok=True)
    gull = texture()
    gull.save(os.path.join(FOLDER, "gull.png"), optimize=True)
    lines = ["# Three gulls round the harbour's sky, one round in %g seconds, repeated." % ROUND]
    for place in GULLS:
        lines += gull_lines(*place, gull.height / gull.width)
    description = os.path.join(FOLDER, "animation.a3d.txt")
    with open(description, "w") as out:
        out.write("\n".join(lines) + "\n")
    if len(sys.argv) > 1:
        subprocess.run([sys.argv[1], "write", description, os.path.join(FOLDER, "animation.a3d")], check=True)


if __name__ == "__main__":
    main()
