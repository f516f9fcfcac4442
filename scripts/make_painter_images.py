#!/usr/bin/python3
"""Makes the main menu's drawing board with Pillow (data/gui/menu/painter): the board's mask
(white where paint sticks: a sheet with rounded corners and a margin), the lighting laid over the
painting in multiply mode (a warm sheet, lighter in the middle), four colour tubes and an eraser
as buttons in their normal and active looks, and a cursor picture for each (a brush tip in the
tube's colour, the eraser's block). Everything is drawn here.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui", "menu", "painter")
W, H = 300, 200  # the common skin's menu/main/Painter dimensions
TUBES = [(200, 40, 40), (40, 120, 200), (40, 150, 60), (230, 190, 40)]


def save(image, name):
    os.makedirs(ROOT, exist_ok=True)
    image.save(os.path.join(ROOT, name), optimize=True)


def mask():
    image = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    ImageDraw.Draw(image).rounded_rectangle([8, 8, W - 9, H - 9], radius=18, fill=(255, 255, 255, 255))
    return image


def lighting():
    image = Image.new("RGB", (W, H))
    px = image.load()
    for y in range(H):
        for x in range(W):
            dx = (x - W / 2) / (W / 2)
            dy = (y - H / 2) / (H / 2)
            k = 1 - 0.18 * (dx * dx + dy * dy)
            px[x, y] = (int(255 * k), int(246 * k), int(228 * k))
    return image


def tube(colour, active):
    image = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    rim = (255, 240, 200, 255) if active else (90, 70, 50, 255)
    d.rounded_rectangle([2, 2, 37, 37], radius=8, fill=rim)
    d.rounded_rectangle([6, 6, 33, 33], radius=6, fill=colour + (255,))
    return image


def eraser(active):
    image = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    rim = (255, 240, 200, 255) if active else (90, 70, 50, 255)
    d.rounded_rectangle([2, 2, 37, 37], radius=8, fill=rim)
    d.polygon([(8, 26), (22, 10), (32, 18), (18, 34)], fill=(240, 170, 180, 255))
    d.polygon([(8, 26), (14, 20), (24, 28), (18, 34)], fill=(250, 250, 250, 255))
    return image


def brush_cursor(colour):
    image = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.line([(4, 20), (20, 4)], fill=(120, 80, 40, 255), width=4)
    d.ellipse([0, 16, 8, 23], fill=colour + (255,), outline=(40, 30, 20, 255))
    return image


def eraser_cursor():
    image = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
    ImageDraw.Draw(image).rectangle([0, 8, 15, 23], fill=(240, 170, 180, 255), outline=(60, 40, 40, 255))
    return image


def main():
    save(mask(), "mask.png")
    save(lighting(), "lighting.png")
    for i, colour in enumerate(TUBES):
        save(tube(colour, False), "tube_%d.png" % i)
        save(tube(colour, True), "tube_%d_active.png" % i)
        save(brush_cursor(colour), "cursor_%d.png" % i)
    save(eraser(False), "eraser.png")
    save(eraser(True), "eraser_active.png")
    save(eraser_cursor(), "cursor_eraser.png")


if __name__ == "__main__":
    main()
