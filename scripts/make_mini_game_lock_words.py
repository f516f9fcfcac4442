#!/usr/bin/python3
"""Makes the demo data of the attic's combination lock and the study's associations:

- data/gui/MiniGames/lock/: the lock's background (a walnut plaque with a brass padlock and two
  windows for the rollers, transparent round it, so that the screen's baize shows), the roller's
  body (a dark drum between brass rims, four frames of 64 x 96 one under another, its grooves
  moving down as it turns), the roller's shadow and additive reflex, and the completion animation
  "open": six frames of the shackle rising out of the body, with "open_anim.dat" saying where each
  frame lies. Drawn shapes only.
- data/gui/MiniGames/words/background: the study's board of the associations, a parchment sheet
  with a slot beside each question where its answer comes to rest.
- data/en.xml: the texts of both under "menu/attic_lock" (the code "12", the rollers' symbols
  "0123", the clue to the code shown above the plaque and the words for a wrong code below it) and "menu/study_associations" (the task, two questions and their answers from the
  demo's story), written over what the document held for them, in windows-1251.
- data/logic/levels/mini_games.xml: the keys "attic_lock" and "study_associations".

The same run gives the same bytes.

    apt-get install python3-pil
    /usr/bin/python3 scripts/make_mini_game_lock_words.py
"""
import os

import mini_game_data
from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
LOCK_DIR = "data/gui/MiniGames/lock"
WORDS_DIR = "data/gui/MiniGames/words"
W, H = 1024, 768

# The lock's layout on the screen.
PLAQUE = (262, 110, 762, 650)
PLAQUE_COLOUR = (64, 42, 28, 255)
BODY = (352, 300, 672, 580)
SHACKLE = (402, 150, 622, 320)  # outer box of the U; its legs end inside the body
SHACKLE_WIDTH = 34
ROLLER_W, ROLLER_H, ROLLER_FRAMES = 64, 96, 4
ROLLERS = [(432, 380), (528, 380)]
# The completion: the shackle's part of the plaque with the body's top, redrawn as it rises.
OPEN_BOX = (382, 120, 642, 330)
OPEN_FRAMES = 6
OPEN_RISE = 40

# The associations' layout: questions in the left column, each answer's resting place beside it,
# the answers waiting in the right column.
QUESTIONS_POS = (150, 250)
QUESTIONS_INTERVAL = (0, 110)
ANSWER_SHIFT = (330, 0)
ANSWERS_POS = (470, 520)
ANSWERS_INTERVAL = (0, 60)
TEXTS = {
    # The code, the clue to it above the plaque and the answer to a wrong one below it.
    "attic_lock": ('<attic_lock><rollers><roller0>0123</roller0><roller1>0123</roller1></rollers>12'
                   '<clue>Scratched on the trunk\'s lid: "One lamp on the cliff, two tides a day."</clue>'
                   '<wrong>Not that code: the shackle holds fast.</wrong></attic_lock>'),
    "study_associations": (
        '<study_associations><task_text>Pair each name with its line: click one, then the other; '
        'then press Check.</task_text>'
        '<question_0>The lighthouse keeper</question_0><question_1>Captain Wren</question_1>'
        '<answer_0>came in on the tide at dusk</answer_0><answer_1>keeps the lamp that never sleeps</answer_1>'
        '</study_associations>'),
}
KEYS = {
    "attic_lock": (
        '  <attic_lock screen_skin_name="LockScreen" graphics_dir="%s" background="%s/background"\n'
        '              lang_xml_path="menu/attic_lock">\n'
        '    <rollers image_fname="%s/roller" image_num_rows="%d" font_id="lock_digits" rotation_time="0.3" radius="48"\n'
        '             symbol_ly_for_init_pos="60" symbol_drawing_num_rows="24">\n'
        '      <roller0 position="%d;%d"/>\n'
        '      <roller1 position="%d;%d"/>\n'
        '    </rollers>\n'
        '    <complete_animation image_path="%s/open" play_time="0.6" position="%d;%d"/>\n'
        '    <clue_text font_id="FONT_TEXT" color="255;244;214" position="162;40" dimensions="700;60"/>\n'
        '    <wrong_text font_id="FONT_TEXT" color="255;170;150" position="272;594" dimensions="480;40" show_time="3"/>\n'
        '  </attic_lock>\n') % (LOCK_DIR, LOCK_DIR, LOCK_DIR, ROLLER_FRAMES, ROLLERS[0][0], ROLLERS[0][1],
                              ROLLERS[1][0], ROLLERS[1][1], LOCK_DIR, OPEN_BOX[0], OPEN_BOX[1]),
    "study_associations": (
        '  <study_associations screen_skin_name="AssociationsScreen" graphics_dir="%s"\n'
        '                      lang_xml_path="menu/study_associations">\n'
        '    <questions pos="%d;%d" interval="%d;%d" answer_shift="%d;%d"/>\n'
        '    <answers pos="%d;%d" interval="%d;%d" accel_abs="3000" speed_max_abs="1200" back_accel_abs="3000"/>\n'
        '    <answers_right question_0="1" question_1="0"/>\n'
        '  </study_associations>\n') % ((WORDS_DIR,) + QUESTIONS_POS + QUESTIONS_INTERVAL + ANSWER_SHIFT + ANSWERS_POS +
                                       ANSWERS_INTERVAL),
}


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def brass(t):
    """Brass shaded across a curved surface, t from 0 (lit edge) to 1 (dark edge)."""
    light = 1.0 - 0.55 * t
    return (int(222 * light), int(178 * light), int(86 * light), 255)


def shackle(draw, dx, dy):
    x0, y0, x1, y1 = SHACKLE
    for i in range(SHACKLE_WIDTH):
        t = abs(i - SHACKLE_WIDTH * 0.35) / SHACKLE_WIDTH
        colour = (int(196 - 90 * t), int(200 - 90 * t), int(206 - 90 * t), 255)
        draw.arc([x0 + i + dx, y0 + i + dy, x1 - i + dx, y0 + (x1 - x0) - i + dy], 180, 360, fill=colour, width=2)
        mid = y0 + (x1 - x0) // 2 + dy
        draw.line([(x0 + i + dx, mid), (x0 + i + dx, y1 + dy)], fill=colour)
        draw.line([(x1 - i + dx, mid), (x1 - i + dx, y1 + dy)], fill=colour)


def body(img):
    draw = ImageDraw.Draw(img)
    x0, y0, x1, y1 = BODY
    shade = Image.new("RGBA", (x1 - x0, y1 - y0))
    shade_draw = ImageDraw.Draw(shade)
    for y in range(y1 - y0):
        shade_draw.line([(0, y), (x1 - x0 - 1, y)], fill=brass(abs(y / (y1 - y0) - 0.3)))
    mask = Image.new("L", shade.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, x1 - x0 - 1, y1 - y0 - 1], radius=26, fill=255)
    img.paste(shade, (x0, y0), mask)
    draw.rounded_rectangle([x0, y0, x1 - 1, y1 - 1], radius=26, outline=(120, 86, 36, 255), width=4)
    for (rx, ry) in ROLLERS:
        draw.rounded_rectangle([rx - 8, ry - 8, rx + ROLLER_W + 7, ry + ROLLER_H + 7], radius=6, fill=(70, 50, 24, 255))
        draw.rectangle([rx - 3, ry - 3, rx + ROLLER_W + 2, ry + ROLLER_H + 2], fill=(24, 18, 12, 255))
    # The keyhole's plate under the windows.
    cx = (x0 + x1) // 2
    draw.ellipse([cx - 14, 510, cx + 14, 538], fill=(60, 40, 18, 255))
    draw.polygon([(cx - 6, 530), (cx + 6, 530), (cx + 10, 560), (cx - 10, 560)], fill=(60, 40, 18, 255))


def lock_background():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(PLAQUE, radius=20, fill=(40, 26, 16, 255))
    d.rounded_rectangle([PLAQUE[0] + 8, PLAQUE[1] + 8, PLAQUE[2] - 8, PLAQUE[3] - 8], radius=14, fill=PLAQUE_COLOUR)
    shackle(d, 0, 0)
    body(img)
    return img


def roller_strip():
    img = Image.new("RGBA", (ROLLER_W, ROLLER_H * ROLLER_FRAMES), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for f in range(ROLLER_FRAMES):
        top = f * ROLLER_H
        for y in range(ROLLER_H):
            # The drum: lit in its middle, dark toward the top and bottom where it turns away.
            t = abs(y - ROLLER_H / 2) / (ROLLER_H / 2)
            v = int(58 - 40 * t * t)
            d.line([(8, top + y), (ROLLER_W - 9, top + y)], fill=(v, v - 6, v - 10, 255))
        # Grooves that move down by a quarter of their spacing per frame.
        for k in range(-1, 6):
            y = top + (k * 20 + f * 5) % (ROLLER_H + 20) - 10
            if top <= y < top + ROLLER_H:
                d.line([(8, y), (ROLLER_W - 9, y)], fill=(14, 10, 8, 255))
        for x0 in (0, ROLLER_W - 8):
            for x in range(8):
                d.line([(x0 + x, top), (x0 + x, top + ROLLER_H - 1)], fill=brass(abs(x - 3) / 6))
            for k in range(6):
                y = top + (k * 16 + f * 4) % ROLLER_H
                d.line([(x0, y), (x0 + 7, y)], fill=(110, 80, 34, 255))
    return img


def roller_shadow():
    img = Image.new("RGBA", (ROLLER_W, ROLLER_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in range(ROLLER_H):
        t = abs(y - ROLLER_H / 2) / (ROLLER_H / 2)
        d.line([(8, y), (ROLLER_W - 9, y)], fill=(0, 0, 0, int(230 * t ** 3)))
    return img


def roller_reflex():
    img = Image.new("RGBA", (ROLLER_W, ROLLER_H), (0, 0, 0, 255))
    d = ImageDraw.Draw(img)
    for y in range(ROLLER_H):
        t = abs(y - ROLLER_H * 0.3) / 10.0
        v = int(70 * max(0.0, 1 - t * t))
        d.line([(8, y), (ROLLER_W - 9, y)], fill=(v, v, int(v * 0.9), 255))
    return img


def open_frames():
    ow, oh = OPEN_BOX[2] - OPEN_BOX[0], OPEN_BOX[3] - OPEN_BOX[1]
    strip = Image.new("RGBA", (ow, oh * OPEN_FRAMES), (0, 0, 0, 0))
    for f in range(OPEN_FRAMES):
        rise = OPEN_RISE * f // (OPEN_FRAMES - 1)
        frame = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        d = ImageDraw.Draw(frame)
        d.rectangle(OPEN_BOX, fill=PLAQUE_COLOUR)
        shackle(d, 0, -rise)
        body(frame)
        strip.paste(frame.crop(OPEN_BOX), (0, f * oh))
    return strip, ow, oh


def words_background():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([110, 150, 914, 680], radius=18, fill=(92, 66, 40, 255))
    d.rounded_rectangle([122, 162, 902, 668], radius=12, fill=(226, 210, 170, 255))
    for y in range(170, 660, 28):
        d.line([(132, y), (892, y)], fill=(214, 196, 152, 255))
    for i in range(2):
        x, y = QUESTIONS_POS[0] + i * QUESTIONS_INTERVAL[0], QUESTIONS_POS[1] + i * QUESTIONS_INTERVAL[1]
        ax, ay = x + ANSWER_SHIFT[0], y + ANSWER_SHIFT[1]
        d.rounded_rectangle([x - 12, y - 10, x + 300, y + 40], radius=8, outline=(120, 88, 50, 255), width=3)
        d.rounded_rectangle([ax - 12, ay - 10, ax + 390, ay + 40], radius=8, outline=(160, 130, 90, 255), width=2)
        d.line([(x + 302, y + 15), (ax - 14, ay + 15)], fill=(160, 130, 90, 255), width=2)
    d.rounded_rectangle([ANSWERS_POS[0] - 20, ANSWERS_POS[1] - 16, 892, 660], radius=10, fill=(214, 196, 152, 255))
    return img


def write_texts():
    mini_game_data.write_texts(DATA, TEXTS)


def write_keys():
    mini_game_data.write_keys(DATA, KEYS.items())


def main():
    save(lock_background(), LOCK_DIR + "/background.png")
    save(roller_strip(), LOCK_DIR + "/roller.png")
    save(roller_shadow(), LOCK_DIR + "/roller_shadow.png")
    save(roller_reflex(), LOCK_DIR + "/roller_reflex.png")
    strip, ow, oh = open_frames()
    save(strip, LOCK_DIR + "/open.png")
    mini_game_data.write_anim_dat(os.path.join(ROOT, LOCK_DIR, "open_anim.dat"),
                                  [(0, f * oh, ow, (f + 1) * oh) for f in range(OPEN_FRAMES)], ow, oh)
    save(words_background(), WORDS_DIR + "/background.png")
    write_texts()
    write_keys()


main()
