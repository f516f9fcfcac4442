#!/usr/bin/python3
"""Makes the galleries' rooms with Pillow: one room per chapter of the demo campaign
(data/gui/screens/GalleryScreen/background_for_chapter_0..2) and the common room of the gallery of
all chapters (.../background), each a wall and a floor of its own colours with a gilt frame around
the picture box and an openclipart plant and lamp beside it. The rooms are drawn so that a room
and its mirror image meet at their edges. The openclipart sources are listed in
data/gui/screens/GalleryScreen/SOURCES.txt; Debian's openclipart-png is needed only to make them
again.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
FOLDER = os.path.join(ROOT, "gui", "screens", "GalleryScreen")
CLIPART = "/usr/share/openclipart/png"
SOURCES = ["plants/cactus_linda_kim_01.png", "office/lamp_sergio_luiz_araujo__01.png"]
W, H = 1024, 768
BOX = (272, 170, 272 + 480, 170 + 360)  # the common skin's picture_box_dst
ROOMS = {
    "background_for_chapter_0": ((86, 118, 140), (62, 48, 36)),   # the harbour: sea-blue wall
    "background_for_chapter_1": ((150, 120, 84), (88, 60, 40)),   # the town: ochre wall
    "background_for_chapter_2": ((96, 72, 96), (52, 38, 44)),     # the manor: plum wall
    "background": ((120, 112, 100), (70, 58, 48)),                # every chapter
}


def clipart(name, height):
    image = Image.open(os.path.join(CLIPART, name)).convert("RGBA")
    return image.resize((max(1, image.width * height // image.height), height), Image.LANCZOS)


def room(wall, floor):
    image = Image.new("RGBA", (W, H), wall + (255,))
    d = ImageDraw.Draw(image)
    for x in range(0, W, 64):  # wallpaper stripes, even across the mirror seam
        d.rectangle([x, 0, x + 31, 600], fill=tuple(min(255, c + 10) for c in wall) + (255,))
    d.rectangle([0, 600, W, H], fill=floor + (255,))
    d.rectangle([0, 596, W, 604], fill=tuple(c // 2 for c in floor) + (255,))
    left, top, right, bottom = BOX
    for k, colour in enumerate([(120, 84, 20), (212, 170, 60), (240, 206, 110), (180, 130, 40)]):
        m = 24 - k * 6
        d.rectangle([left - m, top - m, right + m - 1, bottom + m - 1], fill=colour + (255,))
    d.rectangle([left, top, right - 1, bottom - 1], fill=(20, 16, 12, 255))
    plant = clipart(SOURCES[0], 200)
    image.alpha_composite(plant, (90, 640 - plant.height))
    lamp = clipart(SOURCES[1], 260)
    image.alpha_composite(lamp, (W - 90 - lamp.width, 620 - lamp.height))
    return image


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, (wall, floor) in ROOMS.items():
        room(wall, floor).convert("RGB").save(os.path.join(FOLDER, name + ".png"), optimize=True)
    with open(os.path.join(FOLDER, "SOURCES.txt"), "w") as f:
        f.write("Drawn by scripts/make_gallery_images.py with these openclipart-png pictures "
                "(public domain):\n")
        for source in SOURCES:
            f.write(CLIPART + "/" + source + "\n")


if __name__ == "__main__":
    main()
