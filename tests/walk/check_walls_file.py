#!/usr/bin/python3
"""Holds the walk's walls file against Python's struct: the tool's file of two walls against bytes
packed here, and the demo room's file decoded, printed by the tool alike, and read and saved
again byte for byte.

usage: check_walls_file.py <walk_walls_tool> <demo obstacles.dat>
"""
import os
import struct
import subprocess
import sys
import tempfile

HEADER = b"varok::io::Stream"
FLAGS = 2  # the object-stream flags the game writes


def pack(walls, version=1):
    body = struct.pack("<BI", version, len(walls))
    for x0, y0, x1, y1, blocks in walls:
        body += struct.pack("<B4fB", 0, x0, y0, x1, y1, 1 if blocks else 0)
    return HEADER + struct.pack("<I", FLAGS) + body


def decode(data):
    assert data.startswith(HEADER), "stream header"
    at = len(HEADER) + 4
    version, count = struct.unpack_from("<BI", data, at)
    at += 5
    assert version == 1, "version %d" % version
    walls = []
    for _ in range(count):
        record, x0, y0, x1, y1, blocks = struct.unpack_from("<B4fB", data, at)
        assert record == 0, "record version"
        assert blocks in (0, 1), "sight flag"
        assert (x0, y0) != (x1, y1), "a wall without length"
        walls.append((x0, y0, x1, y1, blocks == 1))
        at += 18
    assert at == len(data), "%d bytes after the walls" % (len(data) - at)
    return walls


def main():
    tool, demo = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        listing = os.path.join(folder, "walls.txt")
        with open(listing, "w") as f:
            f.write("# two walls\n10 20 300.5 20\n300.5 20 300.5 -7.25 see-through\n")
        two = os.path.join(folder, "two.dat")
        subprocess.run([tool, "write", listing, two], check=True)
        with open(two, "rb") as f:
            got = f.read()
        want = pack([(10, 20, 300.5, 20, True), (300.5, 20, 300.5, -7.25, False)])
        if got != want:
            print("two walls:\n ours   %s\n struct %s" % (got.hex(), want.hex()))
            return 1

        with open(demo, "rb") as f:
            demo_bytes = f.read()
        walls = decode(demo_bytes)
        assert len(walls) >= 8, "the demo room has %d walls" % len(walls)
        printed = subprocess.run([tool, "print", demo], check=True, capture_output=True, text=True).stdout.split("\n")
        for wall, line in zip(walls, printed):
            fields = line.split()
            numbers = tuple(struct.unpack("<f", struct.pack("<f", float(v)))[0] for v in fields[:4])
            if numbers != wall[:4] or (len(fields) == 4) != wall[4]:
                print("demo wall %s printed as %r" % (wall, line))
                return 1
        again = os.path.join(folder, "again.dat")
        subprocess.run([tool, "rewrite", demo, again], check=True)
        with open(again, "rb") as f:
            if f.read() != demo_bytes:
                print("the demo room's walls do not save again byte for byte")
                return 1
    print("two-wall file and demo room (%d walls) agree" % len(walls))
    return 0


if __name__ == "__main__":
    sys.exit(main())
