#!/usr/bin/python3
"""Makes the pictures of the options, credits, diary and trophy-buy screens with Pillow: the
options panel, the volume track and thumb and the check boxes (drawn here); the credits'
background and its three slides, and the diary's open book, composed from Debian's
openclipart-png (sources in data/gui/credits/SOURCES.txt); the trophy icon of the demo offer.
"""
import os

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
CLIPART = "/usr/share/openclipart/png"
SOURCES = {
    "sailboat": "transportation/boating/sailboat_illustration.png",
    "compass": "signs_and_symbols/map_symbols/compass_01.png",
    "anchor": "transportation/anchor.png",
    "lighthouse": "transportation/lighthouse_matthew_gates_.png",
    "book": "education/books/old_book_lumen_design_st_01.png",
}
PAPER = (236, 222, 188, 255)
INK = (92, 64, 34, 255)


def save(image, *parts):
    path = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def clipart(name, box):
    image = Image.open(os.path.join(CLIPART, SOURCES[name])).convert("RGBA")
    image = image.crop(image.getbbox())
    image.thumbnail(box, Image.LANCZOS)
    return image


def panel(size, radius=18):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius, fill=(120, 82, 44, 255))
    d.rounded_rectangle([8, 8, size[0] - 9, size[1] - 9], radius - 6, fill=PAPER, outline=INK, width=2)
    return image


def options():
    save(panel((600, 460)), "gui", "options", "panel.png")
    # Three cells side by side: the start cap, the middle that is stretched, the end cap.
    track = Image.new("RGBA", (30, 12), (0, 0, 0, 0))
    d = ImageDraw.Draw(track)
    d.rounded_rectangle([0, 2, 29, 9], 4, fill=(150, 110, 64, 255), outline=INK)
    save(track, "gui", "options", "track.png")
    thumb = Image.new("RGBA", (16, 26), (0, 0, 0, 0))
    d = ImageDraw.Draw(thumb)
    d.rounded_rectangle([1, 1, 14, 24], 5, fill=(196, 60, 40, 255), outline=(90, 20, 10, 255), width=2)
    save(thumb, "gui", "options", "thumb.png")
    for name, (fill, tick) in {"box": (PAPER, None), "box_active": ((250, 240, 214, 255), None),
                               "box_checked": (PAPER, INK), "box_checked_active": ((250, 240, 214, 255), INK),
                               "box_disabled": ((180, 170, 150, 255), None)}.items():
        box = Image.new("RGBA", (28, 28), (0, 0, 0, 0))
        d = ImageDraw.Draw(box)
        d.rectangle([2, 2, 25, 25], fill=fill, outline=INK, width=2)
        if tick:
            d.line([(7, 14), (12, 20), (21, 7)], fill=tick, width=4)
        save(box, "gui", "options", name + ".png")


def credits():
    background = Image.new("RGBA", (1024, 768), (0, 0, 0, 255))
    d = ImageDraw.Draw(background)
    for y in range(768):
        k = y / 767
        d.line([(0, y), (1023, y)], fill=(int(18 + 30 * k), int(30 + 40 * k), int(60 + 50 * k), 255))
    tower = clipart("lighthouse", (220, 360))
    faint = tower.copy()
    faint.putalpha(faint.getchannel("A").point(lambda a: a * 2 // 5))
    background.alpha_composite(faint, (40, 768 - faint.height - 20))
    background.alpha_composite(faint.transpose(Image.FLIP_LEFT_RIGHT), (1024 - faint.width - 40, 768 - faint.height - 20))
    save(background.convert("RGB").quantize(64), "gui", "backgrounds", "credits-background.png")
    for n, name in enumerate(["sailboat", "compass", "anchor"]):
        card = panel((360, 300))
        art = clipart(name, (300, 240))
        shadow = Image.new("RGBA", card.size, (0, 0, 0, 0))
        at = ((360 - art.width) // 2, (300 - art.height) // 2)
        shadow.paste((60, 40, 20, 90), (at[0] + 6, at[1] + 6), art.getchannel("A"))
        card.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(4)))
        card.alpha_composite(art, at)
        save(card.quantize(128), "gui", "credits", "slide%d.png" % n)
    with open(os.path.join(ROOT, "gui", "credits", "SOURCES.txt"), "w") as out:
        out.write("Composed by scripts/make_options_images.py from Debian's openclipart-png (public domain):\n")
        for name, path in SOURCES.items():
            out.write("  %s: %s\n" % (name, path))


def diary():
    book = Image.new("RGBA", (1024, 768), (58, 36, 22, 255))
    d = ImageDraw.Draw(book)
    d.rounded_rectangle([40, 40, 984, 700], 24, fill=(104, 52, 30, 255))
    for left in (60, 516):
        d.rectangle([left, 56, left + 448, 684], fill=PAPER)
    d.line([(512, 56), (512, 684)], fill=(150, 120, 90, 255), width=6)
    art = clipart("book", (160, 200))
    art.putalpha(art.getchannel("A").point(lambda a: a // 3))
    book.alpha_composite(art, (200, 440))
    save(book.convert("RGB").quantize(64), "gui", "diary", "book.png")


def trophy():
    icon = clipart("anchor", (96, 96)).convert("RGBA")
    save(icon, "gui", "trophy", "icons", "anchor.png")


options()
credits()
diary()
trophy()
