#!/usr/bin/python3
"""Makes the pictures of the garden's and the pier's objects under data/gui/objects/ (the objects images folder),
their shadows under data/gui/objects/shadows/ and the garden's background data/images/garden.jpg.

Most objects are cut from Debian's openclipart-png (public-domain clip art) and shrunk to at most
128 pixels; the spoon, the fork, the rope, the inkpot, the chest's fittings, the butterfly's frame strip and
the waterfall's scrolling picture, the vase and its shards are drawn here. SOURCES.txt beside the pictures lists where each
one came from. The output is deterministic.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_demo_obj_images.py
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

CLIPART = "/usr/share/openclipart/png"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "gui", "objects")
MAX_SIZE = 128

# Some clip-art pages are posters of a few hundred megapixels; they are only ever shrunk.
Image.MAX_IMAGE_PIXELS = None

# object picture: (clip-art file, largest side in pixels)
CLIPPED = {
    "apple": ("food/fruit/apple.png", 56),
    "pear": ("food/fruit/pear.png", 64),
    "cheese": ("food/dairy/cheese_01.png", 72),
    "bread": ("food/breads_and_carbs/bread_01.png", 88),
    "cup": ("food/beverages/teacup_ganson.png", 72),
    "teapot": ("food/beverages/teapot_ganson.png", 96),
    "book": ("education/books/closed_book_01.png", 84),
    "feather": ("office/feather.png", 64),
    "coin": ("signs_and_symbols/money/penny_front_jonadab_the__01.png", 36),
    # The pier's objects.
    "fish": ("animals/fish/brown_fish_01.png", 96),
    "hammer": ("tools/hammer_peterm1.png", 80),
    "saw": ("tools/saw_peterm_.png", 120),
    "cat": ("animals/mammals/cartoon_cat_gerald_g._01.png", 120),
    "owl": ("animals/birds/owl_on_branch_ganson.png", 100),
    "glasses": ("people/clothing/sunglasses_linda_kim_01.png", 72),
    # The flowers, the key and the lamp that the levels' objects data names.
    "rose": ("unsorted/rose.png", 80),
    "tulip": ("plants/flowers/tulips_ganson.png", 80),
    "key": ("computer/icons/key_juliane_krug_01.png", 48),
    "lamp": ("tools/hurricane_lamp_ganson.png", 96),
}
CHEST = {"chest_closed": "containers/closed_box_juliane_krug_r.png",
         "chest_open": "containers/open_box_juliane_krug_r.png"}
INK_BLOT = "office/ink_ff77_01.png"
BACKGROUND_TREES = ["plants/fall_coloured_tree_geral_01.png", "food/fruit/tree_whit_fruits_01.png"]
SHADOWS = ["cup", "teapot", "book", "chest"]


def clip(path):
    return Image.open(os.path.join(CLIPART, path)).convert("RGBA")


def trimmed(img):
    box = img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    return img.crop(box) if box else img


def shrunk(img, side):
    img = trimmed(img)
    k = min(1.0, side / max(img.size))
    size = (max(1, round(img.width * k)), max(1, round(img.height * k)))
    return img.resize(size, Image.LANCZOS)


def spoon():
    img = Image.new("RGBA", (24, 96), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((2, 2, 21, 32), fill=(168, 172, 180, 255), outline=(90, 94, 104, 255), width=2)
    d.ellipse((7, 7, 14, 22), fill=(214, 218, 226, 255))
    d.polygon([(10, 31), (14, 31), (15, 92), (9, 92)], fill=(150, 154, 162, 255), outline=(90, 94, 104, 255))
    return img


def fork():
    img = Image.new("RGBA", (24, 96), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x in (3, 8, 13, 18):
        d.rectangle((x, 2, x + 2, 24), fill=(160, 164, 172, 255), outline=(90, 94, 104, 255))
    d.rounded_rectangle((3, 20, 20, 34), radius=5, fill=(160, 164, 172, 255), outline=(90, 94, 104, 255))
    d.polygon([(10, 33), (14, 33), (15, 92), (9, 92)], fill=(150, 154, 162, 255), outline=(90, 94, 104, 255))
    return img


def vase_outline(d, dx=0):
    """The blue glass vase's body: a round belly under a narrow neck and a lip."""
    d.ellipse((6 + dx, 30, 58 + dx, 86), fill=(60, 100, 190, 235), outline=(20, 40, 90, 255), width=2)
    d.rectangle((22 + dx, 10, 42 + dx, 38), fill=(60, 100, 190, 235), outline=(20, 40, 90, 255), width=2)
    d.ellipse((16 + dx, 4, 48 + dx, 14), fill=(80, 124, 210, 240), outline=(20, 40, 90, 255), width=2)
    d.rectangle((24 + dx, 30, 40 + dx, 40), fill=(60, 100, 190, 235))
    d.line((16 + dx, 50, 16 + dx, 70), fill=(190, 210, 250, 200), width=3)


def vase():
    img = Image.new("RGBA", (64, 92), (0, 0, 0, 0))
    vase_outline(ImageDraw.Draw(img))
    return img


def vase_broken():
    """The vase's shards lying where it stood."""
    whole = vase()
    img = Image.new("RGBA", (96, 40), (0, 0, 0, 0))
    pieces = [((0, 0, 64, 44), (0, 6), 80), ((0, 44, 32, 92), (34, 2), -25), ((32, 44, 64, 92), (62, 4), 40)]
    for box, at, angle in pieces:
        shard = trimmed(whole.crop(box).rotate(angle, expand=True, resample=Image.BICUBIC))
        shard.thumbnail((34, 36), Image.LANCZOS)
        img.alpha_composite(shard, at)
    return img


def inkpot():
    """A squat glass bottle with its ink spilt at its foot (the blot is clip art)."""
    img = Image.new("RGBA", (64, 60), (0, 0, 0, 0))
    blot = shrunk(clip(INK_BLOT), 40).resize((56, 18), Image.LANCZOS)
    blot = Image.merge("RGBA", (*[c.point(lambda v: v // 3) for c in blot.split()[:3]], blot.getchannel("A")))
    img.alpha_composite(blot, (4, 42))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((12, 18, 48, 52), radius=8, fill=(30, 40, 90, 235), outline=(12, 16, 40, 255), width=2)
    d.rectangle((22, 6, 38, 19), fill=(40, 52, 110, 235), outline=(12, 16, 40, 255), width=2)
    d.rectangle((20, 2, 40, 8), fill=(120, 80, 40, 255), outline=(60, 40, 20, 255))
    d.line((17, 24, 17, 44), fill=(160, 180, 240, 200), width=3)
    return img


def rope(size=96, turns=4):
    """A coil of rope lying on the boards: rings of twisted strands, each a little smaller."""
    img = Image.new("RGBA", (size, size * 2 // 3), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy = size / 2, size / 3
    for i in range(turns):
        rx, ry = size / 2 - 4 - i * 9, size / 3 - 4 - i * 6
        d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), outline=(110, 80, 40, 255), width=9)
        d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), outline=(200, 160, 100, 255), width=5)
        # The twist of the strands: short dark strokes across the ring.
        for k in range(24):
            t = 2 * math.pi * k / 24
            x, y = cx + rx * math.cos(t), cy + ry * math.sin(t)
            d.line((x - 2, y - 2, x + 2, y + 2), fill=(120, 88, 44, 255), width=1)
    # The loose end across the coil.
    d.line((cx, cy, size - 6, size * 2 // 3 - 6), fill=(110, 80, 40, 255), width=8)
    d.line((cx, cy, size - 6, size * 2 // 3 - 6), fill=(200, 160, 100, 255), width=4)
    return img


def wooden(img):
    """Cardboard made into dark wood, with iron bands and a lock drawn over it."""
    r, g, b, a = img.split()
    grey = Image.merge("RGB", (r, g, b)).convert("L")
    wood = Image.merge("RGB", (grey.point(lambda v: v * 150 // 255 + 20), grey.point(lambda v: v * 90 // 255 + 10),
                               grey.point(lambda v: v * 40 // 255 + 5)))
    out = wood.convert("RGBA")
    out.putalpha(a)
    return out


def chest(name):
    img = shrunk(wooden(clip(CHEST[name])), 112)
    band = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(band)
    w, h = img.size
    for x in (w * 0.3, w * 0.62):
        d.line((x, 0, x, h), fill=(70, 70, 78, 255), width=4)
    if name == "chest_closed":
        d.rectangle((w * 0.44, h * 0.42, w * 0.52, h * 0.56), fill=(200, 170, 60, 255), outline=(90, 70, 20, 255))
    # Bands and lock only where the chest itself is.
    band.putalpha(ImageChops.multiply(band.getchannel("A"), img.getchannel("A")))
    img.alpha_composite(band)
    return img


def butterfly_strip(frames=4, size=48):
    """A butterfly beating its wings: one frame per row of the strip."""
    img = Image.new("RGBA", (size, size * frames), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = size / 2
    for i in range(frames):
        oy = i * size
        open_ = abs(math.cos(i * math.pi / frames))
        span = 4 + 18 * open_
        for side in (-1, 1):
            x0, x1 = sorted((c, c + side * span))
            d.ellipse((x0, oy + 8, x1, oy + 26), fill=(230, 120, 30, 255), outline=(80, 30, 10, 255))
            x0, x1 = sorted((c, c + side * span * 0.75))
            d.ellipse((x0, oy + 24, x1, oy + 38), fill=(240, 190, 60, 255), outline=(80, 30, 10, 255))
        d.rectangle((c - 2, oy + 10, c + 1, oy + 38), fill=(40, 30, 20, 255))
        d.line((c, oy + 10, c - 6, oy + 2), fill=(40, 30, 20, 255), width=1)
        d.line((c, oy + 10, c + 6, oy + 2), fill=(40, 30, 20, 255), width=1)
    return img


def waterfall(width=128, height=128):
    """Water running sideways, seamless across its width, so that it scrolls without a seam."""
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    px = img.load()
    for y in range(height):
        for x in range(width):
            t = 2 * math.pi * x / width
            wave = math.sin(3 * t + y * 0.21) + 0.5 * math.sin(7 * t - y * 0.13)
            v = 0.5 + 0.25 * wave
            px[x, y] = (int(40 + 60 * v), int(110 + 70 * v), int(190 + 60 * v), 220)
    return img


def clock_face_pictures(size=96):
    """The twins' compound clock face and its two parts, all on one square so that a part lies
    where it belongs when drawn at the face's place: the bare face, the hand, the gear, and the
    whole clock once both are set."""
    c = size / 2

    def face():
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse((2, 2, size - 3, size - 3), fill=(120, 80, 40, 255))
        d.ellipse((8, 8, size - 9, size - 9), fill=(245, 235, 205, 255))
        for k in range(12):
            a = k * math.pi / 6
            r0, r1 = c - 16, c - 11
            d.line((c + r0 * math.sin(a), c - r0 * math.cos(a), c + r1 * math.sin(a), c - r1 * math.cos(a)),
                   fill=(60, 40, 20, 255), width=3 if k % 3 == 0 else 1)
        return img

    def hand():
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.polygon([(c - 3, c + 6), (c + 3, c + 6), (c + 1, c - 30), (c - 1, c - 30)], fill=(30, 30, 40, 255))
        d.ellipse((c - 4, c - 4, c + 4, c + 4), fill=(30, 30, 40, 255))
        return img

    def gear():
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        gx, gy, r = c + 16, c + 16, 9
        teeth = []
        for k in range(16):
            a = k * math.pi / 8
            rr = r + (3 if k % 2 == 0 else 0)
            teeth.append((gx + rr * math.cos(a), gy + rr * math.sin(a)))
        d.polygon(teeth, fill=(190, 150, 60, 255))
        d.ellipse((gx - 3, gy - 3, gx + 3, gy + 3), fill=(245, 235, 205, 255))
        return img

    bare, h, g = face(), hand(), gear()
    done = bare.copy()
    done.alpha_composite(g)
    done.alpha_composite(h)
    return {"clock_face": bare, "clock_face_hand": h, "clock_face_gear": g, "clock_face_done": done}


def mosaic_pictures(tile=32):
    """The orchard's compound mosaic: a stone frame of four tile beds, the last one already laid,
    and the three tiles that go into the others (at 0;0, 32;0 and 0;32, as the objects data puts
    them), each a glazed square with its own figure."""
    size = 2 * tile

    def glazed(colour):
        img = Image.new("RGBA", (tile, tile), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rectangle((1, 1, tile - 2, tile - 2), fill=colour, outline=(60, 50, 40, 255))
        d.line((4, 4, tile - 8, 4), fill=(255, 255, 255, 140), width=2)
        return img, d

    sun, d = glazed((230, 180, 50, 255))
    d.ellipse((9, 9, tile - 10, tile - 10), fill=(250, 120, 30, 255))
    wave, d = glazed((60, 120, 200, 255))
    for y in (11, 19):
        d.line([(4 + k, y + round(3 * math.sin(k / 3))) for k in range(tile - 8)], fill=(230, 240, 255, 255), width=2)
    leaf, d = glazed((70, 150, 70, 255))
    d.polygon([(8, tile - 8), (tile - 8, 8), (tile - 12, tile - 12)], fill=(180, 230, 120, 255))
    laid, d = glazed((170, 60, 60, 255))
    d.rectangle((11, 11, tile - 12, tile - 12), fill=(240, 200, 190, 255))

    frame = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(frame)
    d.rectangle((0, 0, size - 1, size - 1), fill=(150, 140, 125, 255), outline=(80, 70, 60, 255))
    for x, y in ((0, 0), (tile, 0), (0, tile)):
        d.rectangle((x + 3, y + 3, x + tile - 4, y + tile - 4), fill=(105, 95, 85, 255))
    frame.alpha_composite(laid, (tile, tile))
    return {"mosaic": frame, "mosaic_0": sun, "mosaic_1": wave, "mosaic_2": leaf}


def shadow(img):
    """The picture's silhouette, squashed onto the ground and softened."""
    a = img.getchannel("A")
    w, h = img.size
    flat = a.resize((w + 8, max(4, h // 3)), Image.LANCZOS)
    canvas = Image.new("L", (w + 16, flat.height + 8), 0)
    canvas.paste(flat, (4, 4))
    canvas = canvas.filter(ImageFilter.GaussianBlur(2)).point(lambda v: v * 110 // 255)
    out = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    out.putalpha(canvas)
    return out


def garden_background(width=1024, height=768):
    img = Image.new("RGB", (width, height))
    d = ImageDraw.Draw(img)
    for y in range(height):
        if y < 330:
            t = y / 330
            d.line((0, y, width, y), fill=(int(110 + 80 * t), int(170 + 50 * t), int(235 - 10 * t)))
        else:
            t = (y - 330) / (height - 330)
            d.line((0, y, width, y), fill=(int(80 - 40 * t), int(150 - 50 * t), int(60 - 20 * t)))
    d.polygon([(0, 360), (300, 300), (620, 345), (1024, 290), (1024, 380), (0, 400)], fill=(70, 130, 60))
    d.rectangle((0, 520, width, 540), fill=(150, 120, 80))
    canvas = img.convert("RGBA")
    for path, x, side in ((BACKGROUND_TREES[0], 40, 300), (BACKGROUND_TREES[1], 780, 240)):
        tree = shrunk(clip(path), side)
        canvas.alpha_composite(tree, (x, 380 - tree.height + 40))
    return canvas.convert("RGB")


def main():
    os.makedirs(os.path.join(OUT, "shadows"), exist_ok=True)
    pictures = {name: shrunk(clip(path), side) for name, (path, side) in CLIPPED.items()}
    pictures["spoon"] = spoon()
    pictures["fork"] = fork()
    pictures["inkpot"] = inkpot()
    pictures["vase"] = vase()
    pictures["vase_broken"] = vase_broken()
    for name in CHEST:
        pictures[name] = chest(name)
    pictures["butterfly"] = butterfly_strip()
    pictures["waterfall"] = waterfall()
    pictures["rope"] = rope()
    pictures.update(clock_face_pictures())
    pictures.update(mosaic_pictures())
    for name, img in sorted(pictures.items()):
        if name != "butterfly":
            assert max(img.size) <= MAX_SIZE, name
        img.save(os.path.join(OUT, name + ".png"), optimize=True)
    for name in SHADOWS:
        img = pictures["chest_closed" if name == "chest" else name]
        shadow(img).save(os.path.join(OUT, "shadows", name + "_shadow.png"), optimize=True)
    garden_background().save(os.path.join(ROOT, "data", "images", "garden.jpg"), quality=80, optimize=True)

    lines = ["Sources of the garden's and the pier's pictures (made by scripts/make_demo_obj_images.py).",
             "openclipart-png is Debian's package of Open Clip Art Library pictures (public domain).", ""]
    for name, (path, _) in sorted(CLIPPED.items()):
        lines.append("%s.png: openclipart-png %s" % (name, path))
    for name, path in sorted(CHEST.items()):
        lines.append("%s.png: openclipart-png %s, recoloured, bands and lock drawn by us" % (name, path))
    lines.append("inkpot.png: drawn by us; the spilt ink is openclipart-png %s" % INK_BLOT)
    for name in ("spoon", "fork", "rope", "vase, vase_broken", "butterfly (frame strip, 4 rows)", "waterfall (cyclic picture)",
                 "clock_face, clock_face_hand, clock_face_gear, clock_face_done (the twins' compound clock face)",
                 "mosaic, mosaic_0, mosaic_1, mosaic_2 (the orchard's compound mosaic and its tiles)"):
        lines.append("%s: drawn by us" % name)
    lines.append("shadows/*_shadow.png: silhouettes of the objects above, made by the script")
    lines.append("../../images/garden.jpg: drawn by us, with openclipart-png %s" % " and ".join(BACKGROUND_TREES))
    with open(os.path.join(OUT, "SOURCES.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
