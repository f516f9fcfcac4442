#!/usr/bin/python3
"""An outside reader of .a3d files, written from the layout tables with `struct` alone.

    check_a3d.py <a3d_tool> <folder of demo animations>

1. Every demo .a3d under the folder is parsed to its last byte, and what it holds agrees with
   the description it was made from (vertices, triangles, textures, keys, locators).
2. A textured quad assembled here byte by byte (header, bodies, object records with factory
   records and body lengths, the count blocks of shared references) is loaded by the C++ reader
   (a3d_tool dump), which must see what was put in; written again it gives the same bytes.
So a fault mirrored in the C++ reader and writer cannot pass unseen.
"""
import glob
import os
import struct
import subprocess
import sys
import tempfile

HEADER = b"varok::io::Stream"
LINEAR_FLOAT = "class varok::g::LinearInterpolator<struct varok::g::LinearKey<float> >"
LINEAR_V3 = "class varok::g::LinearInterpolator<struct varok::g::LinearKey<class varok::math::Vector3<float> > >"
LINEAR_Q = "class varok::g::LinearInterpolator<struct varok::g::LinearKey<class varok::math::Quaternion<float> > >"
DISCRETE_V3 = "class varok::g::DiscreteInterpolator<struct varok::g::DiscreteKey<class varok::math::Vector3<float> > >"
DISCRETE_Q = "class varok::g::DiscreteInterpolator<struct varok::g::DiscreteKey<class varok::math::Quaternion<float> > >"
ALPHA = ("class varok::g::MethodLinearController<class varok::gleam::a3d::Material,float,"
         "&varok::gleam::a3d::Material::set_alpha>")
MORPH_TIME = ("class varok::g::MethodLinearController<class varok::gleam::a3d::MeshMorph,float,"
              "&varok::gleam::a3d::MeshMorph::set_morph_time>")
A3D = "class varok::gleam::a3d::"


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.factories = []
        self.objects = {}
        self.blocks = set()

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("short file at %d" % self.pos)
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def string(self):
        n = self.take("I")
        text = self.data[self.pos:self.pos + n]
        assert len(text) == n, "short string"
        self.pos += n
        return text.decode("latin-1")

    def factory(self):
        fid = self.take("I")
        if fid == 0:
            self.factories.append(self.string())
            return self.factories[-1]
        return self.factories[fid - 1]

    def object(self):
        key = self.take("I")
        if key == 0:
            return None
        if key in self.objects:
            return self.objects[key]
        name = self.factory()
        length = self.take("I")
        end = self.pos + length
        self.objects[key] = {"class": name}
        self.objects[key].update(self.body(name))
        assert self.pos == end, "%s: body of %d bytes read as %d" % (name, length, length - (end - self.pos))
        return self.objects[key]

    def block(self):
        key = self.take("I")
        if key == 0 or key in self.blocks:
            return
        self.blocks.add(key)
        assert self.factory() == "long"
        assert self.take("I") == 4
        assert self.take("i") == 0

    def handle(self):
        obj = self.object()
        self.block()
        return obj

    def keys(self, value_fmt):
        start, end, n = self.take("ffI")
        keys = [(self.take(value_fmt), self.take("f")) for _ in range(n)]
        return {"range": (start, end), "keys": [(t, v) for v, t in keys]}

    def linear(self, value_fmt):
        assert self.take("i") == -255
        return self.keys(value_fmt)

    def discrete(self, value_fmt):
        assert self.take("B") == 0
        return self.keys(value_fmt)

    def controller_part(self):
        assert self.take("H") == 0xFF02
        enabled, drop = self.take("BB")
        assert self.object() is None, "controllers are stored without target"
        loop, start, end, offset, speed = self.take("Iffff")
        return {"loop": loop, "range": (start, end), "enabled": enabled, "drop": drop}

    def transformation(self, discrete=False):
        c = self.controller_part()
        assert self.take("i") == (0 if discrete else -254)
        c["position"], c["rotation"], c["scale"] = self.handle(), self.handle(), self.handle()
        c["defaults"] = self.take("f" * 10)
        c["base"] = self.take("f" * 16)
        return c

    def body(self, name):
        if name in (LINEAR_FLOAT, LINEAR_V3, LINEAR_Q):
            return self.linear({LINEAR_FLOAT: "f", LINEAR_V3: "3f", LINEAR_Q: "4f"}[name])
        if name in (DISCRETE_V3, DISCRETE_Q):
            return self.discrete({DISCRETE_V3: "3f", DISCRETE_Q: "4f"}[name])
        if name in (ALPHA, MORPH_TIME):
            c = self.controller_part()
            assert self.take("B") == 0
            c["curve"] = self.handle()
            c["default"] = self.take("f")
            return c
        if name == A3D + "TextureAnimationController":
            c = self.controller_part()
            c["animation"] = self.handle()
            return c
        if name == A3D + "TextureSequence":
            assert self.take("I") == 0
            duration, start, count = self.take("ffi")
            return {"duration": duration, "start": start, "count": count}
        if name == A3D + "TextureSwitcher":
            self.take("B")
            end = self.take("f")
            names = [self.string() for _ in range(self.take("I"))]
            keys = self.discrete("i")
            return {"end": end, "names": names, "keys": keys, "count": self.take("i")}
        if name in (A3D + "TextureTransformationController", A3D + "DiscreteTextureTransformationController"):
            c = self.controller_part()
            linear = name == A3D + "TextureTransformationController"
            c["channels"] = [self.linear("f") if linear else self.discrete("f") for _ in range(5)]
            c["defaults"] = self.take("5f")
            return c
        raise ValueError("no class " + name)

    def vertices(self):
        out = []
        for _ in range(self.take("I")):
            assert self.take("i") == 0
            out.append(self.take("5fI"))
        return out

    def indices(self):
        return [self.take("I") for _ in range(self.take("I"))]

    def controllers(self):
        return [self.object() for _ in range(self.take("I"))]

    def animation(self):
        assert self.data[:17] == HEADER
        self.pos = 17
        assert self.take("I") & 2, "object lengths on"
        assert self.take("i") == 1
        objects = []
        for _ in range(self.take("I")):
            o = {}
            assert self.take("i") == 1
            assert self.take("i") == 0
            o["indices"] = self.indices()
            o["vertices"] = self.vertices()
            o["targets"], o["morph_keys"], o["morph_indices"], o["morph_controllers"] = [], {"keys": []}, [], []
            if self.take("i") > 0:
                o["targets"] = [self.vertices() for _ in range(self.take("I"))]
                o["morph_keys"] = self.linear("i")
                o["morph_indices"] = self.indices()
                o["morph_controllers"] = self.controllers()
            assert self.take("i") == 3
            o["texture"] = self.string()
            o["alpha"], o["blend"] = self.take("fi")
            o["texture_names"] = [self.string() for _ in range(self.take("I"))]
            o["controllers"] = self.controllers()
            o["transformation"] = self.transformation()
            o["discrete_transformation"] = self.transformation(discrete=True)
            o["discrete"] = self.take("B")
            objects.append(o)
        named = {}
        for _ in range(self.take("I")):
            name = self.string()
            named[name] = self.transformation()
        assert self.pos == len(self.data), "%d bytes left over" % (len(self.data) - self.pos)
        return objects, named


def description(path):
    """The statements of a description, by keyword, in order."""
    out = []
    for line in open(path):
        words = line.split("#")[0].split()
        if words:
            out.append(words)
    return out


def check_demo(path):
    objects, named = Reader(open(path, "rb").read()).animation()
    statements = description(path + ".txt")
    f = lambda words: [float(w) for w in words]
    want_vertices = [tuple(f(w[1:6])) + (int(w[6], 16),) for w in statements if w[0] == "vertex"]
    got_vertices = [v for o in objects for v in o["vertices"]]
    assert got_vertices == want_vertices, (got_vertices, want_vertices)
    want_targets = [tuple(f(w[1:6])) + (int(w[6], 16),) for w in statements if w[0] == "target_vertex"]
    assert [v for o in objects for t in o["targets"] for v in t] == want_targets
    assert [i for o in objects for i in o["indices"]] == [int(x) for w in statements if w[0] == "triangle" for x in w[1:]]
    assert [i for o in objects for i in o["morph_indices"]] == [
        int(x) for w in statements if w[0] == "morph_triangle" for x in w[1:]]
    assert [o["texture"] for o in objects if o["texture"]] == [w[1] for w in statements if w[0] == "texture"]
    assert [n for o in objects for n in o["texture_names"]] == [
        n for w in statements if w[0] == "texture_names" for n in w[1:]]
    assert [o["blend"] for o in objects if o["blend"]] == [int(w[1]) for w in statements if w[0] == "blend" and w[1] != "0"]
    assert [k for o in objects for k in o["morph_keys"]["keys"]] == [
        (float(w[1]), int(w[2])) for w in statements if w[0] == "morph_key"]
    curves = [c["curve"]["keys"] for o in objects for c in o["controllers"] if c["class"] == ALPHA]
    assert [k for c in curves for k in c] == [(float(w[1]), float(w[2])) for w in statements if w[0] == "alpha_key"]
    sequences = [c["animation"] for o in objects for c in o["controllers"] if c["class"].endswith("AnimationController")]
    assert [(s["count"], s["duration"], s["start"]) for s in sequences] == [
        (int(w[1]), float(w[2]), float(w[3])) for w in statements if w[0] == "sequence"]
    assert sorted(named) == sorted(w[1] for w in statements if w[0] == "locator")
    positions = [k for o in objects if o["transformation"]["position"] for k in o["transformation"]["position"]["keys"]]
    positions += [k for t in named.values() if t["position"] for k in t["position"]["keys"]]
    assert [(t, tuple(v)) for t, v in positions] == [
        (float(w[1]), tuple(f(w[2:5]))) for w in statements if w[0] == "position"]
    return len(objects)


class Writer:
    def __init__(self):
        self.out = bytearray(HEADER + struct.pack("<I", 2))
        self.names = {}
        self.next_key = 2

    def put(self, fmt, *values):
        self.out += struct.pack("<" + fmt, *values)

    def string(self, text):
        self.put("I", len(text))
        self.out += text.encode("latin-1")

    def record(self, name, build):
        """A fresh object: its key, the factory record, the body length and the body that
        `build` writes (records inside it are numbered after this one)."""
        self.put("I", self.next_key)
        self.next_key += 1
        if name in self.names:
            self.put("I", self.names[name])
        else:
            self.names[name] = len(self.names) + 1
            self.put("I", 0)
            self.string(name)
        at = len(self.out)
        self.put("I", 0)
        build()
        struct.pack_into("<I", self.out, at, len(self.out) - at - 4)

    def count_block(self):
        self.put("I", self.next_key)
        self.next_key += 1
        self.put("I", 0)
        self.string("long")
        self.put("II", 4, 0)

    def controller_part(self, start, end):
        return struct.pack("<HBBIIffff", 0xFF02, 1, 0, 0, 1, start, end, 0.0, 1.0)

    def transformation(self, marker):
        identity = [1.0 if r == c else 0.0 for r in range(4) for c in range(4)]
        return (self.controller_part(100000.0, 0.0) + struct.pack("<i", marker) + bytes(24) +
                struct.pack("<10f", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1) + struct.pack("<16f", *identity))


def quad():
    w = Writer()
    w.put("iI", 1, 1)  # animation version, one object
    w.put("ii", 1, 0)  # object version, mesh version
    w.put("I6I", 6, 0, 1, 2, 0, 2, 3)
    corners = [(-8, 8, 0, 0), (8, 8, 1, 0), (8, -8, 1, 1), (-8, -8, 0, 1)]
    w.put("I", 4)
    for x, y, u, v in corners:
        w.put("i5fI", 0, x, y, 0, u, v, 0xFF8040FF)
    # A morph without targets, keys, triangles or controllers; its keys' range is still unset.
    w.put("iI", 1, 0)
    w.put("iffI", -255, 3.4028234663852886e38, 1.1754943508222875e-38, 0)
    w.put("II", 0, 0)
    w.put("i", 3)
    w.string("quad.png")
    w.put("fiI", 0.5, 1, 0)  # alpha, blend, no texture names
    w.put("I", 1)  # one controller: the alpha curve

    def curve():
        w.put("iffI", -255, 0.0, 2.0, 2)
        w.put("ffff", 0.0, 0.0, 1.0, 2.0)

    def alpha():
        w.out += w.controller_part(0.0, 2.0)
        w.put("B", 0)
        w.record(LINEAR_FLOAT, curve)
        w.count_block()
        w.put("f", 0.0)

    w.record(ALPHA, alpha)
    w.out += w.transformation(-254) + w.transformation(0)
    w.put("B", 0)
    w.put("I", 1)
    w.string("spot")
    w.out += w.transformation(-254)
    return bytes(w.out)


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(folder, "*.a3d")))
    assert len(files) >= 5, "demo animations missing"
    for path in files:
        check_demo(path)
    data = quad()
    Reader(data).animation()  # our own reader agrees with our own bytes
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "quad.a3d")
        open(path, "wb").write(data)
        dump = subprocess.run([tool, "dump", path], check=True, capture_output=True, text=True).stdout
        lines = dump.splitlines()
        for want in ["texture quad.png", "blend 1", "alpha 0.5", "vertex -8 8 0 0 0 ff8040ff",
                     "vertex 8 -8 0 1 1 ff8040ff", "triangle 0 1 2", "triangle 0 2 3", "alpha_key 0 0",
                     "alpha_key 2 1", "locator spot"]:
            assert want in lines, "%r not in the C++ reading:\n%s" % (want, dump)
        text = os.path.join(scratch, "quad.a3d.txt")
        open(text, "w").write(dump)
        subprocess.run([tool, "write", text, os.path.join(scratch, "again.a3d")], check=True)
        again = open(os.path.join(scratch, "again.a3d"), "rb").read()
        assert again == data, "the C++ writer differs from the assembled quad"
    print("%d demo animations and the assembled quad agree" % len(files))


if __name__ == "__main__":
    main()
