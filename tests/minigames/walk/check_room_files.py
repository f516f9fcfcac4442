#!/usr/bin/python3
"""Holds the walk's walls file against Python's struct: the tool's file of two walls against bytes
packed here, and the demo room's file decoded, printed by the tool alike, and read and saved
again byte for byte.

usage: check_walls_file.py <walk_room_tool> <demo obstacles.dat>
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


def string(text):
    return struct.pack("<I", len(text)) + text


def pack_patrols(paths):
    """One object record per patrol (key, class, body length, body) followed by its reference count
    as a raw block of the class "long". A class is named at its first use (number 0 and the
    factory name) and referred to later by its number, counted from 1 in the order named."""
    out = HEADER + struct.pack("<I", FLAGS) + struct.pack("<BI", 0, len(paths))
    key = 2
    for index, (closed, points) in enumerate(paths):
        body = struct.pack("<BI", 2, len(points))
        for (x, y), turns in points:
            body += struct.pack("<BffI", 0, x, y, len(turns))
            for dangle, dtime in turns:
                body += struct.pack("<Bff", 0, dangle, dtime)
        body += struct.pack("<B", 1 if closed else 0)
        path_class = struct.pack("<I", 0) + string(b"varok::walk::WalkEnemyPath") if index == 0 else struct.pack("<I", 1)
        long_class = struct.pack("<I", 0) + string(b"long") if index == 0 else struct.pack("<I", 2)
        out += struct.pack("<I", key) + path_class + struct.pack("<I", len(body)) + body
        out += struct.pack("<I", key + 1) + long_class + struct.pack("<Ii", 4, 0)
        key += 2
    return out


def decode_patrols(data):
    assert data.startswith(HEADER), "stream header"
    at = len(HEADER) + 4
    version, count = struct.unpack_from("<BI", data, at)
    at += 5
    paths = []
    for index in range(count):
        _, class_number = struct.unpack_from("<II", data, at)
        at += 8
        if class_number == 0:
            (n,) = struct.unpack_from("<I", data, at)
            assert data[at + 4:at + 4 + n] == b"varok::walk::WalkEnemyPath", "factory name"
            at += 4 + n
        (length,) = struct.unpack_from("<I", data, at)
        end = at + 4 + length
        at += 4
        body_version, points_count = struct.unpack_from("<BI", data, at)
        assert body_version == 2, "patrol version"
        at += 5
        points = []
        for _ in range(points_count):
            _, x, y, turns_count = struct.unpack_from("<BffI", data, at)
            at += 13
            turns = []
            for _ in range(turns_count):
                _, dangle, dtime = struct.unpack_from("<Bff", data, at)
                turns.append((dangle, dtime))
                at += 9
            points.append(((x, y), turns))
        closed = data[at] == 1
        at += 1
        assert at == end, "patrol body length"
        assert points, "a patrol without points"
        paths.append((closed, points))
        _, class_number = struct.unpack_from("<II", data, at)
        at += 8
        if class_number == 0:
            (n,) = struct.unpack_from("<I", data, at)
            at += 4 + n
        at += 8
    assert at == len(data), "%d bytes after the patrols" % (len(data) - at)
    return paths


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
    tool, demo, demo_patrols = sys.argv[1], sys.argv[2], sys.argv[3]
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
        listing = os.path.join(folder, "patrols.txt")
        with open(listing, "w") as f:
            f.write("path\npoint 10 20 turn 1.5 0.5\npoint 30.25 40\n")
        one = os.path.join(folder, "one.dat")
        subprocess.run([tool, "write-enemies", listing, one], check=True)
        with open(one, "rb") as f:
            got = f.read()
        want = pack_patrols([(False, [((10, 20), [(1.5, 0.5)]), ((30.25, 40), [])])])
        if got != want:
            print("one patrol:\n ours   %s\n struct %s" % (got.hex(), want.hex()))
            return 1
        with open(demo_patrols, "rb") as f:
            patrols_bytes = f.read()
        patrols = decode_patrols(patrols_bytes)
        if pack_patrols(patrols) != patrols_bytes:
            print("the demo patrols do not pack again as they were")
            return 1
        again = os.path.join(folder, "again_patrols.dat")
        subprocess.run([tool, "rewrite-enemies", demo_patrols, again], check=True)
        with open(again, "rb") as f:
            if f.read() != patrols_bytes:
                print("the demo room's patrols do not save again byte for byte")
                return 1
    print("two-wall file, one-patrol file and demo room (%d walls, %d patrols) agree" % (len(walls), len(patrols)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
