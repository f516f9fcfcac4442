#!/usr/bin/python3
"""Makes the demo data of the study's radio and the loft's board recovery:

- data/gui/MiniGames/radio/: the radio's cabinet with its dark wave screen and the captions of the
  tuning buttons ("background"), the screen's glass with its grid ("display"), the paper card that
  fades in for the sending ("background_1"), and the buttons' pictures: up and down arrows, the
  submit lamp and the telegraph key, each at rest, under the cursor and pressed. Drawn shapes and
  DejaVu captions only.
- data/sound/game/radio/: a click of the tuning buttons and the key's beep while it is held (sox).
- data/gui/MiniGames/board/: the loft's board: a slate drawn in its wooden frame on the baize
  with the two lines faded into it ("background"), each line
  alone as an opaque 8 px chalk band on a transparent screen-sized picture ("line0", "line1"), the
  round end markers at rest, under the cursor, at the end an attempt started from and complete, and
  the lines' lamps off and on; SOURCES.txt says they are drawn.
- data/en.xml: the radio's texts under "menu/study_radio": the alphabet (ITU-R M.1677-1 for A to Z
  and 0 to 9), the message "SOS" and the indicator's caption, written over what the document held
  for them, in windows-1251.
- data/logic/levels/mini_games.xml: the keys "study_radio" and "loft_board".

The same run gives the same bytes.

    apt-get install python3-pil fonts-dejavu-core sox
    /usr/bin/python3 scripts/make_mini_game_radio_board.py
"""
import math
import os
import subprocess

import mini_game_data
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
RADIO_DIR = "data/gui/MiniGames/radio"
SOUND_DIR = "data/sound/game/radio"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
W, H = 1024, 768

# The radio's layout on the screen.
CABINET = (176, 84, 848, 748)
WAVE_BOX = (212, 140, 600, 200)  # x, y, width, height
CARD_POS = (212, 360)
CARD_SIZE = (600, 300)
BUTTON = 64
BUTTONS = {"inc_wave_user_length": (300, 400), "dec_wave_user_length": (300, 500),
           "inc_wave_user_amplitude": (660, 400), "dec_wave_user_amplitude": (660, 500),
           "submit_wave_user": (480, 450)}
KEY_POS, KEY_SIZE = (470, 672), (84, 56)

# The loft's board: the slate scaled onto the screen, two chalk lines on it as polylines sampled
# from smooth curves, their end markers centred on their ends, their lamps right of the slate.
SLATE_BOX, FRAME = (300, 130, 730, 470), 26
BOARD_DIR = "data/gui/MiniGames/board"
BAND = 8
BRUSH = 16
MARKER = 28
CHALK = (236, 234, 222, 255)
LINES = [
    [(370 + i * 5, 215 + 18 * math.sin(i * 5 / 40.0)) for i in range(53)],
    [(390 + i * 5, 300 + 40 * math.sin(i * 5 / 70.0) + i * 1.4) for i in range(47)],
]
LAMPS = [(800, 200), (800, 260)]

# The ITU-R M.1677-1 codes of the letters and figures.
MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....",
    "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.",
    "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..", "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....",
    "6": "-....", "7": "--...", "8": "---..", "9": "----.", "0": "-----",
}
ALPHABET = "".join(letter + code for letter, code in MORSE.items())

TEXTS = {
    "study_radio": ('<study_radio><alphabet>%s</alphabet><message>SOS</message>'
                    '<transmitting_indicator>ON AIR</transmitting_indicator></study_radio>') % ALPHABET,
}
def board_key():
    lines = ""
    for n, points in enumerate(LINES):
        (x0, y0), (x1, y1) = points[0], points[-1]
        lines += '      <line%d end0_position="%d;%d" end1_position="%d;%d" indicator_pos="%d;%d"/>\n' % (
            n, round(x0) - MARKER // 2, round(y0) - MARKER // 2, round(x1) - MARKER // 2, round(y1) - MARKER // 2,
            LAMPS[n][0], LAMPS[n][1])
    return ('  <!-- The loft\'s board: two faded chalk lines on a slate, each traced from end to end. -->\n'
            '  <loft_board screen_skin_name="MiniGameScreen" graphics_dir="%s" end_graphics_source="%s/end"\n'
            '              brush_size="%d">\n'
            '    <lines>\n%s    </lines>\n'
            '  </loft_board>\n') % (BOARD_DIR, BOARD_DIR, BRUSH, lines)


KEYS = {
    "study_radio": (
        '  <!-- The study\'s radio: the player\'s cyan wave tuned to the amber one, then "SOS" sent. -->\n'
        '  <study_radio screen_skin_name="RadioScreen" graphics_dir="%s" lang_xml_path="menu/study_radio"\n'
        '               wave_dst_change_time_interval="14;20" wave_matched_effect_time="0.6" wave_matched_color="120;255;120"\n'
        '               wave_vibration_speed_initial="120" wave_vibration_k="160" wave_vibration_friction_k="4"\n'
        '               background_1_pos="%d;%d" background_1_appearing_time="0.8" click_short_time="0.25">\n'
        '    <wave_dst_params length="200" amplitude="120" color="255;190;60" speed="90">\n'
        '      <out_box position="%d;%d" dimensions="%d;%d"/>\n'
        '    </wave_dst_params>\n'
        '    <wave_user_params length="120" amplitude="60" color="90;200;255" speed="150">\n'
        '      <out_box position="%d;%d" dimensions="%d;%d"/>\n'
        '    </wave_user_params>\n'
        '    <changing_length value_min="60" value_max="300" step_abs="40" wave_dst_changing_speed="160"/>\n'
        '    <changing_amplitude value_min="20" value_max="160" step_abs="20" wave_dst_changing_speed="80"/>\n'
        '    <alphabet font_id="radio_mono" color="60;40;20" pos="250;468" elements_interval="140;20"\n'
        '              elements_num_in_col="9"/>\n'
        '    <message font_id="radio_text" color="140;30;20" position="232;370" dimensions="560;30"/>\n'
        '    <message_sent font_id="radio_mono" color="30;90;40" pos="330;432"/>\n'
        '    <dots_and_dashes_curr font_id="radio_mono" color="30;60;140" pos="620;432"/>\n'
        '    <transmitting_indicator font_id="radio_text" color="255;80;60" position="232;130"/>\n'
        '  </study_radio>\n') % ((RADIO_DIR,) + CARD_POS + WAVE_BOX + WAVE_BOX),
}


def slate():
    """A school slate drawn upright in a wooden frame: a dark face with a few wiped smudges, nails
    at the joints and a stub of chalk on the bottom rail."""
    x0, y0, x1, y1 = SLATE_BOX
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([x0 + 8, y0 + 10, x1 + 8, y1 + 10], radius=14, fill=(0, 0, 0, 90))
    d.rounded_rectangle([x0, y0, x1, y1], radius=14, fill=(150, 104, 60, 255), outline=(70, 44, 22, 255), width=3)
    for k in range(6, 26, 7):
        d.line([(x0 + 10, y0 + k), (x1 - 10, y0 + k)], fill=(132, 90, 50, 255), width=1)
        d.line([(x0 + 10, y1 - k), (x1 - 10, y1 - k)], fill=(132, 90, 50, 255), width=1)
    face = [x0 + FRAME, y0 + FRAME, x1 - FRAME, y1 - FRAME]
    d.rectangle(face, fill=(52, 62, 60, 255), outline=(40, 26, 14, 255), width=3)
    for cx, cy, rx, ry in ((420, 190, 70, 20), (600, 420, 80, 16), (470, 400, 50, 12)):
        d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=(60, 70, 68, 255))
    for x in (x0 + 10, x1 - 14):
        for y in (y0 + 10, y1 - 14):
            d.ellipse([x, y, x + 5, y + 5], fill=(60, 56, 50, 255))
    d.rounded_rectangle([x1 - 130, y1 - 18, x1 - 90, y1 - 8], radius=4, fill=(244, 242, 232, 255),
                        outline=(170, 166, 150, 255))
    return img


def band(points, colour):
    img = Image.new("RGBA", (W, H), (colour[0], colour[1], colour[2], 0))
    d = ImageDraw.Draw(img)
    d.line(points, fill=colour, width=BAND, joint="curve")
    r = BAND // 2
    for (x, y) in (points[0], points[-1]):
        d.ellipse([x - r, y - r, x + r - 1, y + r - 1], fill=colour)
    return img


def board_background():
    img = slate()
    for points in LINES:
        faded = band(points, (CHALK[0], CHALK[1], CHALK[2], 60))
        img.alpha_composite(faded)
    d = ImageDraw.Draw(img)
    for (x, y) in LAMPS:
        d.rounded_rectangle([x - 8, y - 8, x + 35, y + 35], radius=8, fill=(50, 34, 20, 255))
    return img


def marker(state):
    img = Image.new("RGBA", (MARKER, MARKER), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    ring = {"normal": (236, 234, 222, 255), "selected": (255, 255, 255, 255), "active": (255, 214, 90, 255),
            "complete": (120, 230, 120, 255)}[state]
    d.ellipse([1, 1, MARKER - 2, MARKER - 2], outline=ring, width=4 if state != "normal" else 3)
    d.ellipse([MARKER // 2 - 4, MARKER // 2 - 4, MARKER // 2 + 3, MARKER // 2 + 3], fill=ring)
    return img


def lamp(on):
    img = Image.new("RGBA", (MARKER, MARKER), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, MARKER - 1, MARKER - 1], fill=(40, 40, 36, 255))
    d.ellipse([3, 3, MARKER - 4, MARKER - 4], fill=(110, 240, 110, 255) if on else (70, 80, 70, 255))
    if on:
        d.ellipse([8, 6, 14, 12], fill=(220, 255, 220, 255))
    return img


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def font(size):
    return ImageFont.truetype(FONT, size)


def radio_background():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = CABINET
    d.rounded_rectangle(CABINET, radius=28, fill=(58, 36, 20, 255))
    # Walnut grain across the cabinet.
    for k, y in enumerate(range(y0 + 10, y1 - 10, 7)):
        shade = 66 + (k * 37) % 11
        d.line([(x0 + 14, y), (x1 - 14, y + (k % 3) - 1)], fill=(shade + 12, shade - 18, shade - 40, 255))
    d.rounded_rectangle([x0 + 10, y0 + 10, x1 - 10, y1 - 10], radius=22, outline=(120, 84, 44, 255), width=3)
    bx, by, bw, bh = WAVE_BOX
    d.rounded_rectangle([bx - 14, by - 14, bx + bw + 13, by + bh + 13], radius=10, fill=(30, 24, 18, 255))
    d.rectangle([bx, by, bx + bw - 1, by + bh - 1], fill=(14, 34, 26, 255))
    # The tuning panel under the screen.
    cx, cy = CARD_POS
    d.rounded_rectangle([cx, cy, cx + CARD_SIZE[0] - 1, cy + CARD_SIZE[1] - 1], radius=12, fill=(44, 30, 18, 255),
                        outline=(120, 84, 44, 255), width=2)
    caption = font(18)
    for text, name in (("WAVELENGTH", "dec_wave_user_length"), ("AMPLITUDE", "dec_wave_user_amplitude")):
        x, y = BUTTONS[name]
        d.text((x + BUTTON // 2, y + BUTTON + 16), text, font=caption, fill=(230, 200, 140, 255), anchor="mt")
    # The key's plinth below the panel.
    kx, ky = KEY_POS
    d.rounded_rectangle([kx - 20, ky - 6, kx + KEY_SIZE[0] + 19, ky + KEY_SIZE[1] + 6], radius=8,
                        fill=(36, 24, 14, 255))
    return img


def display():
    bw, bh = WAVE_BOX[2], WAVE_BOX[3]
    img = Image.new("RGBA", (bw, bh), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x in range(0, bw, 50):
        d.line([(x, 0), (x, bh - 1)], fill=(120, 200, 160, 48))
    for y in range(0, bh, 25):
        d.line([(0, y), (bw - 1, y)], fill=(120, 200, 160, 48))
    d.line([(0, bh // 2), (bw - 1, bh // 2)], fill=(150, 230, 190, 90))
    # The glass's sheen along its top.
    for y in range(18):
        d.line([(4, y + 3), (bw - 5, y + 3)], fill=(255, 255, 255, 26 - y))
    d.rectangle([0, 0, bw - 1, bh - 1], outline=(90, 70, 40, 255), width=3)
    return img


def card():
    w, h = CARD_SIZE
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=12, fill=(238, 226, 196, 255), outline=(150, 120, 80, 255), width=3)
    for y in range(112, h - 10, 20):
        d.line([(24, y), (w - 25, y)], fill=(222, 206, 170, 255))
    small = font(14)
    d.text((24, 56), "SENT", font=small, fill=(120, 90, 60, 255))
    d.text((340, 56), "KEY", font=small, fill=(120, 90, 60, 255))
    d.line([(24, 90), (w - 25, 90)], fill=(170, 140, 100, 255), width=2)
    return img


def button(kind, state):
    """A round brass button; `state` 0 at rest, 1 under the cursor, 2 pressed."""
    img = Image.new("RGBA", (BUTTON, BUTTON), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    light = (1.0, 1.15, 0.8)[state]
    rim = tuple(min(255, int(c * light)) for c in (200, 160, 80)) + (255,)
    face = tuple(min(255, int(c * light)) for c in (120, 84, 40)) + (255,)
    shift = 2 if state == 2 else 0
    d.ellipse([2, 2 + shift, BUTTON - 3, BUTTON - 3], fill=rim)
    d.ellipse([8, 8 + shift, BUTTON - 9, BUTTON - 9], fill=face)
    c = BUTTON // 2
    mark = (250, 236, 200, 255)
    if kind == "up":
        d.polygon([(c, 18 + shift), (c + 14, 40 + shift), (c - 14, 40 + shift)], fill=mark)
    elif kind == "down":
        d.polygon([(c, 46 + shift), (c + 14, 24 + shift), (c - 14, 24 + shift)], fill=mark)
    else:
        d.ellipse([c - 10, c - 10 + shift, c + 10, c + 10 + shift], fill=(255, 120, 80, 255))
    return img


def key(state):
    """The telegraph key from the side: a brass lever over its contact, pressed down in state 2."""
    w, h = KEY_SIZE
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, h - 16, w - 1, h - 1], radius=5, fill=(70, 48, 26, 255))
    d.rectangle([w - 22, h - 26, w - 14, h - 16], fill=(160, 160, 170, 255))
    down = 8 if state == 2 else 0
    light = (1.0, 1.15, 1.0)[state]
    brass = tuple(min(255, int(v * light)) for v in (214, 170, 80)) + (255,)
    d.polygon([(6, h - 30), (w - 10, h - 40 + down), (w - 10, h - 34 + down), (6, h - 24)], fill=brass)
    d.ellipse([w - 30, h - 56 + down, w - 2, h - 30 + down], fill=(28, 20, 14, 255))
    d.rectangle([4, h - 34, 14, h - 16], fill=(120, 90, 50, 255))
    return img


def sounds():
    os.makedirs(os.path.join(ROOT, SOUND_DIR), exist_ok=True)
    click = os.path.join(ROOT, SOUND_DIR, "click_selected.wav")
    beep = os.path.join(ROOT, SOUND_DIR, "key_selected.wav")
    subprocess.run(["sox", "-R", "-D", "-n", "-r", "22050", "-c", "1", "-b", "16", click, "synth", "0.04", "pluck", "1500",
                    "fade", "0", "0.04", "0.03", "vol", "0.6"], check=True)
    subprocess.run(["sox", "-R", "-D", "-n", "-r", "22050", "-c", "1", "-b", "16", beep, "synth", "0.2", "sine", "760",
                    "fade", "0.005", "0.2", "0.02", "vol", "0.5"], check=True)


def write_texts():
    mini_game_data.write_texts(DATA, TEXTS)


def write_keys():
    mini_game_data.write_keys(DATA, list(KEYS.items()) + [("loft_board", board_key())], with_comment=True)


def main():
    save(radio_background(), RADIO_DIR + "/background.png")
    save(display(), RADIO_DIR + "/display.png")
    save(card(), RADIO_DIR + "/background_1.png")
    for kind in ("up", "down", "lamp"):
        for state, suffix in ((0, ""), (1, "_active"), (2, "_pressed")):
            save(button(kind, state), "%s/%s%s.png" % (RADIO_DIR, kind, suffix))
    for state, suffix in ((0, ""), (1, "_active"), (2, "_pressed")):
        save(key(state), "%s/key%s.png" % (RADIO_DIR, suffix))
    save(board_background(), BOARD_DIR + "/background.png")
    for n, points in enumerate(LINES):
        save(band(points, CHALK), "%s/line%d.png" % (BOARD_DIR, n))
        save(lamp(False), "%s/indicator_%d_off.png" % (BOARD_DIR, n))
        save(lamp(True), "%s/indicator_%d_on.png" % (BOARD_DIR, n))
    for state in ("normal", "selected", "active", "complete"):
        save(marker(state), "%s/end-%s.png" % (BOARD_DIR, state))
    with open(os.path.join(ROOT, BOARD_DIR, "SOURCES.txt"), "w") as out:
        out.write("background.png (the slate with the lines faded into it), line0.png, line1.png, end-*.png, indicator_*.png: drawn by scripts/make_mini_game_radio_board.py.\n")
    sounds()
    write_texts()
    write_keys()


main()
