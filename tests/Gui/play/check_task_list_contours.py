#!/usr/bin/python3
"""Checks an exported contour file with Pillow: the PNG decodes to the contour picture at the
left, vertically centred, and the object picture 50 pixels to its right, vertically centred, on a
clear ground. The two pictures come as raw little-endian ARGB words with their sizes in the name
of the call: check_task_list_contours.py exported.png contour.raw WxH picture.raw WxH"""
import sys

from PIL import Image, ImageChops


def raw(path, size):
    w, h = (int(v) for v in size.split("x"))
    with open(path, "rb") as f:
        return Image.frombytes("RGBA", (w, h), f.read(), "raw", "BGRA")


def main():
    exported = Image.open(sys.argv[1]).convert("RGBA")
    contour = raw(sys.argv[2], sys.argv[3])
    picture = raw(sys.argv[4], sys.argv[5])
    height = max(contour.height, picture.height)
    expected = Image.new("RGBA", (contour.width + picture.width + 50, height), (0, 0, 0, 0))
    expected.paste(contour, (0, (height - contour.height) // 2))
    expected.paste(picture, (contour.width + 50, (height - picture.height) // 2))
    if exported.size != expected.size:
        print("size", exported.size, "expected", expected.size)
        return 1
    # Fully clear pixels may keep any colour.
    def visible(image):
        return [p if p[3] else (0, 0, 0, 0) for p in image.getdata()]
    a, b = visible(exported), visible(expected)
    wrong = sum(1 for p, q in zip(a, b) if p != q)
    if wrong:
        print(wrong, "pixels differ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
