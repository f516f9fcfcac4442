#!/usr/bin/python3
"""Makes the pictures that the level editor's import takes, in tests/data/objs_from_images/:
a chair and its shadow each on a transparent 1024 x 768 canvas, a picture with nothing visible,
a.png with a.jpg (two pictures of one stem) and, given the tool, a small Ghost.a3d animation
with its texture ghost.png. The chair is cut from Debian's openclipart-png (public domain); the
rest is drawn here. SOURCES.txt beside the pictures lists where each comes from.

    apt-get install openclipart-png python3-pil
    /usr/bin/python3 scripts/make_import_pictures.py [build/test/src/varok/gleam/a3d/a3d_tool]
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "tests", "data", "objs_from_images")
CLIPART = "/usr/share/openclipart/png"
CHAIR = "buildings/furniture/sedia_in_legno_architett_01.png"
CANVAS = (1024, 768)
# Where the chair's picture stands on the canvas, and its height there.
CHAIR_AT = (430, 330)
CHAIR_HEIGHT = 180

GHOST_DESCRIPTION = """# A small ghost that bobs up and down once a second.
object
texture ghost.png
vertex -24 32 0 0 0 ffffffff
vertex 24 32 0 1 0 ffffffff
vertex 24 -32 0 1 1 ffffffff
vertex -24 -32 0 0 1 ffffffff
triangle 0 1 2
triangle 0 2 3
position 0 0 0 0
position 0.5 0 8 0
position 1 0 0 0
"""


def chair():
    picture = Image.open(os.path.join(CLIPART, CHAIR)).convert("RGBA")
    width = picture.width * CHAIR_HEIGHT // picture.height
    return picture.resize((width, CHAIR_HEIGHT), Image.LANCZOS)


def on_canvas(picture, at):
    canvas = Image.new("RGBA", CANVAS, (0, 0, 0, 0))
    canvas.alpha_composite(picture, at)
    return canvas


def shadow_of(picture):
    """The chair's silhouette laid down behind it: squashed, slanted to the right and blurred,
    with room around it for the blur."""
    pad = 16
    flat = picture.getchannel("A").resize((picture.width, picture.height // 3))
    room = Image.new("L", (flat.width + flat.height + 2 * pad, flat.height + 2 * pad), 0)
    room.paste(flat, (pad, pad))
    # Each row moves right by its distance from the bottom: the silhouette's top leans away.
    slanted = room.transform(room.size, Image.AFFINE, (1, 1, -room.height + pad, 0, 1, 0), Image.BILINEAR)
    soft = slanted.filter(ImageFilter.GaussianBlur(4)).point(lambda a: a * 110 // 255)
    shadow = Image.new("RGBA", room.size, (20, 16, 12, 0))
    shadow.putalpha(soft)
    return shadow


def ghost_texture():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse([4, 2, 27, 24], fill=(236, 240, 255, 230))
    draw.polygon([(4, 14), (27, 14), (27, 30), (22, 26), (16, 30), (10, 26), (4, 30)], fill=(236, 240, 255, 230))
    draw.ellipse([10, 9, 13, 13], fill=(30, 30, 60, 255))
    draw.ellipse([18, 9, 21, 13], fill=(30, 30, 60, 255))
    return img


def apple(colour):
    img = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse([4, 8, 35, 37], fill=colour + (255,))
    draw.line([(20, 9), (23, 2)], fill=(90, 60, 30, 255), width=3)
    return img


def save_png(picture, name):
    picture.save(os.path.join(OUT, name), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    seat = chair()
    save_png(on_canvas(seat, CHAIR_AT), "Chair.png")
    shadow = shadow_of(seat)
    save_png(on_canvas(shadow, (CHAIR_AT[0] - 16, CHAIR_AT[1] + CHAIR_HEIGHT + 16 - shadow.height)), "Chair_shadow.png")
    save_png(Image.new("RGBA", CANVAS, (0, 0, 0, 0)), "Empty.png")
    save_png(on_canvas(apple((200, 40, 40)), (600, 200)), "a.png")
    apple_jpeg = Image.new("RGB", (48, 48), (250, 250, 240))
    apple_jpeg.paste(apple((60, 170, 60)), (4, 4), apple((60, 170, 60)))
    apple_jpeg.save(os.path.join(OUT, "a.jpg"), quality=90)
    save_png(ghost_texture(), "ghost.png")
    description = os.path.join(OUT, "Ghost.a3d.txt")
    with open(description, "w") as out:
        out.write(GHOST_DESCRIPTION)
    if len(sys.argv) > 1:
        subprocess.run([sys.argv[1], "write", description, os.path.join(OUT, "Ghost.a3d")], check=True)
    with open(os.path.join(OUT, "SOURCES.txt"), "w") as out:
        out.write("Sources of the pictures that the level editor's import tests take (made by\n"
                  "scripts/make_import_pictures.py).\n"
                  "openclipart-png is Debian's package of Open Clip Art Library pictures (public domain).\n\n"
                  "Chair.png: openclipart-png %s, shrunk, on a transparent 1024 x 768 canvas\n"
                  "Chair_shadow.png: drawn by us from the chair's outline\n"
                  "Empty.png, a.png, a.jpg, ghost.png: drawn by us\n"
                  "Ghost.a3d: written by a3d_tool from Ghost.a3d.txt, ours\n" % CHAIR)


if __name__ == "__main__":
    main()
