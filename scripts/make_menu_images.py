#!/usr/bin/python3
"""Makes the pictures of the loading screen and the main menu with Pillow: the three loading
animations (data/gui/screens/loading/animation0..2: a ship's wheel drawn here, openclipart's
lighthouse with a drawn beam, openclipart's gull flapping), the menu's title picture and the
brackets beside the button under the pointer, and the menu's small logos (the start's logos
scaled down). The openclipart sources are listed in
data/gui/screens/loading/SOURCES.txt; Debian's openclipart-png is needed only to make them again.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
CLIPART = "/usr/share/openclipart/png"
LIGHTHOUSE = CLIPART + "/transportation/lighthouse_matthew_gates_.png"
GULL = CLIPART + "/animals/birds/seagull_nicu_buculei_01.png"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"


def save(image, *parts):
    path = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def wheel_frame(size, angle):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    c = size / 2
    wood = (176, 118, 58, 255)
    dark = (110, 70, 30, 255)
    for k in range(8):
        a = angle + k * math.pi / 4
        x0, y0 = c + math.cos(a) * 10, c + math.sin(a) * 10
        x1, y1 = c + math.cos(a) * (c - 2), c + math.sin(a) * (c - 2)
        d.line([(x0, y0), (x1, y1)], fill=dark, width=6)
        d.ellipse([x1 - 5, y1 - 5, x1 + 5, y1 + 5], fill=wood)
    r = c * 0.68
    d.ellipse([c - r, c - r, c + r, c + r], outline=wood, width=8)
    d.ellipse([c - 12, c - 12, c + 12, c + 12], fill=wood, outline=dark, width=3)
    return image


def vertical_strip(frames):
    w, h = frames[0].size
    strip = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, frame in enumerate(frames):
        strip.paste(frame, (0, i * h))
    return strip


def lighthouse():
    tower = Image.open(LIGHTHOUSE).convert("RGBA")
    tower = tower.crop(tower.getbbox())
    tower.thumbnail((120, 200))
    image = Image.new("RGBA", (420, 200), (0, 0, 0, 0))
    beam = Image.new("RGBA", image.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(beam)
    top = 200 - tower.height + 16
    d.polygon([(110, top), (420, top - 40), (420, top + 50)], fill=(255, 240, 170, 110))
    image.alpha_composite(beam)
    image.alpha_composite(tower, (60 - tower.width // 2 + 40, 200 - tower.height))
    return image


def gulls():
    bird = Image.open(GULL).convert("RGBA")
    bird = bird.crop(bird.getbbox())
    bird.thumbnail((64, 64))
    frames = []
    for k in range(4):
        squash = [1.0, 0.8, 0.6, 0.8][k]
        flap = bird.resize((bird.width, max(1, int(bird.height * squash))))
        frame = Image.new("RGBA", (180, 80), (0, 0, 0, 0))
        frame.alpha_composite(flap, (4, 40 - flap.height // 2))
        small = flap.resize((flap.width * 2 // 3, flap.height * 2 // 3))
        frame.alpha_composite(small, (110, 30 - small.height // 2 + (k % 2) * 4))
        frames.append(frame)
    return vertical_strip(frames)


def menu_title():
    image = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    font = ImageFont.truetype(SERIF, 64)
    text = "Hidden Harbour"
    w = d.textlength(text, font=font)
    d.text(((1024 - w) / 2 + 3, 63), text, font=font, fill=(20, 30, 50, 200))
    d.text(((1024 - w) / 2, 60), text, font=font, fill=(255, 232, 170, 255))
    d.line([(312, 146), (712, 146)], fill=(255, 232, 170, 255), width=2)
    return image


def bracket(mirror):
    image = Image.new("RGBA", (24, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.line([(20, 4), (6, 24), (20, 44)], fill=(255, 220, 140, 255), width=4)
    return image.transpose(Image.FLIP_LEFT_RIGHT) if mirror else image


def small_logo(name):
    logo = Image.open(os.path.join(ROOT, "logo", name + ".png")).convert("RGBA")
    return logo.resize((160, 120), Image.LANCZOS).crop((0, 20, 160, 100))


def main():
    save(vertical_strip([wheel_frame(96, k * math.pi / 32) for k in range(8)]), "gui", "screens", "loading",
         "animation0.png")
    save(lighthouse(), "gui", "screens", "loading", "animation1.png")
    save(gulls(), "gui", "screens", "loading", "animation2.png")
    save(menu_title(), "gui", "backgrounds", "menu-title.png")
    save(bracket(False), "gui", "buttons", "main-menu-bracket-left.png")
    save(bracket(True), "gui", "buttons", "main-menu-bracket-right.png")
    save(small_logo("publisher"), "gui", "menu", "logo_publisher.png")
    save(small_logo("developer"), "gui", "menu", "logo_developer.png")


if __name__ == "__main__":
    main()
