#!/usr/bin/python3
"""Draws the rooms of five demo levels with Pillow: the pantry, the study, the attic, the twins'
bedroom and the sail loft, each 1024 x 768 behind everything (data/gui/objects/<level>_background.png),
with the fronts of the baskets, crocks and crates that partly hide what lies in them as pictures of
their own (<level>_front_<n>.png, drawn over the objects). Walls, floors and furniture are our own
shapes; a few props come from Debian's openclipart-png (listed in data/gui/objects/SOURCES.txt).
The play field ends at row 584, where the head-up display begins: what is to be found stands on
the shelves, tables and floor above it. The same run always gives the same bytes.

    /usr/bin/python3 scripts/make_demo_rooms.py
"""
import os

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "gui", "objects")
CLIPART = "/usr/share/openclipart/png"
W, H = 1024, 768
# The colours a room is cut down to: flat areas and few colours keep the files small.
COLOURS = 96

WOOD = (132, 88, 50)
WOOD_DARK = (92, 60, 34)
WOOD_LIGHT = (166, 118, 72)

used_clipart = []


def clipart(image, room, path, box_xy, height):
    """Pastes an openclipart picture scaled to `height` with its top-left at `box_xy`, and notes it
    among the room's sources."""
    piece = Image.open(os.path.join(CLIPART, path)).convert("RGBA")
    bbox = piece.getbbox()
    if bbox:
        piece = piece.crop(bbox)
    width = max(1, round(piece.width * height / piece.height))
    piece = piece.resize((width, height), Image.LANCZOS)
    image.paste(piece, box_xy, piece)
    used_clipart.append((path, room))


def planks(d, box, colour, step, vertical=True, seam=None):
    """Boards side by side, a darker seam between each two."""
    x0, y0, x1, y1 = box
    d.rectangle(box, fill=colour)
    seam = seam or tuple(max(0, c - 28) for c in colour)
    if vertical:
        for i, x in enumerate(range(x0, x1, step)):
            shade = tuple(c + (6 if i % 3 == 0 else -4 if i % 3 == 1 else 0) for c in colour)
            d.rectangle((x, y0, min(x + step, x1), y1), fill=shade)
            d.line((x, y0, x, y1), fill=seam, width=2)
    else:
        for i, y in enumerate(range(y0, y1, step)):
            shade = tuple(c + (6 if i % 3 == 0 else -4 if i % 3 == 1 else 0) for c in colour)
            d.rectangle((x0, y, x1, min(y + step, y1)), fill=shade)
            d.line((x0, y, x1, y), fill=seam, width=2)


def floor_boards(d, top, colour, vanish_x=512):
    """A wooden floor from `top` to the bottom, its boards running towards the back wall."""
    d.rectangle((0, top, W, H), fill=colour)
    seam = tuple(max(0, c - 30) for c in colour)
    for x in range(-1200, W + 1300, 90):
        d.line((vanish_x + (x - vanish_x) * 0.35, top, x, H), fill=seam, width=2)
    for i, y in enumerate((top + 40, top + 110, top + 220)):
        d.line((0, y, W, y), fill=seam, width=1)


def shelf(d, x0, x1, y, depth=10, colour=WOOD):
    """A shelf whose top surface is the row `y`: its top seen a little from above, its front edge
    and two brackets."""
    light = tuple(min(255, c + 30) for c in colour)
    dark = tuple(max(0, c - 40) for c in colour)
    d.rectangle((x0, y - depth, x1, y), fill=light)
    d.rectangle((x0, y, x1, y + 12), fill=colour, outline=dark)
    d.rectangle((x0 + 4, y + 13, x1 - 4, y + 20), fill=tuple(max(0, c - 70) for c in colour))
    for bx in (x0 + 24, x1 - 36):
        d.polygon([(bx, y + 12), (bx + 12, y + 12), (bx + 12, y + 46)], fill=dark)


def table(d, x0, x1, top, front, legs_to, colour=WOOD):
    """A table whose top surface runs from row `top` (back edge) to `front`, with its apron and legs."""
    light = tuple(min(255, c + 34) for c in colour)
    dark = tuple(max(0, c - 44) for c in colour)
    d.polygon([(x0 + 16, top), (x1 - 16, top), (x1, front), (x0, front)], fill=light)
    d.rectangle((x0, front, x1, front + 16), fill=colour, outline=dark)
    d.rectangle((x0 + 8, front + 16, x1 - 8, front + 40), fill=dark)
    for lx in (x0 + 6, x1 - 26):
        d.rectangle((lx, front + 16, lx + 20, legs_to), fill=colour, outline=dark)


def window(d, box, sky_top, sky_bottom, frame=(238, 232, 214), panes=(2, 2)):
    """A window with sky behind its panes, a frame, its bars and a sill."""
    x0, y0, x1, y1 = box
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0)
        d.line((x0, y, x1, y), fill=tuple(round(a + (b - a) * t) for a, b in zip(sky_top, sky_bottom)))
    d.rectangle(box, outline=frame, width=10)
    cols, rows = panes
    for i in range(1, cols):
        x = x0 + (x1 - x0) * i // cols
        d.rectangle((x - 3, y0, x + 3, y1), fill=frame)
    for i in range(1, rows):
        y = y0 + (y1 - y0) * i // rows
        d.rectangle((x0, y - 3, x1, y + 3), fill=frame)
    d.rectangle((x0 - 14, y1, x1 + 14, y1 + 12), fill=tuple(c - 30 for c in frame))


def light(image, centre, radius, colour, strength):
    """A soft pool of light added over the room."""
    glow = Image.new("L", image.size, 0)
    gd = ImageDraw.Draw(glow)
    cx, cy = centre
    gd.ellipse((cx - radius, cy - radius * 0.7, cx + radius, cy + radius * 0.7), fill=strength)
    glow = glow.filter(ImageFilter.GaussianBlur(radius / 3))
    tint = Image.new("RGB", image.size, colour)
    return Image.composite(tint, image, glow)


def shade_corners(image, strength=70):
    """Darkens the room towards its edges, as a lamp-lit room looks."""
    mask = Image.new("L", image.size, strength)
    ImageDraw.Draw(mask).ellipse((-120, -160, W + 120, H + 160), fill=0)
    mask = mask.filter(ImageFilter.GaussianBlur(90))
    return Image.composite(Image.new("RGB", image.size, (20, 14, 10)), image, mask)


def save_room(image, name):
    image = image.convert("RGB").quantize(COLOURS, method=Image.MEDIANCUT, dither=Image.NONE).convert("RGB")
    image.save(os.path.join(OUT, name + "_background.png"), optimize=True)


def save_front(image, name):
    image.crop(image.getbbox()).save(os.path.join(OUT, name + ".png"), optimize=True)


def basket_front(width, height, colour=(176, 130, 70)):
    """The front of a wicker basket: woven rows and a rim."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    dark = tuple(c - 50 for c in colour) + (255,)
    d.rounded_rectangle((0, 8, width - 1, height - 1), radius=14, fill=colour + (255,), outline=dark, width=2)
    for y in range(16, height - 6, 9):
        for x in range(4 + (y // 9 % 2) * 8, width - 8, 16):
            d.arc((x, y - 3, x + 14, y + 6), 0, 180, fill=dark, width=2)
    d.rounded_rectangle((0, 0, width - 1, 14), radius=7, fill=tuple(c + 20 for c in colour) + (255,), outline=dark,
                        width=2)
    return image


def pantry():
    image = Image.new("RGB", (W, H), (214, 198, 160))
    d = ImageDraw.Draw(image)
    # Whitewashed plaster above a board wainscot, flagstones under the counter.
    for y in range(0, 420, 6):
        d.line((0, y, W, y), fill=(214 - y // 40, 198 - y // 40, 160 - y // 40))
    planks(d, (0, 420, W, 600), (150, 108, 66), 44)
    d.rectangle((0, 414, W, 422), fill=(112, 78, 44))
    d.rectangle((0, 600, W, H), fill=(120, 116, 108))
    for y in range(600, H, 56):
        for x in range(-40 + (y // 56 % 2) * 60, W, 120):
            d.rectangle((x + 2, y + 2, x + 116, y + 52), fill=(138, 132, 122))
    window(d, (800, 50, 960, 240), (150, 196, 236), (214, 230, 240))
    # Two long shelves with the pantry's own jars and crocks.
    shelf(d, 30, 720, 200)
    shelf(d, 30, 720, 345)
    jar_colours = [(196, 96, 60), (226, 176, 60), (150, 60, 90), (110, 150, 70)]
    for i, x in enumerate(range(560, 712, 38)):
        c = jar_colours[i % 4]
        d.rounded_rectangle((x, 146, x + 30, 198), radius=6, fill=c, outline=(70, 50, 40))
        d.rectangle((x + 3, 140, x + 27, 150), fill=(220, 210, 190), outline=(120, 100, 80))
    for x in (40, 620):
        d.ellipse((x, 292, x + 70, 344), fill=(186, 160, 120), outline=(120, 96, 70), width=2)
        d.rectangle((x + 8, 280, x + 62, 300), fill=(196, 170, 128), outline=(120, 96, 70))
    # The rack for ladles under the window.
    d.rectangle((770, 290, 990, 298), fill=(96, 96, 100), outline=(60, 60, 64))
    for x in (790, 980):
        d.rectangle((x, 282, x + 6, 306), fill=(70, 70, 74))
    # The counter along the bottom and onions hanging from a nail.
    table(d, 40, 990, 450, 510, 640)
    d.line((60, 20, 60, 80), fill=(120, 96, 60), width=3)
    clipart(image, "pantry", "food/vegetables/onion_joerg_rosenbauer_01.png", (36, 70), 70)
    clipart(image, "pantry", "buildings/furniture/wooden_barrel_petri_lumm_01.png", (860, 560), 190)
    clipart(image, "pantry", "containers/paperbag1_juliane_krug.png", (860, 400), 86)
    image = light(image, (880, 330), 260, (255, 246, 214), 90)
    save_room(shade_corners(image, 60), "pantry")
    # The basket of fruit and the crock of spoons: their fronts stand before what is in them.
    save_front(basket_front(170, 50), "pantry_front_0")
    crock = Image.new("RGBA", (70, 62), (0, 0, 0, 0))
    cd = ImageDraw.Draw(crock)
    cd.rounded_rectangle((0, 4, 69, 61), radius=12, fill=(186, 150, 110, 255), outline=(110, 84, 60, 255), width=2)
    cd.rectangle((4, 22, 65, 30), fill=(60, 86, 140, 255))
    cd.ellipse((0, 0, 69, 12), fill=(150, 118, 86, 255), outline=(110, 84, 60, 255))
    save_front(crock, "pantry_front_1")


def bookcase(d, x0, x1, top, bottom, shelves):
    d.rectangle((x0, top, x1, bottom), fill=WOOD_DARK)
    d.rectangle((x0 + 12, top + 14, x1 - 12, bottom), fill=(58, 38, 24))
    spines = [(120, 40, 40), (40, 70, 110), (60, 100, 60), (150, 120, 60), (90, 50, 90), (170, 150, 120)]
    for k, y in enumerate(shelves):
        d.rectangle((x0 + 6, y, x1 - 6, y + 12), fill=WOOD, outline=WOOD_DARK)
        prev = shelves[k - 1] + 12 if k else top + 14
        x = x0 + 14
        n = 0
        while x < x1 - 30:
            if k == 1 and x0 + 80 < x < x0 + 200:
                x += 8
                continue  # the gap where a book lies flat
            w = 14 + (n * 7) % 12
            h = (y - prev) - 10 - (n * 5) % 18
            d.rectangle((x, y - h, x + w, y - 1), fill=spines[n % len(spines)], outline=(30, 20, 14))
            d.line((x + 3, y - h + 8, x + w - 3, y - h + 8), fill=(220, 200, 120))
            x += w + 1
            n += 1


def study():
    image = Image.new("RGB", (W, H), (62, 92, 74))
    d = ImageDraw.Draw(image)
    # Green striped paper over dark panelling, a red rug on the boards.
    for x in range(0, W, 40):
        d.rectangle((x, 0, x + 19, 360), fill=(70, 102, 82))
    planks(d, (0, 360, W, 470), (96, 62, 38), 64)
    d.rectangle((0, 356, W, 364), fill=(70, 44, 26))
    floor_boards(d, 470, (110, 74, 44))
    d.polygon([(250, 470), (920, 470), (1010, H), (150, H)], fill=(140, 42, 40))
    d.polygon([(280, 482), (890, 482), (970, H), (190, H)], outline=(210, 170, 90), fill=None)
    window(d, (400, 40, 580, 220), (40, 56, 96), (110, 96, 120))
    d.rectangle((372, 26, 608, 38), fill=(120, 80, 40))
    for x0 in (370, 572):
        d.polygon([(x0, 34), (x0 + 38, 34), (x0 + 30, 270), (x0 + 4, 270)], fill=(120, 30, 36))
    bookcase(d, 20, 320, 40, 470, (170, 300, 420))
    # The desk in the middle, the fireplace to the right.
    table(d, 340, 690, 380, 414, 560, colour=(110, 70, 40))
    d.rectangle((730, 250, 1000, 470), fill=(150, 140, 130), outline=(90, 84, 78), width=4)
    d.rectangle((790, 320, 940, 470), fill=(30, 22, 18))
    d.rectangle((710, 232, 1016, 252), fill=(120, 80, 44), outline=WOOD_DARK)
    for c, s in (((250, 120, 30), 50), ((255, 190, 60), 34), ((255, 240, 170), 16)):
        d.ellipse((865 - s, 450 - s, 865 + s, 460 + s // 3), fill=c)
    d.rectangle((800, 452, 930, 470), fill=(60, 40, 30))
    clipart(image, "study", "geography/globe_01.png", (604, 290), 96)
    clipart(image, "study", "office/picture_frame_jakob_chao_.png", (770, 96), 116)
    image = light(image, (865, 450), 240, (255, 170, 90), 110)
    image = light(image, (520, 380), 200, (255, 226, 170), 60)
    save_room(shade_corners(image, 80), "study")
    books = Image.new("RGBA", (92, 44), (0, 0, 0, 0))
    bd = ImageDraw.Draw(books)
    for i, (c, y) in enumerate((((120, 40, 40), 30), ((40, 70, 110), 16), ((150, 120, 60), 2))):
        bd.rectangle((4 * i, y, 84 + 2 * i, y + 13), fill=c + (255,), outline=(30, 20, 14, 255))
        bd.line((4 * i + 2, y + 4, 80 + 2 * i, y + 4), fill=(230, 220, 190, 255))
    save_front(books, "study_front_0")


def sloped_roof(d, ridge_x, ridge_y, eave_y, colour):
    """Rafters of a roof seen from inside: two slopes from the ridge down to the side walls."""
    d.polygon([(0, 0), (W, 0), (W, eave_y), (ridge_x, ridge_y), (0, eave_y)], fill=colour)
    dark = tuple(c - 36 for c in colour)
    for k in range(0, 9):
        t = k / 8
        d.line((ridge_x, ridge_y, round(W * t), 0 if 0 < t < 1 else eave_y), fill=dark, width=3)
    d.line((0, eave_y, ridge_x, ridge_y), fill=WOOD_DARK, width=18)
    d.line((ridge_x, ridge_y, W, eave_y), fill=WOOD_DARK, width=18)


def trunk(d, x0, y0, x1, y1, colour=(120, 70, 40)):
    dark = tuple(c - 50 for c in colour)
    d.rounded_rectangle((x0, y0, x1, y0 + 34), radius=16, fill=tuple(c + 20 for c in colour), outline=dark, width=3)
    d.rectangle((x0, y0 + 30, x1, y1), fill=colour, outline=dark, width=3)
    for x in (x0 + 30, x1 - 40):
        d.rectangle((x, y0, x + 10, y1), fill=(170, 140, 70), outline=(100, 80, 40))
    d.rectangle(((x0 + x1) // 2 - 10, y0 + 30, (x0 + x1) // 2 + 10, y0 + 52), fill=(200, 170, 80),
                outline=(100, 80, 40))


def attic():
    image = Image.new("RGB", (W, H), (150, 120, 88))
    d = ImageDraw.Draw(image)
    planks(d, (0, 0, W, 440), (150, 116, 82), 52)
    sloped_roof(d, 512, 60, 300, (110, 82, 58))
    # A round window in the gable, its light falling across the boards.
    d.ellipse((440, 110, 584, 254), fill=(238, 230, 196), outline=WOOD_DARK, width=10)
    d.line((512, 110, 512, 254), fill=WOOD_DARK, width=6)
    d.line((440, 182, 584, 182), fill=WOOD_DARK, width=6)
    floor_boards(d, 440, (128, 92, 60))
    d.polygon([(470, 254), (554, 254), (720, 600), (330, 600)], fill=(150, 116, 80))
    # A side table with a jug, boxes stacked, a shelf on the gable, a trunk and a crate.
    table(d, 50, 230, 330, 350, 470, colour=(140, 96, 60))
    d.rectangle((190, 386, 320, 470), fill=(176, 140, 90), outline=(110, 84, 50), width=3)
    d.rectangle((200, 310, 310, 386), fill=(190, 152, 100), outline=(110, 84, 50), width=3)
    d.line((200, 348, 310, 348), fill=(140, 110, 70), width=2)
    shelf(d, 600, 760, 262)
    trunk(d, 720, 400, 930, 500)
    clipart(image, "attic", "containers/closed_box_juliane_krug_.png", (880, 440), 90)
    # An old painting leaning against the gable, its back to the boxes.
    d.polygon([(340, 300), (430, 290), (440, 440), (336, 440)], fill=(150, 110, 40), outline=(90, 60, 20))
    d.polygon([(352, 312), (420, 304), (428, 428), (348, 428)], fill=(70, 96, 120))
    d.polygon([(352, 390), (388, 350), (428, 400), (428, 428), (348, 428)], fill=(80, 120, 70))
    image = light(image, (520, 420), 240, (255, 240, 200), 70)
    save_room(shade_corners(image, 90), "attic")
    jug = Image.new("RGBA", (60, 56), (0, 0, 0, 0))
    jd = ImageDraw.Draw(jug)
    jd.ellipse((4, 8, 56, 56), fill=(70, 110, 150, 255), outline=(30, 50, 80, 255), width=2)
    jd.rectangle((14, 0, 46, 14), fill=(80, 120, 160, 255), outline=(30, 50, 80, 255))
    jd.arc((44, 16, 60, 40), 270, 90, fill=(30, 50, 80, 255), width=4)
    save_front(jug, "attic_front_0")
    crate = Image.new("RGBA", (150, 60), (0, 0, 0, 0))
    kd = ImageDraw.Draw(crate)
    kd.rectangle((0, 0, 149, 59), fill=(170, 130, 80, 255), outline=(100, 70, 40, 255), width=3)
    for y in (18, 38):
        kd.line((0, y, 149, y), fill=(120, 86, 50, 255), width=3)
    kd.line((0, 0, 149, 59), fill=(120, 86, 50, 255), width=4)
    save_front(crate, "attic_front_1")


def twins_room():
    """The twins' bedroom seen in both halves of the screen: the play field shows the left 512 x 600
    in each window, so the room is drawn there and the picture is the room twice."""
    room = Image.new("RGB", (512, H), (226, 196, 200))
    d = ImageDraw.Draw(room)
    for x in range(0, 512, 32):
        d.line((x + 16, 0, x + 16, 380), fill=(212, 176, 184), width=6)
        for y in range(20, 380, 60):
            d.ellipse((x + 10, y + (x // 32 % 2) * 30, x + 22, y + 12 + (x // 32 % 2) * 30), fill=(196, 150, 170))
    d.rectangle((0, 380, 512, 392), fill=(240, 232, 224))
    planks(d, (0, 392, 512, 540), (236, 226, 210), 40)
    floor_boards(d, 540, (176, 130, 90), vanish_x=256)
    window(d, (270, 40, 380, 180), (130, 180, 230), (220, 230, 240), frame=(250, 248, 240))
    # A shelf for the flowers, a nail for the clock, a dresser for the lamp, the vase and the ink.
    shelf(d, 30, 250, 200, colour=(220, 220, 226))
    d.ellipse((444, 84, 452, 92), fill=(90, 80, 70))
    table(d, 110, 500, 378, 412, 560, colour=(200, 150, 110))
    for x in (130, 300):
        d.rectangle((x, 436, x + 170, 470), outline=(140, 100, 70), width=2)
        d.ellipse((x + 78, 448, x + 92, 460), fill=(220, 190, 110))
    clipart(room, "twins", "recreation/toys/teddybear_jarno_vasamaa_.png", (12, 440), 96)
    room = light(room, (300, 260), 220, (255, 250, 230), 60)
    image = Image.new("RGB", (W, H))
    image.paste(room, (0, 0))
    image.paste(room, (512, 0))
    ImageDraw.Draw(image).rectangle((508, 0, 515, H), fill=(80, 60, 50))
    save_room(image, "twins")


def loft():
    image = Image.new("RGB", (W, H), (120, 100, 84))
    d = ImageDraw.Draw(image)
    planks(d, (0, 0, W, 470), (124, 100, 78), 60, vertical=False)
    sloped_roof(d, 620, 30, 250, (96, 76, 60))
    # A tall arched window at the end, sails drying on a line, a bench, a ladder in the hatch.
    d.rectangle((560, 120, 680, 300), fill=(170, 200, 226))
    d.pieslice((560, 60, 680, 180), 180, 360, fill=(170, 200, 226))
    d.arc((560, 60, 680, 180), 180, 360, fill=WOOD_DARK, width=8)
    d.rectangle((560, 120, 680, 300), outline=WOOD_DARK, width=8)
    d.line((620, 64, 620, 300), fill=WOOD_DARK, width=5)
    d.rectangle((548, 300, 692, 310), fill=WOOD)
    d.line((0, 300, 540, 250), fill=(200, 190, 160), width=3)
    d.polygon([(300, 272), (470, 257), (440, 420), (330, 400)], fill=(236, 228, 206), outline=(170, 160, 140))
    d.polygon([(720, 262), (980, 276), (960, 380), (760, 400)], fill=(226, 214, 190), outline=(170, 160, 140))
    d.line((700, 258, W, 282), fill=(200, 190, 160), width=3)
    floor_boards(d, 470, (140, 108, 76), vanish_x=620)
    # The hatch with the ladder at the left, where the bonus card is laid: nothing to find there.
    d.rectangle((20, 420, 250, 500), fill=(40, 28, 20), outline=WOOD_DARK, width=4)
    for y in range(150, 500, 40):
        d.rectangle((60, y, 210, y + 8), fill=WOOD_LIGHT, outline=WOOD_DARK)
    d.rectangle((50, 120, 66, 500), fill=WOOD, outline=WOOD_DARK)
    d.rectangle((204, 120, 220, 500), fill=WOOD, outline=WOOD_DARK)
    table(d, 300, 560, 440, 470, 600, colour=(150, 104, 64))
    shelf(d, 760, 990, 200)
    # Coils of rope and a barrel along the floor.
    for cx, cy in ((860, 520), (930, 540)):
        for r in range(40, 8, -8):
            d.ellipse((cx - r, cy - r * 0.45, cx + r, cy + r * 0.45), outline=(176, 150, 100), width=4)
    clipart(image, "loft", "buildings/furniture/wooden_barrel_petri_lumm_01.png", (700, 380), 130)
    image = light(image, (620, 420), 260, (240, 246, 255), 70)
    save_room(shade_corners(image, 80), "loft")
    save_front(basket_front(150, 46, colour=(196, 168, 110)), "loft_front_0")


def write_sources():
    """Replaces this script's lines of the objects' source list with the ones of this run."""
    rooms = ("pantry", "study", "attic", "twins", "loft")
    listing = os.path.join(OUT, "SOURCES.txt")
    with open(listing, encoding="utf-8") as f:
        kept = [line for line in f if not line.startswith(tuple(r + "_background.png" for r in rooms))]
    for room in rooms:
        fronts = " and %s_front_*.png" % room if room != "twins" else ""
        kept.append("%s_background.png%s: drawn by us (scripts/make_demo_rooms.py)\n" % (room, fronts))
        for path, where in used_clipart:
            line = "%s_background.png: openclipart-png %s\n" % (room, path)
            if where == room and line not in kept:
                kept.append(line)
    with open(listing, "w", encoding="utf-8") as out:
        out.writelines(kept)


def main():
    pantry()
    study()
    attic()
    twins_room()
    loft()
    write_sources()


if __name__ == "__main__":
    main()
