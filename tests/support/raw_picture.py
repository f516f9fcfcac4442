"""The raw picture files of the scipy checks' drivers (RawPicture.h beside this): the width and
the height as little-endian u32, then the ARGB pixels as u32, row by row."""
import struct

import numpy as np


def write_picture(path, pixels):
    h, w = pixels.shape
    with open(path, "wb") as f:
        f.write(struct.pack("<II", w, h))
        f.write(pixels.astype("<u4").tobytes())


def read_picture(path):
    with open(path, "rb") as f:
        w, h = struct.unpack("<II", f.read(8))
        return np.frombuffer(f.read(), dtype="<u4").reshape(h, w).astype(np.int64)
