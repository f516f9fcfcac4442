#!/usr/bin/python3
"""Makes the pictures and fonts the program's start shows, with Pillow and the DejaVu faces
(whose licence allows it): the three logos (data/logo/: the publisher's two, the developer's), the
title picture, and two bitmap fonts with their descriptors. Nothing here comes from elsewhere.

    /usr/bin/python3 scripts/make_start_data.py
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.environ.get("VAROK_DATA_OUT", os.path.join(ROOT, "data"))
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
W, H = 1024, 768


def face(name, size):
    return ImageFont.truetype(os.path.join(DEJAVU, name), size)


def centred(draw, y, text, font, fill):
    left, _, right, _ = draw.textbbox((0, 0), text, font=font)
    draw.text(((W - (right - left)) // 2 - left, y), text, font=font, fill=fill)


def vertical_gradient(top, bottom):
    img = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(img)
    for y in range(H):
        t = y / (H - 1)
        draw.line([(0, y), (W, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def publisher_logo():
    """The publisher's lighthouse on black."""
    img = Image.new("RGB", (W, H), (0, 0, 0))
    draw = ImageDraw.Draw(img)
    cx, base = W // 2, 520
    # Beams.
    draw.polygon([(cx, 250), (0, 150), (0, 330)], fill=(70, 62, 20))
    draw.polygon([(cx, 250), (W, 150), (W, 330)], fill=(70, 62, 20))
    # Tower with red bands.
    draw.polygon([(cx - 60, base), (cx + 60, base), (cx + 32, 270), (cx - 32, 270)], fill=(235, 235, 225))
    for y0 in (300, 380, 460):
        t0 = (y0 - 270) / (base - 270)
        t1 = (y0 + 35 - 270) / (base - 270)
        w0, w1 = 32 + 28 * t0, 32 + 28 * t1
        draw.polygon([(cx - w0, y0), (cx + w0, y0), (cx + w1, y0 + 35), (cx - w1, y0 + 35)], fill=(190, 40, 40))
    draw.rectangle([cx - 40, 225, cx + 40, 270], fill=(250, 220, 90))
    draw.polygon([(cx - 48, 225), (cx + 48, 225), (cx, 180)], fill=(190, 40, 40))
    draw.rectangle([cx - 200, base, cx + 200, base + 14], fill=(60, 90, 140))
    centred(draw, 580, "HARBOURLIGHT", face("DejaVuSans-Bold.ttf", 64), (240, 230, 200))
    centred(draw, 665, "presents", face("DejaVuSans.ttf", 28), (160, 160, 170))
    return img


def studio_logo():
    """The studio's mark: a magnifying glass over a compass rose, on deep blue."""
    img = Image.new("RGB", (W, H), (12, 24, 52))
    draw = ImageDraw.Draw(img)
    cx, cy = W // 2, 300
    for i in range(8):
        a = i * math.pi / 4
        r = 150 if i % 2 == 0 else 90
        tip = (cx + r * math.cos(a), cy + r * math.sin(a))
        left = (cx + 24 * math.cos(a + math.pi / 2), cy + 24 * math.sin(a + math.pi / 2))
        right = (cx + 24 * math.cos(a - math.pi / 2), cy + 24 * math.sin(a - math.pi / 2))
        draw.polygon([tip, left, (cx, cy), right], fill=(200, 170, 90) if i % 2 == 0 else (120, 140, 170))
    draw.ellipse([cx + 60, cy + 40, cx + 220, cy + 200], outline=(235, 235, 240), width=14)
    draw.line([(cx + 195, cy + 175), (cx + 300, cy + 280)], fill=(235, 235, 240), width=26)
    centred(draw, 560, "VANTOREL41", face("DejaVuSans-Bold.ttf", 72), (235, 235, 240))
    centred(draw, 650, "a game studio", face("DejaVuSans.ttf", 28), (150, 170, 200))
    return img


def publisher_logo2():
    """The publisher's series: a ship's wheel on dark green."""
    img = Image.new("RGB", (W, H), (14, 40, 30))
    draw = ImageDraw.Draw(img)
    cx, cy = W // 2, 300
    for i in range(8):
        a = i * math.pi / 4
        draw.line([(cx, cy), (cx + 170 * math.cos(a), cy + 170 * math.sin(a))], fill=(180, 130, 70), width=16)
        draw.ellipse([cx + 170 * math.cos(a) - 16, cy + 170 * math.sin(a) - 16,
                      cx + 170 * math.cos(a) + 16, cy + 170 * math.sin(a) + 16], fill=(180, 130, 70))
    draw.ellipse([cx - 130, cy - 130, cx + 130, cy + 130], outline=(210, 160, 90), width=22)
    draw.ellipse([cx - 30, cy - 30, cx + 30, cy + 30], fill=(210, 160, 90))
    centred(draw, 560, "HARBOURLIGHT CLASSICS", face("DejaVuSans-Bold.ttf", 56), (230, 220, 190))
    centred(draw, 640, "stories of the sea", face("DejaVuSans.ttf", 28), (150, 180, 160))
    return img


def title_picture():
    """A harbour at dusk: sky, sea, a pier and a moored boat."""
    img = vertical_gradient((40, 50, 110), (240, 150, 90))
    draw = ImageDraw.Draw(img)
    draw.ellipse([700, 420, 820, 540], fill=(255, 210, 120))
    draw.rectangle([0, 480, W, H], fill=(30, 60, 100))
    for y in range(490, H, 18):
        draw.line([(0, y), (W, y)], fill=(45, 80, 125), width=2)
    draw.rectangle([0, 560, 420, 590], fill=(80, 55, 35))
    for x in range(20, 420, 60):
        draw.rectangle([x, 590, x + 12, 700], fill=(60, 40, 25))
    draw.polygon([(520, 600), (780, 600), (740, 650), (560, 650)], fill=(150, 50, 40))
    draw.line([(650, 600), (650, 440)], fill=(60, 40, 30), width=6)
    draw.polygon([(655, 450), (655, 590), (760, 590)], fill=(235, 230, 215))
    return img


def bitmap_font(name, face_file, size, first=32, last=126, colour=(255, 255, 255)):
    """A strip of glyphs (white unless told) with alpha and its descriptor: one layer, a cell per
    character."""
    font = face(face_file, size)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    chars = [chr(c) for c in range(first, last + 1)]
    cells = []
    x = 0
    for ch in chars:
        left, _, right, _ = font.getbbox(ch)
        advance = int(round(font.getlength(ch)))
        pad = max(0, -left)
        cell_w = max(advance, right) + pad + 1
        cells.append((ch, x, cell_w, advance, pad))
        x += cell_w
    img = Image.new("L", (x, height), 0)
    draw = ImageDraw.Draw(img)
    for ch, cx, _, _, pad in cells:
        draw.text((cx + pad, 0), ch, font=font, fill=255)
    rgba = Image.merge("RGBA", tuple(Image.new("L", img.size, c) for c in colour) + (img,))
    folder = os.path.join(DATA, "fonts")
    os.makedirs(folder, exist_ok=True)
    rgba.save(os.path.join(folder, name + ".png"), optimize=True)

    def quoted(ch):
        return '"\'"' if ch == "'" else ("'\\\\'" if ch == "\\" else "'" + ch + "'")

    names = ", ".join(quoted(ch) for ch, *_ in cells)
    rects = ", ".join("(%d, 0, %d, %d)" % (cx, w, height) for _, cx, w, _, _ in cells)
    widths = ", ".join(str(a) for *_, a, _ in cells)
    offsets = ", ".join("(%d, 0)" % -pad for *_, pad in cells)
    with open(os.path.join(folder, name + ".txt"), "w", encoding="ascii") as out:
        out.write("# %s: DejaVu %s at %d px, drawn by scripts/make_start_data.py.\n" % (name, face_file, size))
        out.write("Define Chars (%s);\n" % names)
        out.write("CreateLayer Main;\nLayerSetImage Main '%s.png';\n" % name)
        out.write("LayerSetAscent Main %d;\nLayerSetPointSize Main %d;\nSetDefaultPointSize %d;\n" % (ascent, size, size))
        out.write("LayerSetImageMap Main Chars (%s);\n" % rects)
        out.write("LayerSetCharWidths Main Chars (%s);\n" % widths)
        out.write("LayerSetCharOffsets Main Chars (%s);\n" % offsets)


def main():
    images = os.path.join(DATA, "images")
    logos = os.path.join(DATA, "logo")
    os.makedirs(images, exist_ok=True)
    os.makedirs(logos, exist_ok=True)
    publisher_logo().save(os.path.join(logos, "publisher.png"), optimize=True)
    publisher_logo2().save(os.path.join(logos, "publisher2.png"), optimize=True)
    studio_logo().save(os.path.join(logos, "developer.png"), optimize=True)
    title_picture().save(os.path.join(images, "title.png"), optimize=True)
    bitmap_font("title", "DejaVuSans-Bold.ttf", 44)
    bitmap_font("text", "DejaVuSans.ttf", 20)
    loading_fonts()


def loading_fonts():
    """The loading animation's progress fonts: pale sans right of the moving edge, golden serif
    left of it."""
    bitmap_font("loading0", "DejaVuSans.ttf", 24, colour=(170, 180, 200))
    bitmap_font("loading1", "DejaVuSerif-Bold.ttf", 24, colour=(255, 214, 120))


if __name__ == "__main__":
    main()
