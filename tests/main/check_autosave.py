"""Reads a level autosave with struct and its blot picture with Pillow, independently of our C++
reader:

  check_autosave.py <file> <level id> <action index> <level dir> <level name> [<fouls> <picture>]

The object-stream header, the record version, the level information (version, id, action index,
directory, name), the game's record (not read here) and the blot record at the end: version 0, the
foul counter (<fouls>, 0 when not given), the blot offset and the pixels left and at the start.
The picture beside the save ("<file>_foul_blot.png") is there when <picture> is "yes" (when not
given: "no") and then is the save's own: an RGBA picture whose pixels of alpha 100 or more are as
many as the record says are left. No pending picture of a save cut halfway stays beside it. Exits 1
with the reason when any differs.
"""
import os
import struct
import sys

import numpy as np
from PIL import Image

HEADER = b"varok::io::Stream" + struct.pack("<I", 2)
VISIBLE_ALPHA = 100


def main():
    path, level_id, index, level_dir, name = sys.argv[1:6]
    fouls = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    with_picture = (sys.argv[7] if len(sys.argv) > 7 else "no") == "yes"
    data = open(path, "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    def string():
        nonlocal at
        (n,) = take("I")
        text = data[at:at + n].decode("cp1251")
        at += n
        return text

    problems = []
    if data[:len(HEADER)] != HEADER:
        problems.append("header %r" % data[:len(HEADER)])
    at = len(HEADER)
    record, info = take("BB")
    head = (record, info, string(), take("I")[0], string(), string())
    if head != (2, 1, level_id, int(index), level_dir, name):
        problems.append("head %r" % (head,))
    blots = struct.unpack_from("<BIiiII", data, len(data) - 21)
    version, count, _, _, left, total = blots
    if version != 0 or count != fouls or left > total:
        problems.append("blots %r, %d fouls expected" % (blots, fouls))

    picture_path = path + "_foul_blot.png"
    if os.path.exists(picture_path + ".pending"):
        problems.append("a pending picture stays beside the save")
    if os.path.exists(picture_path) != with_picture:
        problems.append("a picture beside the save: %s" % os.path.exists(picture_path))
    elif with_picture:
        picture = Image.open(picture_path)
        if picture.mode != "RGBA":
            problems.append("a picture in mode %s" % picture.mode)
        visible = int(np.count_nonzero(np.asarray(picture.convert("RGBA"))[:, :, 3] >= VISIBLE_ALPHA))
        if visible != left or visible == 0:
            problems.append("the picture shows %d visible pixels, the record %d" % (visible, left))
    if problems:
        print("; ".join(problems))
        sys.exit(1)
    print("autosave %s: %d bytes, head %r, blots %r" % (path, len(data), head, blots))


if __name__ == "__main__":
    main()
