#!/usr/bin/python3
"""The head-up display's pictures: its background (a bar along the bottom of the screen, the
middle left open), the upper panel's rim over the scene, the five buttons in four states with
openclipart icons on them, the tip charge as a column of frames and the small ghost of the fouls
box as a column of frames. Into data/gui/hud/, data/gui/backgrounds/, data/gui/buttons/ and
data/gui/images/; the sources are listed in data/gui/hud/SOURCES.txt. Run again after changing
it; the results are committed.

    apt-get install openclipart-png python3-pil
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data", "gui")
ICONS = "/usr/share/openclipart/png/computer/icons/flat-theme/action"
W, H = 1024, 768
BAR_TOP = 584
# Button name in the skin -> icon of openclipart's flat theme.
BUTTONS = {"menu": "configure.png", "leave": "homepage.png", "restart": "reload.png", "tip": "idea.png",
           "close": "fileclose.png"}
BUTTON = 64
# The tip button's buy look: the tip icon with a stack of coins in its corner.
COINS = "/usr/share/openclipart/png/signs_and_symbols/money/gold_coins_in_a_stack_jo_01.png"


def save(image, *parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def background():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, BAR_TOP, W - 1, H - 1), fill=(58, 40, 26, 235))
    # Planks, and the boxes of the clock, the score and the fouls.
    for y in range(BAR_TOP + 40, H, 46):
        d.line((0, y, W, y), fill=(46, 31, 20, 235), width=2)
    d.rounded_rectangle((548, 604, 772, 748), radius=12, fill=(30, 22, 16, 245), outline=(150, 112, 60, 255), width=3)
    d.rounded_rectangle((380, 604, 540, 748), radius=12, fill=(24, 30, 40, 245), outline=(110, 130, 160, 255), width=3)
    return img


def upper_panel():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, BAR_TOP - 10, W - 1, BAR_TOP + 6), fill=(150, 112, 60, 255))
    d.line((0, BAR_TOP - 10, W, BAR_TOP - 10), fill=(210, 170, 100, 255), width=2)
    d.line((0, BAR_TOP + 6, W, BAR_TOP + 6), fill=(80, 56, 30, 255), width=2)
    for x in range(16, W, 64):
        d.ellipse((x - 4, BAR_TOP - 6, x + 4, BAR_TOP + 2), fill=(230, 200, 130, 255))
    return img


def button(icon_file, state):
    plate = {"normal": (96, 70, 44), "active": (140, 104, 60), "selected": (70, 50, 30), "disabled": (80, 76, 72)}[state]
    img = Image.new("RGBA", (BUTTON, BUTTON), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, BUTTON - 2, BUTTON - 2), radius=14, fill=plate + (255,), outline=(210, 170, 100, 255),
                        width=3)
    icon = Image.open(os.path.join(ICONS, icon_file)).convert("RGBA")
    icon.thumbnail((44, 44), Image.LANCZOS)
    if state == "disabled":
        grey = icon.convert("LA").convert("RGBA")
        grey.putalpha(icon.getchannel("A").point(lambda a: a // 2))
        icon = grey
    shift = 2 if state == "selected" else 0
    img.alpha_composite(icon, ((BUTTON - icon.width) // 2 + shift, (BUTTON - icon.height) // 2 + shift))
    return img


def buy_tip(state):
    img = button(BUTTONS["tip"], state)
    coins = Image.open(COINS).convert("RGBA")
    coins.thumbnail((30, 30), Image.LANCZOS)
    img.alpha_composite(coins, (BUTTON - coins.width - 4, BUTTON - coins.height - 4))
    return img


def window_frame(size=512, rim=10):
    # The frame around an object shown in its own window: drawn by its four corners, so a rim
    # along every edge of a picture larger than any window.
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, size - 1, size - 1), outline=(150, 112, 60, 255), width=rim)
    d.rectangle((rim // 2, rim // 2, size - 1 - rim // 2, size - 1 - rim // 2), outline=(210, 170, 100, 255), width=2)
    return img


def tip_progress(frames=10):
    # The charge as a bar under the tip button: one frame per tenth, one frame per row.
    w, h = BUTTON, BUTTON + 12
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for i in range(frames):
        top = i * h + BUTTON + 2
        d.rounded_rectangle((2, top, w - 3, top + 8), radius=4, fill=(20, 20, 30, 255), outline=(210, 170, 100, 255))
        filled = int((w - 8) * i / (frames - 1))
        if filled > 0:
            d.rectangle((4, top + 2, 4 + filled, top + 6), fill=(255, 220, 90, 255))
    return strip


def ghost(frames=4, w=24, h=28):
    # A small sheet ghost whose hem waves; one frame per row.
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for i in range(frames):
        top = i * h
        d.ellipse((2, top + 1, w - 3, top + 20), fill=(235, 240, 255, 230))
        d.rectangle((2, top + 10, w - 3, top + 22), fill=(235, 240, 255, 230))
        for k in range(4):
            x = 2 + k * (w - 4) / 4
            dy = 3 * math.sin(math.pi * (i / frames * 2 + k / 2))
            d.ellipse((x, top + 19 + dy, x + (w - 4) / 4, top + 26 + dy), fill=(235, 240, 255, 230))
        d.ellipse((7, top + 8, 10, top + 12), fill=(30, 30, 60, 255))
        d.ellipse((14, top + 8, 17, top + 12), fill=(30, 30, 60, 255))
    return strip


def main():
    save(background(), "hud", "background.png")
    save(upper_panel(), "backgrounds", "interface1.png")
    for name, icon in BUTTONS.items():
        for state in ("normal", "active", "selected", "disabled"):
            save(button(icon, state), "buttons", "hud_%s_%s.png" % (name, state))
    for state in ("normal", "active", "selected"):
        save(buy_tip(state), "buttons", "hud_tip_buy_%s.png" % state)
    save(window_frame(), "backgrounds", "dyn_obj_frame.png")
    save(tip_progress(), "buttons", "tip-progress.png")
    save(ghost(), "images", "ghost.png")
    lines = ["Sources of the head-up display's button icons (made by scripts/make_hud_images.py).",
             "openclipart-png is Debian's package of Open Clip Art Library pictures (public domain).", ""]
    lines += ["hud_%s_*.png: openclipart-png computer/icons/flat-theme/action/%s" % (n, i) for n, i in BUTTONS.items()]
    lines += ["hud_tip_buy_*.png: also openclipart-png " + os.path.relpath(COINS, "/usr/share/openclipart/png")]
    with open(os.path.join(DATA, "hud", "SOURCES.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
