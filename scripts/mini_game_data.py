"""What the mini-game data scripts share: their texts and their keys written into the game's
windows-1251 documents, each replacing its own element and leaving the rest as it stands, and the
frames of an animation strip written beside its picture."""
import os
import re
import struct


def write_texts(data, texts):
    """Each (name, element) of `texts` replaces the menu's element of that name in en.xml, or is
    added at the menu's end."""
    path = os.path.join(data, "en.xml")
    with open(path, "rb") as f:
        text = f.read().decode("cp1251")
    for name, block in texts.items():
        pattern = re.compile(r"  <%s>.*?</%s>\n" % (name, name), re.S)
        line = "  " + block + "\n"
        if pattern.search(text):
            text = pattern.sub(lambda _m: line, text)
        else:
            text = text.replace("</menu>", line + "</menu>")
    with open(path, "wb") as f:
        f.write(text.encode("cp1251"))


def write_keys(data, keys, with_comment=False):
    """Each (name, block) of `keys` replaces the first element of that name in mini_games.xml (with
    its children, else the empty element; with `with_comment` also the comment line before it), or
    is added at the document's end."""
    path = os.path.join(data, "logic", "levels", "mini_games.xml")
    with open(path, "rb") as f:
        text = f.read().decode("cp1251")
    comment = r"(  <!--[^\n]*-->\n)?" if with_comment else ""
    for name, block in keys:
        pattern = re.compile(comment + r"  <%s\b[^>]*[^/]>.*?</%s>\n|  <%s\b[^>]*/>\n" % (name, name, name), re.S)
        if pattern.search(text):
            text = pattern.sub(lambda _m: block, text, count=1)
        else:
            text = text.replace("</mini_games>", block + "</mini_games>")
    with open(path, "wb") as f:
        f.write(text.encode("cp1251"))


def write_anim_dat(path, frames, frame_w, frame_h):
    """Where each frame lies in its strip, `frames` as (left, top, right, bottom) in order, in the
    object-stream form the program reads beside the picture."""
    out = b"varok::io::Stream" + struct.pack("<I", 2)
    out += struct.pack("<B", 0) + struct.pack("<I", len(frames))
    for left, top, right, bottom in frames:
        out += struct.pack("<B", 0) + struct.pack("<6i", left, top, right, bottom, 0, 0)
    out += struct.pack("<2i", frame_w, frame_h)
    with open(path, "wb") as f:
        f.write(out)
