#!/usr/bin/python3
"""The characters' pictures: the hint fairy (a column of wing-beat frames, one frame per row) and
its soft light, the penalty's big ghost with its life bar and the bar's background, into
data/gui/images/; and the orchard's gardener, cut from Debian's openclipart-png (public domain),
into data/gui/persons/ with a list of the source. Run again after changing it; the results are
committed."""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "data", "gui", "images")
PERSONS = os.path.join(ROOT, "data", "gui", "persons")
CLIPART = "/usr/share/openclipart/png"
GARDENER = "people/woman_01.png"


def fairy_frames(count=6, size=40):
    frames = []
    for i in range(count):
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        c = size / 2
        # The wings open and close once over the strip.
        spread = 4 + 9 * abs(math.sin(math.pi * i / count))
        for side in (-1, 1):
            x0, x1 = sorted((c, c + side * spread * 1.4))
            d.ellipse((x0, c - 13, x1, c + 1), fill=(200, 230, 255, 170), outline=(150, 190, 255, 220))
            d.ellipse((x0, c - 1, x1, c + 9), fill=(220, 240, 255, 150))
        d.ellipse((c - 4, c - 12, c + 4, c - 4), fill=(255, 226, 190, 255))
        d.polygon([(c - 5, c - 3), (c + 5, c - 3), (c + 3, c + 12), (c - 3, c + 12)], fill=(255, 180, 220, 255))
        frames.append(img)
    strip = Image.new("RGBA", (size, size * count), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        strip.paste(f, (0, i * size))
    return strip


def fairy_light(size=128):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / c
            glow = max(0.0, 1 - r) ** 2
            px[x, y] = (255, 236, 170, int(200 * glow))
    return img


def ghost_big(w=150, h=170):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((10, 4, w - 10, 110), fill=(236, 242, 255, 235))
    d.rectangle((10, 56, w - 10, h - 26), fill=(236, 242, 255, 235))
    # A ragged hem of four points.
    step = (w - 20) / 4
    for k in range(4):
        x = 10 + k * step
        d.polygon([(x, h - 27), (x + step, h - 27), (x + step / 2, h - 4)], fill=(236, 242, 255, 235))
    for ex in (w / 2 - 24, w / 2 + 8):
        d.ellipse((ex, 48, ex + 16, 70), fill=(40, 40, 70, 255))
    d.ellipse((w / 2 - 12, 84, w / 2 + 12, 104), fill=(60, 50, 80, 255))
    return img.filter(ImageFilter.SMOOTH)


def life_bar(w=240, h=16):
    bar = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(bar)
    for y in range(3, h - 3):
        shade = 1 - abs(y - h / 2) / h
        d.line((3, y, w - 4, y), fill=(int(230 * shade), int(70 * shade), int(90 * shade), 255))
    back = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(back)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=6, fill=(40, 30, 50, 220), outline=(200, 190, 220, 255), width=2)
    return bar, back


def gardener():
    picture = Image.open(os.path.join(CLIPART, GARDENER)).convert("RGBA")
    picture = picture.crop(picture.getbbox())
    scale = min(260 / picture.width, 420 / picture.height)
    return picture.resize((max(1, round(picture.width * scale)), max(1, round(picture.height * scale))), Image.LANCZOS)


def main():
    os.makedirs(IMAGES, exist_ok=True)
    os.makedirs(PERSONS, exist_ok=True)
    fairy_frames().save(os.path.join(IMAGES, "fairy_hint.png"), optimize=True)
    fairy_light().save(os.path.join(IMAGES, "fairy_hint_light.png"), optimize=True)
    ghost_big().save(os.path.join(IMAGES, "ghost_big.png"), optimize=True)
    bar, back = life_bar()
    bar.save(os.path.join(IMAGES, "ghost_life.png"), optimize=True)
    back.save(os.path.join(IMAGES, "ghost_life_background.png"), optimize=True)
    gardener().save(os.path.join(PERSONS, "gardener.png"), optimize=True)
    with open(os.path.join(PERSONS, "SOURCES.txt"), "w", encoding="ascii") as out:
        out.write("The persons of the levels, cut from openclipart-png (public domain):\n")
        out.write("gardener.png: openclipart-png " + GARDENER + "\n")


if __name__ == "__main__":
    main()
