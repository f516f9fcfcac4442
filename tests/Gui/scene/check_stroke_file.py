#!/usr/bin/python3
"""A brush stroke file against the readable list it was written from, read with struct alone: the
object-stream header, u8 version 0, the picture's width and height (u32), the brush (u8 2 and
three f32), u8 0 and the three key lists (u32 count, then per key u8 0 and f32 fields). The key
times are the list's time differences summed in single precision, as the brush's hand clock
sums them.

usage: check_stroke_file.py <points.txt> <brush_data.dat>
Exits 0 when the file holds what the list says, 1 with the first difference otherwise.
"""
import struct
import sys

import numpy as np

HEADER = b"varok::io::Stream"


def expected(path):
    picture, brush, points = None, None, []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == "picture":
                picture = tuple(int(v) for v in fields[1:])
            elif fields[0] == "brush":
                brush = tuple(np.float32(v) for v in fields[1:])
            else:
                points.append(tuple(np.float32(v) for v in fields))
    keys, clock = [], np.float32(0)
    for n, (t, x, y) in enumerate(points):
        if n > 0:
            clock = np.float32(clock + np.float32(t - points[n - 1][0]))
        keys.append((clock, x, y))
    return picture, brush, keys


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values

    def count(self, key_bytes):
        (n,) = self.take("I")
        if n == 0xFFFFFFFE:
            (n,) = self.take("I")
        if n * key_bytes > len(self.data) - self.at:
            raise ValueError(f"count {n} beyond the bytes left")
        return n


def main():
    picture, brush, keys = expected(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    failures = []
    if not data.startswith(HEADER):
        failures.append("no object-stream header")
    r = Reader(data)
    r.at = len(HEADER)
    (flags,) = r.take("I")
    (version, width, height, fields) = r.take("BIIB")
    if version != 0 or (width, height) != picture:
        failures.append(f"version {version}, picture {width} x {height} instead of {picture}")
    if fields != 2 or r.take("fff") != tuple(float(v) for v in brush):
        failures.append(f"brush of {fields} fields differs from {brush}")
    (lists_version,) = r.take("B")
    got = []
    for _ in range(r.count(13)):
        marker, t, x, y = r.take("Bfff")
        if marker != 0:
            failures.append(f"key marker {marker}")
        got.append((t, x, y))
    if got != [tuple(float(v) for v in k) for k in keys]:
        failures.append(f"position keys {got[:3]}... instead of {keys[:3]}...")
    for name in ("angle", "alpha"):
        if r.count(9) != 0:
            failures.append(f"{name} keys in a stroke painted by hand")
    if lists_version != 0 or r.at != len(data):
        failures.append(f"key lists version {lists_version}, {len(data) - r.at} bytes left over")
    for failure in failures:
        print(f"{sys.argv[2]}: {failure}")
    print(f"{sys.argv[2]}: flags {flags}, {len(got)} position keys, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
