#!/usr/bin/python3
"""Decodes a level markup file with struct alone and compares it with its readable description.

usage: check_markup.py <description> <markup.dat>
Exits 0 when every value agrees, 1 with the differences listed otherwise.
"""
import struct
import sys

HEADER = b"varok::io::Stream"


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("truncated at byte %d" % self.at)
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values if len(values) > 1 else values[0]

    def count(self):
        n = self.take("<I")
        return self.take("<I") if n == 0xFFFFFFFE else n

    def string(self):
        n = self.take("<I")
        if n == 0xFFFFFFFF:
            return ""
        return self.take("<%ds" % n).decode("cp1251") if n else ""


def quad(r):
    assert r.take("<B") == 7, "quad version"
    values = list(r.take("<5f"))
    angle, scale, flag = r.take("<ffB")
    block = r.take("<12s")
    corners = r.take("<8f")
    size, pivot = r.take("<ff"), r.take("<ff")
    mirror_x, mirror_y = r.take("<BB")
    values += list(r.take("<3f"))
    sized = r.take("<B")
    return {"values": tuple(values), "angle": angle, "scale": scale, "flag": flag, "block": block,
            "corners": corners, "size": size, "pivot": pivot, "mirror_x": mirror_x, "mirror_y": mirror_y,
            "sized": sized}


def drawing_params(r):
    assert r.take("<B") == 2, "position version"
    window, plane, x, y, level, placed = r.take("<iiffiB")
    p = {"window": window, "plane": plane, "x": x, "y": y, "level": level, "placed": placed}
    p["image"], p["shadow"] = quad(r), quad(r)
    p["light_file"] = r.string()
    p["light"] = quad(r)
    return p


def creation_data(r):
    assert r.take("<B") == 1, "creation data version"
    d = {"obj": r.string(), "shadow": r.string()}
    d["shift"] = r.take("<ff")
    d["parent"] = r.string()
    d["positions"] = [drawing_params(r) for _ in range(r.count())]
    d["light"] = r.take("<B")
    d["prize"] = r.take("<i")
    return d


def place(r):
    assert r.take("<B") == 5, "place version"
    p = {"id": r.take("<i")}
    assert r.take("<B") == 0, "keys version"
    p["keys"] = sorted(r.string() for _ in range(r.count()))
    p.update(creation_data(r))
    p["contour"], p["always"] = r.take("<BB")
    return p


def curves(r):
    """The three key lists: per key a zero byte, the time and the value (x and y for positions)."""
    assert r.take("<B") == 0, "movement version"
    lists = []
    for fmt in ("<Bfff", "<Bff", "<Bff"):
        keys = []
        for _ in range(r.count()):
            key = r.take(fmt)
            assert key[0] == 0, "key version"
            keys.append(tuple(key[1:]))
        lists.append(keys)
    return tuple(lists)


def info(r):
    assert r.take("<B") == 0, "description version"
    i = {"name": r.string(), "id": r.string(), "states": []}
    for _ in range(r.count()):
        assert r.take("<B") == 1, "state version"
        s = {"presentation": r.string(), "pos": drawing_params(r)}
        s["separate"] = r.take("<B")
        s["movement"] = curves(r)
        s["place"] = r.take("<i")
        i["states"].append(s)
    i["locked"] = r.take("<B")
    i["key"], i["mini_game_type"], i["mini_game_id"] = r.string(), r.string(), r.string()
    return i


def decode(data):
    assert data.startswith(HEADER), "stream header"
    r = Reader(data)
    r.at = len(HEADER)
    r.take("<I")  # format flags
    assert r.take("<B") == 4, "markup version"
    m = {"places": [place(r) for _ in range(r.count())]}
    m["current"] = [info(r) for _ in range(r.count())]
    m["document"] = [info(r) for _ in range(r.count())]
    m["next_id"] = r.take("<i")
    assert r.at == len(data), "%d bytes after the markup" % (len(data) - r.at)
    return m


def f32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def default_quad():
    return {"values": (0.0,) * 8, "angle": 0.0, "scale": 1.0, "flag": 0, "block": bytes(12),
            "corners": (-64.0, -64.0, 64.0, -64.0, 64.0, 64.0, -64.0, 64.0), "size": (128.0, 128.0),
            "pivot": (0.5, 0.5), "mirror_x": 0, "mirror_y": 0, "sized": 0}


def parse_quad(f, q):
    if "angle" in f:
        q["angle"] = f32(f["angle"])
    if "scale" in f:
        q["scale"] = f32(f["scale"])
    if f.get("corners"):
        q["corners"] = tuple(f32(v) for v in f["corners"].replace(";", ",").split(","))
    for key in ("size", "pivot"):
        if f.get(key):
            q[key] = tuple(f32(v) for v in f[key].split(";"))
    for key in ("mirror_x", "mirror_y", "sized", "flag"):
        q[key] = int(f.get(key) or 0)
    if f.get("values"):
        q["values"] = tuple(f32(v) for v in f["values"].split(","))
    if f.get("block"):
        q["block"] = bytes.fromhex(f["block"])


def parse(text):
    m = {"places": [], "current": [], "document": [], "next_id": 0}
    owner = None
    for line in text.splitlines():
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        if line[0] == "next_id":
            m["next_id"] = int(line[1])
            continue
        f = dict(word.split("=", 1) for word in line[1:])
        if line[0] == "place":
            shift = f.get("shift") or "0;0"
            owner = {"id": int(f.get("id", -1)), "obj": f.get("obj", ""), "shadow": f.get("shadow", ""),
                     "shift": tuple(f32(v) for v in shift.split(";")), "parent": f.get("parent", ""),
                     "light": int(f.get("light") or 0), "prize": int(f.get("prize") or -1),
                     "contour": int(f.get("contour") or 1), "always": int(f.get("always") or 0),
                     "keys": sorted(k for k in f.get("keys", "").split(",") if k), "positions": []}
            m["places"].append(owner)
        elif line[0] in ("current", "document"):
            owner = {"id": f["id"], "name": f.get("name", ""), "locked": int(f.get("locked") or 0),
                     "key": f.get("key", ""), "mini_game_type": f.get("mini_game_type", ""),
                     "mini_game_id": f.get("mini_game_id", ""), "states": []}
            m[line[0]].append(owner)
            infos = owner
        elif line[0] == "state":
            owner = {"place": int(f.get("place") or -1), "presentation": f.get("presentation", ""),
                     "separate": int(f.get("separate") or 0), "pos": None, "movement": ([], [], [])}
            infos["states"].append(owner)
        elif line[0] == "movement":
            owner["movement"] = tuple([tuple(f32(v) for v in key.split(":")) for key in f.get(name, "").split(",") if key]
                                      for name in ("positions", "angles", "alphas"))
        elif line[0] == "pos":
            pos = {"window": int(f.get("window") or 0), "plane": int(f.get("plane") or 0),
                   "x": f32(f.get("x") or 0), "y": f32(f.get("y") or 0),
                   "level": int(f.get("level") or 0), "placed": int(f.get("placed") or 1),
                   "image": default_quad(), "shadow": default_quad(), "light": default_quad(),
                   "light_file": f.get("light_file", "")}
            last_pos = pos
            if "positions" in owner:
                owner["positions"].append(pos)
            else:
                owner["pos"] = pos
        elif line[0] == "quad":
            parse_quad(f, last_pos[f["of"]])
    for kind in ("current", "document"):
        for i in m[kind]:
            for s in i["states"]:
                if s["pos"] is None:
                    s["pos"] = {"window": 0, "plane": -1, "x": 0.0, "y": 0.0, "level": 0, "placed": 0,
                                "image": default_quad(), "shadow": default_quad(), "light": default_quad(),
                                "light_file": ""}
    return m


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        expected = parse(f.read())
    with open(sys.argv[2], "rb") as f:
        actual = decode(f.read())
    if actual == expected:
        print("markup agrees: %d places, %d + %d dynamic objects" %
              (len(actual["places"]), len(actual["current"]), len(actual["document"])))
        return 0
    for key in expected:
        if expected[key] != actual[key]:
            print("differs in %s:\n  expected %r\n  actual   %r" % (key, expected[key], actual[key]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
