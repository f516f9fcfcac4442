#!/usr/bin/python3
"""Writes the small image files that the codec tests decode, into tests/data/images/.

Made with Pillow and OpenJPEG's opj_compress; the PNG kinds Pillow cannot write (16 bits per
channel, interlaced) are packed by hand below. Run again only to change the set:
    /usr/bin/python3 scripts/make_test_images.py
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "tests", "data", "images")


def lcg(seed):
    state = seed
    while True:
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        yield (state >> 16) & 0x7FFF


def picture(width, height, seed=1):
    """Smooth gradients with some noise: something a photo codec has to work at."""
    noise = lcg(seed)
    img = Image.new("RGB", (width, height))
    px = img.load()
    for y in range(height):
        for x in range(width):
            n = next(noise) % 24
            px[x, y] = ((x * 255 // max(1, width - 1) + n) % 256,
                        (y * 255 // max(1, height - 1) + n // 2) % 256,
                        ((x + y) * 7 + n) % 256)
    return img


def palette_picture(width, height, colours, seed=3):
    noise = lcg(seed)
    img = Image.new("P", (width, height))
    pal = []
    for i in range(colours):
        pal += [(i * 53) % 256, (i * 101 + 40) % 256, (i * 29 + 200) % 256]
    img.putpalette(pal)
    px = img.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = ((x // 3 + y // 2) + next(noise) % 3) % colours
    return img


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png_by_hand(path, width, height, colour_type, bit_depth, rows, interlaced=False):
    """rows: one bytes object per row, already in the file's sample layout."""
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    bpp = channels * bit_depth // 8
    raw = b""
    if not interlaced:
        for row in rows:
            raw += b"\0" + row
    else:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            for y in range(y0, height, dy):
                line = b"".join(rows[y][x * bpp:(x + 1) * bpp] for x in range(x0, width, dx))
                if line:
                    raw += b"\0" + line
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 1 if interlaced else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def check_gif(path, version, interlaced=None):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:6] == version, (path, data[:6])
    if interlaced is not None:
        # The first image descriptor: good enough for Pillow's plain layout.
        at = data.index(b",", 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 13))
        assert bool(data[at + 9] & 0x40) == interlaced, path


def main():
    os.makedirs(OUT, exist_ok=True)
    out = lambda name: os.path.join(OUT, name)

    # GIF: 87a, 89a with a transparent index, interlaced and its plain twin, an animation.
    p = palette_picture(20, 14, 16)
    p.save(out("plain87a.gif"), interlace=False)
    check_gif(out("plain87a.gif"), b"GIF87a")
    p.save(out("transparent89a.gif"), transparency=5, interlace=False)
    check_gif(out("transparent89a.gif"), b"GIF89a")
    q = palette_picture(23, 37, 40, seed=9)
    q.save(out("interlaced.gif"), interlace=True)
    q.save(out("interlaced_twin.gif"), interlace=False)
    check_gif(out("interlaced.gif"), b"GIF87a", True)
    check_gif(out("interlaced_twin.gif"), b"GIF87a", False)
    second = palette_picture(20, 14, 16, seed=11)
    p.save(out("animated.gif"), save_all=True, append_images=[second], duration=100, loop=0, interlace=False)
    check_gif(out("animated.gif"), b"GIF89a")

    # PNG: palette with per-entry alpha, RGB, RGBA, grey, grey with alpha, 1-bit, 16-bit, interlaced.
    pt = palette_picture(17, 11, 8, seed=5)
    pt.info["transparency"] = bytes([0, 60, 128, 255, 200, 10, 255, 90])
    pt.save(out("palette_trns.png"), transparency=bytes([0, 60, 128, 255, 200, 10, 255, 90]))
    rgb = picture(19, 13)
    rgb.save(out("rgb.png"))
    rgba = picture(19, 13, seed=2).convert("RGBA")
    rgba.putalpha(picture(19, 13, seed=7).convert("L"))
    rgba.save(out("rgba.png"))
    picture(15, 9, seed=4).convert("L").save(out("grey.png"))
    la = picture(15, 9, seed=4).convert("LA")
    la.putalpha(picture(15, 9, seed=8).convert("L"))
    la.save(out("grey_alpha.png"))
    picture(21, 7, seed=6).convert("1").save(out("bilevel.png"))
    noise = lcg(12)
    rows16 = [b"".join(struct.pack(">HHHH", next(noise) * 2, next(noise) * 2, next(noise) * 2, 65535 - x * 997)
                       for x in range(13)) for _ in range(9)]
    write_png_by_hand(out("rgba16.png"), 13, 9, 6, 16, rows16)
    rows = [bytes(picture(22, 18, seed=13).tobytes()[y * 66:(y + 1) * 66]) for y in range(18)]
    write_png_by_hand(out("interlaced.png"), 22, 18, 2, 8, rows, interlaced=True)

    # JPEG: colour, grey, progressive, and a file cut short.
    photo = picture(40, 30, seed=21)
    photo.save(out("colour.jpg"), quality=85)
    photo.convert("L").save(out("grey.jpg"), quality=85)
    photo.save(out("progressive.jpg"), quality=85, progressive=True)
    with open(out("colour.jpg"), "rb") as f:
        whole = f.read()
    with open(out("truncated.jpg"), "wb") as f:
        f.write(whole[:len(whole) * 2 // 3])

    # TGA: 32-bit stored bottom row first, the same stored top row first, and a 24-bit one.
    tga = picture(9, 6, seed=31).convert("RGBA")
    tga.putalpha(picture(9, 6, seed=32).convert("L"))
    tga.save(out("bottom_up.tga"), compression=None, orientation=-1)
    tga.save(out("top_down.tga"), compression=None, orientation=1)
    picture(9, 6, seed=31).save(out("rgb24.tga"), compression=None)

    # JPEG-2000, lossless: a code stream and a JP2 file, colour and grey.
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "in.ppm")
        pgm = os.path.join(tmp, "in.pgm")
        picture(18, 14, seed=41).save(ppm)
        picture(18, 14, seed=42).convert("L").save(pgm)
        for source, target in ((ppm, "lossless.j2k"), (ppm, "lossless.jp2"), (pgm, "grey.j2k")):
            subprocess.run(["opj_compress", "-n", "3", "-i", source, "-o", out(target)], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
