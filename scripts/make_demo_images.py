#!/usr/bin/python3
"""Draws the demo pictures under data/images/ and data/gui/ with Pillow: nothing here comes from
elsewhere.

    /usr/bin/python3 scripts/make_demo_images.py
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "images")


def badge(size=96):
    """A round badge with a soft edge and a star: a PNG with real alpha."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            edge = max(0.0, min(1.0, (size / 2 - 2 - d) / 2))
            if edge > 0:
                t = y / (size - 1)
                px[x, y] = (int(40 + 150 * t), int(90 + 60 * (1 - t)), int(200 - 80 * t), int(255 * edge))
    draw = ImageDraw.Draw(img)
    points = []
    for i in range(10):
        r = size * (0.32 if i % 2 == 0 else 0.14)
        a = -math.pi / 2 + i * math.pi / 5
        points.append((c + r * math.cos(a), c + r * math.sin(a)))
    draw.polygon(points, fill=(250, 215, 70, 255))
    return img


def dusk(width=160, height=120):
    """An evening sky over hills: a JPEG picture."""
    img = Image.new("RGB", (width, height))
    px = img.load()
    for y in range(height):
        t = y / (height - 1)
        for x in range(width):
            px[x, y] = (int(30 + 200 * t), int(40 + 90 * t), int(110 - 40 * t))
    draw = ImageDraw.Draw(img)
    draw.ellipse((width * 0.6, height * 0.35, width * 0.6 + 26, height * 0.35 + 26), fill=(255, 220, 150))
    for i, (h, colour) in enumerate(((0.72, (40, 70, 50)), (0.82, (25, 50, 35)))):
        base = [(x, height * h + 8 * math.sin(x / (17 + 9 * i) + i)) for x in range(0, width + 1, 4)]
        draw.polygon(base + [(width, height), (0, height)], fill=colour)
    return img


GUI = os.path.join(ROOT, "data", "gui")


def tooltip_frame(size=24, border=6):
    """A parchment card with a dark rim, cut by its borders into nine pieces when drawn."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=border, fill=(90, 60, 30, 255))
    draw.rounded_rectangle((2, 2, size - 3, size - 3), radius=border - 2, fill=(250, 236, 200, 240))
    return img


def brush(size=48):
    """The sponge that follows a brush stroke: a soft pale disc with a darker rim and a
    highlight."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2 - 1)
            if d > 1:
                continue
            light = max(0.0, 1 - math.hypot(x - c * 0.7, y - c * 0.7) / size)
            shade = 0.75 + 0.25 * light - 0.3 * d * d
            px[x, y] = (int(235 * shade), int(215 * shade), int(150 * shade), int(255 * min(1.0, (1 - d) * 6)))
    return img


def paint_brush(width=96, height=150):
    """The painter's brush that paints the break menu in: a round head of bristles wet with paint
    at the bottom left, a metal ferrule and a wooden handle leaning up to the right. The bristles'
    tip is at (24, 138): the skin's brush_shift puts it on the stroke."""
    scale = 4
    big = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)

    def at(x, y):
        return (x * scale, y * scale)

    # Along the handle's axis from the tip (24, 138) up to (84, 10).
    ax, ay = 84 - 24, 10 - 138
    length = math.hypot(ax, ay)
    ux, uy = ax / length, ay / length
    nx, ny = -uy, ux

    def on_axis(t, side):
        return at(24 + ux * t + nx * side, 138 + uy * t + ny * side)

    draw.polygon([on_axis(62, -5), on_axis(138, -4), on_axis(140, 0), on_axis(138, 4), on_axis(62, 5)],
                 fill=(120, 72, 38, 255))
    draw.line([on_axis(66, 2), on_axis(134, 2)], fill=(165, 110, 62, 255), width=2 * scale)
    draw.polygon([on_axis(40, -10), on_axis(64, -7), on_axis(64, 7), on_axis(40, 10)], fill=(170, 170, 178, 255))
    draw.line([on_axis(44, -9), on_axis(44, 9)], fill=(120, 120, 130, 255), width=scale)
    draw.polygon([on_axis(0, 0), on_axis(8, -10), on_axis(41, -11), on_axis(41, 11), on_axis(8, 10)],
                 fill=(78, 52, 40, 255))
    draw.polygon([on_axis(0, 0), on_axis(8, -10), on_axis(16, -10.5), on_axis(16, 10.5), on_axis(8, 10)],
                 fill=(176, 48, 36, 255))
    for side in (-7, -3, 1, 5):
        draw.line([on_axis(18, side), on_axis(38, side * 1.2)], fill=(58, 38, 30, 255), width=scale)
    return big.resize((width, height), Image.LANCZOS)


def star_strip(count=8, size=24):
    """The sparkle of the star effects: a four-pointed twinkle that swells and fades, one frame
    per row (the effects give the picture its number of rows)."""
    img = Image.new("RGBA", (size, size * count), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for f in range(count):
        phase = math.sin(math.pi * (f + 0.5) / count)
        reach = 0.45 + 0.55 * phase
        for y in range(size):
            for x in range(size):
                dx, dy = (x - c) / (size / 2), (y - c) / (size / 2)
                core = max(0.0, 1 - math.hypot(dx, dy) / (0.35 * reach))
                ray = max(0.0, 1 - min(abs(dx), abs(dy)) * 6 - math.hypot(dx, dy) / reach)
                v = min(1.0, core + ray)
                if v <= 0:
                    continue
                px[x, f * size + y] = (255, int(230 + 25 * core), int(150 + 105 * core), int(255 * v * (0.4 + 0.6 * phase)))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    badge().save(os.path.join(OUT, "badge.png"), optimize=True)
    dusk().save(os.path.join(OUT, "dusk.jpg"), quality=85)
    os.makedirs(os.path.join(GUI, "tooltip"), exist_ok=True)
    tooltip_frame().save(os.path.join(GUI, "tooltip", "frame.png"), optimize=True)
    os.makedirs(os.path.join(GUI, "effects", "take_obj_brush"), exist_ok=True)
    brush().save(os.path.join(GUI, "effects", "take_obj_brush", "brush.png"), optimize=True)
    os.makedirs(os.path.join(GUI, "effects", "stars"), exist_ok=True)
    star_strip().save(os.path.join(GUI, "effects", "stars", "star.png"), optimize=True)
    # The single stars of the take, open and tip effects: the twinkle at its fullest.
    star_strip(count=1).save(os.path.join(GUI, "effects", "stars", "star_single.png"), optimize=True)
    task_list_pictures()
    os.makedirs(os.path.join(GUI, "effects", "BrushPushScreenEffect"), exist_ok=True)
    paint_brush().save(os.path.join(GUI, "effects", "BrushPushScreenEffect", "brush.png"), optimize=True)


def ink_stroke(width, height, wavelength, wave, half, colour):
    """Ink across the middle rows of a picture, a little wavy, its edges soft."""
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    px = img.load()
    for x in range(width):
        centre = height / 2 + math.sin(x / wavelength) * wave
        for y in range(height):
            d = abs(y - centre)
            if d < half:
                px[x, y] = colour + (int(255 * min(1.0, half - d)),)
    return img


def task_list_cross():
    """The stroke that crosses a task-list entry out: ink across the middle rows, ragged ends."""
    return ink_stroke(220, 24, 23.0, 1.2, 2.2, (150, 30, 25))


def task_list_pen():
    """The pen that follows the cross: a dark shaft with a pale tip at the bottom left."""
    img = Image.new("RGBA", (12, 30), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.polygon([(2, 29), (5, 20), (11, 0), (12, 2), (7, 22)], fill=(40, 35, 50, 255))
    draw.polygon([(2, 29), (4, 23), (6, 24)], fill=(225, 205, 160, 255))
    return img


def task_list_pictures():
    images = os.path.join(GUI, "images")
    os.makedirs(images, exist_ok=True)
    task_list_cross().save(os.path.join(images, "task_element_cross.png"), optimize=True)
    task_list_pen().save(os.path.join(images, "task_element_cross_instrument.png"), optimize=True)
    wipe = os.path.join(GUI, "effects", "TaskElementDisappearance")
    os.makedirs(wipe, exist_ok=True)
    brush().save(os.path.join(wipe, "brush.png"), optimize=True)


def ink_blot(size, seed):
    """A splat of ink for the blots penalty: a round body, drops thrown about it and soft edges."""
    import random
    rnd = random.Random(seed)
    scale = 4
    big = Image.new("L", (size * scale, size * scale), 0)
    draw = ImageDraw.Draw(big)
    c = size * scale / 2
    body = size * scale * 0.26
    draw.ellipse([c - body, c - body, c + body, c + body], fill=255)
    for _ in range(14):
        angle = rnd.uniform(0, 2 * math.pi)
        reach = rnd.uniform(0.8, 1.7) * body
        r = rnd.uniform(0.12, 0.32) * body
        x, y = c + math.cos(angle) * reach, c + math.sin(angle) * reach
        draw.ellipse([x - r, y - r, x + r, y + r], fill=255)
        draw.line([(c, c), (x, y)], fill=255, width=int(r))
    mask = big.resize((size, size), Image.LANCZOS)
    img = Image.new("RGBA", (size, size), (25, 20, 60, 0))
    img.putalpha(mask)
    return img


def blot_pictures():
    folder = os.path.join(GUI, "game", "fouls", "foulblot")
    os.makedirs(folder, exist_ok=True)
    for index, (size, seed) in enumerate([(360, 3), (300, 7), (420, 12)]):
        ink_blot(size, seed).save(os.path.join(folder, "blot_%d.png" % index), optimize=True)


if __name__ == "__main__":
    main()
    blot_pictures()
