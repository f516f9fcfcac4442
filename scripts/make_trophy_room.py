#!/usr/bin/python3
"""Makes the trophy room's pictures and sounds with Pillow and sox: the trophies (ship models,
lamps, paintings) under data/gui/trophy/ with their shop icons under data/gui/trophy/icons/, the
two rooms they stand in (data/gui/trophy/backgrounds/), the shop's sliding panel, its slot plate,
the panel's toggle tab and the slot arrows, the rope drawn over the room when it is only looked
at, and the room's four sounds under data/sound/game/TrophyScreen/.

Trophies are public-domain clip art from Debian's openclipart-png set on stands and in frames of
our own; the rooms and the shop are painted here. Sources are listed in
data/gui/trophy/SOURCES.txt. The same run gives the same bytes (sox runs in its repeatable mode).

    /usr/bin/python3 scripts/make_trophy_room.py
"""
import os
import random
import subprocess

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
TROPHY = os.path.join(DATA, "gui", "trophy")
SOUND = os.path.join(DATA, "sound", "game", "TrophyScreen")
CLIPART = "/usr/share/openclipart/png"
W, H = 1024, 768

SOURCES = {
    "sloop": "transportation/boating/boat_jarno_vasamaa_.png",
    "schooner": "transportation/boating/boat_jarno_vasamaa1.png",
    "bottle": "transportation/vehicles/the_mad_little_ship_core_01.png",
    "lantern": "tools/hurricane_lamp_ganson.png",
    "brass": "tools/lampada_di_aladino_alad_01.png",
    "candle": "unsorted/candela.png",
    "lighthouse": "transportation/vehicles/lighthouse_01.png",
    "gull": "animals/birds/gull_marcelo_staudt_01.png",
    "sunset": "transportation/boating/sailing_sunset.png",
    "cliff": "plants/trees/tree_01.png",
}

# The rooms share one plan, so that a trophy's place fits either room: where the shelf, the
# sideboard and the nails of the two paintings are. The skin's trophy positions follow it.
SHELF = (560, 400, 990)  # left, top, right
SIDEBOARD = (250, 500, 610)  # left, top, right
WAINSCOT, FLOOR = 470, 560
NAILS = [(570, 44), (840, 64)]
WINDOW = (262, 70, 412, 320)

WOOD = (120, 78, 40, 255)
WOOD_DARK = (78, 48, 24, 255)
WOOD_LIGHT = (160, 112, 62, 255)
GILT = (200, 160, 70, 255)
GILT_DARK = (130, 96, 36, 255)
PAPER = (236, 222, 188, 255)
INK = (92, 64, 34, 255)


def save(image, *parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def clipart(name, box):
    image = Image.open(os.path.join(CLIPART, SOURCES[name])).convert("RGBA")
    image = image.crop(image.getbbox())
    scale = min(box[0] / image.width, box[1] / image.height)
    size = (max(1, round(image.width * scale)), max(1, round(image.height * scale)))
    return image.resize(size, Image.LANCZOS)


def canvas(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def stand_bottom(art, size, base_height=0):
    """The art centred across a canvas of the size, standing on its bottom edge (above a base)."""
    image = canvas(size)
    image.alpha_composite(art, ((size[0] - art.width) // 2, size[1] - base_height - art.height))
    return image


# --- the trophies -------------------------------------------------------------------------------

def model_stand(image, width, height=18):
    """A ship model's cradle: two turned posts on a polished plinth along the canvas's bottom."""
    d = ImageDraw.Draw(image)
    cx = image.width // 2
    left, right = cx - width // 2, cx + width // 2
    bottom = image.height - 1
    d.rounded_rectangle([left, bottom - 10, right, bottom], 3, fill=WOOD_DARK)
    d.rectangle([left + 4, bottom - 12, right - 4, bottom - 9], fill=WOOD_LIGHT)
    for x in (cx - width // 4, cx + width // 4):
        d.rectangle([x - 3, bottom - height, x + 3, bottom - 10], fill=GILT_DARK)
        d.ellipse([x - 6, bottom - height - 4, x + 6, bottom - height + 4], fill=GILT)


def ship(name, box, size, stand_width):
    art = clipart(name, box)
    image = stand_bottom(art, size, base_height=14)
    model_stand(image, stand_width)
    return image


def ship_bottle():
    art = clipart("bottle", (190, 80))
    image = stand_bottom(art, (200, 100), base_height=10)
    d = ImageDraw.Draw(image)
    # Two wooden chocks on a board keep the bottle from rolling.
    for x in (56, 144):
        d.rounded_rectangle([x - 16, 82, x + 16, 95], 4, fill=WOOD_DARK)
    d.rectangle([24, 94, 176, 99], fill=WOOD)
    return image


def lamp(name, box, size, glow_box=None):
    art = clipart(name, box)
    image = stand_bottom(art, size)
    if glow_box is None:
        return image
    glow = canvas(size)
    ImageDraw.Draw(glow).ellipse(glow_box, fill=(255, 220, 120, 70))
    glow = glow.filter(ImageFilter.GaussianBlur(14))
    glow.alpha_composite(image)
    return glow


def candle_stand():
    art = Image.open(os.path.join(CLIPART, SOURCES["candle"])).convert("RGBA")
    art = art.crop(art.getbbox())
    # The candle alone, without the clip art's own holder: it stands in a gilt one of ours.
    art = art.crop((0, 0, art.width, art.height * 89 // 100))
    art = art.crop(art.getbbox())
    art = art.resize((max(1, round(art.width * 150 / art.height)), 150), Image.LANCZOS)
    image = canvas((80, 220))
    image.alpha_composite(art, ((80 - art.width) // 2, 220 - 66 - art.height + 4))
    d = ImageDraw.Draw(image)
    d.ellipse([22, 150, 58, 162], fill=GILT)
    d.rectangle([36, 160, 44, 210], fill=GILT_DARK)
    d.ellipse([30, 180, 50, 190], fill=GILT)
    d.rounded_rectangle([14, 208, 66, 219], 4, fill=GILT_DARK)
    return image


def frame(inner, size, border=16):
    """A gilt frame of the size around the inner picture, which is cropped to fill it."""
    w, h = size[0] - 2 * border, size[1] - 2 * border
    scale = max(w / inner.width, h / inner.height)
    inner = inner.resize((max(w, round(inner.width * scale)), max(h, round(inner.height * scale))), Image.LANCZOS)
    left, top = (inner.width - w) // 2, (inner.height - h) // 2
    inner = inner.crop((left, top, left + w, top + h))
    image = canvas(size)
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, size[0] - 1, size[1] - 1], fill=GILT_DARK)
    d.rectangle([3, 3, size[0] - 4, size[1] - 4], fill=GILT)
    d.rectangle([border - 5, border - 5, size[0] - border + 4, size[1] - border + 4], fill=GILT_DARK)
    backing = Image.new("RGBA", (w, h), (240, 232, 210, 255))
    backing.alpha_composite(inner)
    image.paste(backing, (border, border))
    # Light from the upper left on the moulding.
    d.line([(3, 3), (size[0] - 4, 3)], fill=(240, 210, 130, 255), width=2)
    d.line([(3, 3), (3, size[1] - 4)], fill=(240, 210, 130, 255), width=2)
    return image


def sea_picture(size):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 255))
    d = ImageDraw.Draw(image)
    horizon = h * 3 // 5
    for y in range(h):
        if y < horizon:
            t = y / horizon
            colour = (int(110 + 110 * t), int(160 + 60 * t), int(210 + 30 * t), 255)
        else:
            t = (y - horizon) / (h - horizon)
            colour = (int(40 + 20 * t), int(100 - 30 * t), int(150 - 40 * t), 255)
        d.line([(0, y), (w, y)], fill=colour)
    for y in range(horizon + 6, h, 9):
        for x in range((y * 7) % 23, w, 31):
            d.line([(x, y), (x + 10, y)], fill=(200, 225, 240, 255))
    return image, horizon


def painting_harbour():
    picture, horizon = sea_picture((400, 300))
    tower = clipart("lighthouse", (120, 200))
    picture.alpha_composite(tower, (250, horizon + 20 - tower.height))
    gull = clipart("gull", (50, 40))
    picture.alpha_composite(gull, (90, 60))
    picture.alpha_composite(gull.transpose(Image.FLIP_LEFT_RIGHT).resize((34, 27), Image.LANCZOS), (170, 96))
    return frame(picture, (240, 180))


def painting_sunset():
    art = clipart("sunset", (400, 300))
    picture = Image.new("RGBA", art.size, (250, 240, 220, 255))
    picture.alpha_composite(art)
    return frame(picture, (160, 130), border=13)


def painting_cliff():
    w, h = 400, 300
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    d = ImageDraw.Draw(picture)
    for y in range(h):
        t = y / h
        d.line([(0, y), (w, y)], fill=(int(60 + 180 * t), int(50 + 90 * t), int(110 - 40 * t), 255))
    d.ellipse([250, 150, 330, 230], fill=(255, 200, 90, 255))
    tree = clipart("cliff", (380, 280))
    picture.alpha_composite(tree, (w - tree.width, h - tree.height))
    return frame(picture, (240, 180))


TROPHIES = {
    "ship_sloop": lambda: ship("sloop", (140, 170), (160, 200), 110),
    "ship_schooner": lambda: ship("schooner", (230, 180), (240, 210), 170),
    "ship_bottle": ship_bottle,
    "lamp_lantern": lambda: lamp("lantern", (90, 150), (150, 160), (35, 30, 115, 130)),
    "lamp_brass": lambda: lamp("brass", (150, 100), (150, 160)),
    "lamp_candle": candle_stand,
    "painting_harbour": painting_harbour,
    "painting_sunset": painting_sunset,
    "painting_cliff": painting_cliff,
}


def icon(picture, size=72):
    art = picture.crop(picture.getbbox())
    scale = min((size - 4) / art.width, (size - 4) / art.height)
    art = art.resize((max(1, round(art.width * scale)), max(1, round(art.height * scale))), Image.LANCZOS)
    image = canvas((size, size))
    image.alpha_composite(art, ((size - art.width) // 2, (size - art.height) // 2))
    return image


# --- the rooms ----------------------------------------------------------------------------------

def room(wall, stripe, wainscot, floor, rug, view):
    rng = random.Random(79)
    image = Image.new("RGBA", (W, H), wall)
    d = ImageDraw.Draw(image)
    for x in range(0, W, 48):
        d.rectangle([x, 0, x + 16, WAINSCOT], fill=stripe)
    # Picture rail and skirting.
    d.rectangle([0, 26, W, 32], fill=WOOD)
    d.rectangle([0, WAINSCOT, W, FLOOR], fill=wainscot)
    for x in range(12, W, 128):
        d.rectangle([x, WAINSCOT + 14, x + 104, FLOOR - 14], outline=WOOD_DARK, width=3)
    d.rectangle([0, WAINSCOT - 6, W, WAINSCOT], fill=WOOD_DARK)
    # Floor boards, lighter towards the viewer.
    for y in range(FLOOR, H):
        t = (y - FLOOR) / (H - FLOOR)
        d.line([(0, y), (W, y)], fill=tuple(int(c * (0.8 + 0.3 * t)) for c in floor[:3]) + (255,))
    for row, y in enumerate(range(FLOOR, H, 26)):
        d.line([(0, y), (W, y)], fill=WOOD_DARK, width=2)
        for x in range((row * 97) % 211, W, 211):
            d.line([(x, y), (x, y + 26)], fill=WOOD_DARK, width=2)
    for _ in range(400):
        x, y = rng.randrange(W), rng.randrange(FLOOR, H)
        d.line([(x, y), (x + rng.randrange(10, 40), y)], fill=WOOD_DARK[:3] + (70,))
    # A rug in front of the sideboard.
    d.ellipse([300, 640, 860, 740], fill=rug)
    d.ellipse([316, 648, 844, 732], outline=GILT_DARK, width=4)
    view(image)
    # The wall shelf of the ship models with its brackets.
    left, top, right = SHELF
    d.rectangle([left, top, right, top + 14], fill=WOOD)
    d.rectangle([left, top, right, top + 3], fill=WOOD_LIGHT)
    for x in (left + 40, right - 40):
        d.polygon([(x - 6, top + 14), (x + 6, top + 14), (x + 6, top + 60)], fill=WOOD_DARK)
    # The sideboard of the lamps and the bottle.
    left, top, right = SIDEBOARD
    d.rectangle([left, top, right, top + 14], fill=WOOD_LIGHT)
    d.rectangle([left + 10, top + 14, right - 10, top + 110], fill=WOOD)
    drawer = (right - left - 20) // 3
    for x in range(left + 10, left + 10 + 3 * drawer, drawer):
        d.rectangle([x + 6, top + 24, x + drawer - 6, top + 100], outline=WOOD_DARK, width=3)
        d.ellipse([x + drawer // 2 - 4, top + 56, x + drawer // 2 + 4, top + 64], fill=GILT)
    for x in (left + 14, right - 24):
        d.rectangle([x, top + 110, x + 10, top + 128], fill=WOOD_DARK)
    # The nails the paintings hang from, so that their empty places look meant.
    for x, y in NAILS:
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(60, 60, 60, 255))
    shade = canvas((W, H))
    ImageDraw.Draw(shade).rectangle([SHELF[0] + 4, SHELF[1] + 14, SHELF[2] - 4, SHELF[1] + 24], fill=(0, 0, 0, 70))
    image.alpha_composite(shade.filter(ImageFilter.GaussianBlur(5)))
    return image.convert("RGB")


def sea_window(image):
    left, top, right, bottom = WINDOW
    view, _ = sea_picture((right - left, bottom - top))
    image.paste(view, (left, top))
    d = ImageDraw.Draw(image)
    d.rectangle([left - 10, top - 10, right + 10, bottom + 10], outline=WOOD, width=10)
    d.line([((left + right) // 2, top), ((left + right) // 2, bottom)], fill=WOOD, width=6)
    d.line([(left, (top + bottom) // 2), (right, (top + bottom) // 2)], fill=WOOD, width=6)
    d.rectangle([left - 20, bottom + 10, right + 20, bottom + 20], fill=WOOD_LIGHT)


def mirror(image):
    # The manor's room: a tall mirror stands where the harbour room has its window.
    left, top, right, bottom = WINDOW
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([left - 12, top - 12, right + 12, bottom + 12], 30, fill=GILT_DARK)
    glass = Image.new("RGBA", image.size, (170, 190, 196, 255))
    g = ImageDraw.Draw(glass)
    for k in range(-60, right - left, 22):
        g.line([(left + k, bottom), (left + k + 60, top)], fill=(205, 220, 224, 255), width=3)
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([left, top, right, bottom], 24, fill=255)
    image.paste(glass, (0, 0), mask)


def rope():
    """Brass posts and a red velvet rope across the front of the room."""
    image = canvas((W, 168))
    d = ImageDraw.Draw(image)
    posts = [60, 330, 600, 870]
    for a, b in zip(posts, posts[1:]):
        points = []
        for k in range(41):
            t = k / 40
            points.append((a + (b - a) * t, 40 + 50 * 4 * t * (1 - t)))
        d.line(points, fill=(150, 20, 30, 255), width=9)
        d.line([(x, y - 3) for x, y in points], fill=(200, 60, 60, 255), width=2)
    for x in posts:
        d.rectangle([x - 6, 34, x + 6, 156], fill=GILT)
        d.ellipse([x - 12, 22, x + 12, 46], fill=GILT)
        d.rounded_rectangle([x - 24, 150, x + 24, 166], 6, fill=GILT_DARK)
    return image


# --- the shop -----------------------------------------------------------------------------------

def panel():
    rng = random.Random(134)
    # The grain on a layer of its own laid over the wood: it darkens the wood, and the panel stays
    # opaque (drawn straight onto the wood, its translucent lines would let the room show through).
    grain = canvas((220, H))
    g = ImageDraw.Draw(grain)
    for _ in range(260):
        y = rng.randrange(H)
        g.line([(rng.randrange(0, 200), y), (rng.randrange(20, 220), y + rng.randrange(-2, 3))],
               fill=WOOD_DARK[:3] + (90,))
    image = Image.alpha_composite(Image.new("RGBA", (220, H), WOOD), grain)
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, 219, H - 1], outline=WOOD_DARK, width=6)
    d.rectangle([8, 8, 211, H - 9], outline=GILT_DARK, width=2)
    # Screws at the corners; nothing else, as the room draws nothing on the panel but its slots
    # (the purse line is the room's own, at its place on the screen).
    for x, y in ((18, 18), (202, 18), (18, H - 18), (202, H - 18)):
        d.ellipse([x - 4, y - 4, x + 4, y + 4], fill=GILT_DARK)
    return image


def slot_background():
    image = canvas((180, 156))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, 179, 155], 12, fill=GILT_DARK)
    d.rounded_rectangle([4, 4, 175, 151], 10, fill=PAPER, outline=GILT, width=2)
    d.rounded_rectangle([52, 40, 128, 116], 8, fill=(222, 204, 160, 255))
    return image


def tab(direction, fill, arrow):
    """The panel's toggle: a tab on its right edge with an arrow to the way the panel will go."""
    image = canvas((32, 80))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([-12, 0, 31, 79], 10, fill=fill, outline=WOOD_DARK, width=3)
    if direction > 0:
        d.polygon([(10, 26), (24, 40), (10, 54)], fill=arrow)
    else:
        d.polygon([(22, 26), (8, 40), (22, 54)], fill=arrow)
    return image


def arrow(direction, fill):
    image = canvas((24, 32))
    d = ImageDraw.Draw(image)
    if direction > 0:
        d.polygon([(3, 2), (21, 16), (3, 30)], fill=fill, outline=INK)
    else:
        d.polygon([(21, 2), (3, 16), (21, 30)], fill=fill, outline=INK)
    return image


# --- the sounds ---------------------------------------------------------------------------------

def sounds():
    os.makedirs(SOUND, exist_ok=True)
    effects = {
        # A shimmer as a bought trophy fades in with its stars.
        "trophy_appear_effect": "synth 1.0 pluck 1319 pluck 1568 pluck 1976 delay 0 0.12 0.24 remix - "
                                "fade 0 1.0 0.6 vol 0.6",
        # A soft tap as the pointer comes onto a trophy that can be bought.
        "trophy_by_cursor": "synth 0.12 pluck 1760 fade 0 0.12 0.08 vol 0.4",
        # A wooden slide as the shop comes in, and the same falling as it goes.
        "BuyInterface_start_appear": "synth 0.45 brownnoise lowpass 1200 synth 0.45 sine amod 300-700 "
                                     "fade 0.05 0.45 0.2 vol 0.5",
        "BuyInterface_start_disappear": "synth 0.45 brownnoise lowpass 1200 synth 0.45 sine amod 700-300 "
                                        "fade 0.05 0.45 0.2 vol 0.5",
    }
    for name, effect in effects.items():
        subprocess.run(["sox", "-R", "-n", "-r", "22050", "-c", "1", "-C", "3",
                        os.path.join(SOUND, name + ".ogg")] + effect.split(), check=True)


def main():
    for name, make in TROPHIES.items():
        picture = make()
        save(picture, "gui", "trophy", name + ".png")
        save(icon(picture), "gui", "trophy", "icons", name + ".png")
    save(room((236, 222, 190, 255), (226, 208, 172, 255), (110, 70, 38, 255), (150, 100, 56, 255), (130, 40, 40, 255),
              sea_window),
         "gui", "trophy", "backgrounds", "harbour.png")
    save(room((170, 190, 150, 255), (156, 178, 136, 255), (82, 58, 40, 255), (120, 80, 50, 255), (40, 70, 110, 255), mirror),
         "gui", "trophy", "backgrounds", "manor.png")
    save(rope(), "gui", "trophy", "backgrounds", "view_rope.png")
    save(panel(), "gui", "trophy", "buy_interface.png")
    save(slot_background(), "gui", "trophy", "slot_background.png")
    for name, direction in (("show", 1), ("hide", -1)):
        save(tab(direction, WOOD, GILT), "gui", "trophy", "buttons", "%s_normal.png" % name)
        save(tab(direction, WOOD_LIGHT, (255, 230, 150, 255)), "gui", "trophy", "buttons", "%s_active.png" % name)
        save(tab(direction, WOOD_DARK, (255, 230, 150, 255)), "gui", "trophy", "buttons", "%s_selected.png" % name)
    save(tab(1, (110, 100, 90, 255), (160, 150, 140, 255)), "gui", "trophy", "buttons", "show_disabled.png")
    for name, direction in (("left", -1), ("right", 1)):
        save(arrow(direction, GILT), "gui", "trophy", "buttons", "%s_normal.png" % name)
        save(arrow(direction, (255, 220, 120, 255)), "gui", "trophy", "buttons", "%s_active.png" % name)
        save(arrow(direction, (170, 160, 150, 120)), "gui", "trophy", "buttons", "%s_disabled.png" % name)
    with open(os.path.join(TROPHY, "SOURCES.txt"), "w") as out:
        out.write("Composed by scripts/make_trophy_room.py from Debian's openclipart-png (public domain):\n")
        for name, path in SOURCES.items():
            out.write("  %s: %s\n" % (name, path))
        out.write("The rooms, stands, frames, the shop's panel, plates, tabs and arrows are drawn by the script.\n")
    sounds()


main()
