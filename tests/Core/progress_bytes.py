"""Campaign progress bodies written with struct from the record description, independently of
our C++ writer:

  progress_bytes.py hex                 prints the golden hex tables of CampaignProgress_test.cpp
  progress_bytes.py check <driver>      compares what campaign_check_driver writes for each kind
                                        with these bytes, and reads them back field by field
"""
import struct
import subprocess
import sys
import tempfile


def text(s):
    raw = s.encode("latin-1")
    return struct.pack("<I", len(raw)) + raw


def count(n, marker=False):
    return struct.pack("<II", 0xFFFFFFFE, n) if marker else struct.pack("<I", n)


def level_info(complete, action_index, score, time):
    return struct.pack("<BBifi", 0, 1 if complete else 0, score, time, action_index)


def base(version, current, fouls, marker=False):
    """The sample progress: two keys and a coin, counter 5, a coin of 30 paid in, the first
    action of the current level done, two diary records."""
    out = struct.pack("<B", version) + text(current) + struct.pack("<f", 1.5)
    out += count(2, marker) + b"\0" + text("key") + struct.pack("<I", 2) + b"\0" + text("coin") + struct.pack("<I", 1)
    out += struct.pack("<iiii", 5, fouls, 30, 30)
    if version >= 1:
        out += count(1, marker) + text(current) + struct.pack("<i", 0)
    if version == 2:
        out += count(2) + text("a") + text("bc")
    if version >= 3:
        out += struct.pack("<I", 2)
        out += struct.pack("<i", 0) + count(1, marker) + b"\0" + text("d.xml") + struct.pack("<i", 0)
        out += struct.pack("<i", 2) + count(1, marker) + b"\0" + text("diary_en.xml") + struct.pack("<i", 2)
    return out


def graph(version=3, marker=False):
    return b"\0" + base(version, "0;0", 3, marker) + count(1, marker) + count(1, marker) + level_info(False, 1, 30, 1.5)


def groups(version=3, marker=False):
    return (b"\0" + base(version, "0;0;0", 0, marker) + count(1, marker) + count(1, marker) + count(1, marker) +
            level_info(True, 1, 30, 1.5))


def random_level(version=3, marker=False):
    return b"\0" + base(version, "0;0", 1, marker) + count(1) + count(1) + level_info(True, 1, 30, 1.5) + text("0;2")


KINDS = {"graph": graph, "groups": groups, "random": random_level}


def parse(kind, data):
    """Reads a version-3 body back into plain values; fails on anything left over."""
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def string():
        n = take("I")
        nonlocal at
        at += n
        return data[at - n:at].decode("latin-1")

    assert take("B") == 0
    assert take("B") == 3
    body = {"current": string(), "time": take("f")}
    body["items"] = [(take("B"), string(), take("I"))[1:] for _ in range(take("I"))]
    body["counter"], body["fouls"], body["purse"], body["game"] = take("iiii")
    body["done"] = [(string(), take("i")) for _ in range(take("I"))]
    diary = {}
    for _ in range(take("I")):
        chapter = take("i")
        diary[chapter] = [(take("B"), string(), take("i"))[1:] for _ in range(take("I"))]
    body["diary"] = diary

    def infos():
        return [take("BBifi")[1:] for _ in range(take("I"))]

    if kind == "groups":
        body["levels"] = [[infos() for _ in range(take("I"))] for _ in range(take("I"))]
    else:
        body["levels"] = [infos() for _ in range(take("I"))]
    if kind == "random":
        body["chosen"] = string()
    assert at == len(data), "bytes left over"
    return body


def cpp_hex(name, data):
    lines = ["    \"" + data[i:i + 32].hex() + "\"" for i in range(0, len(data), 32)]
    return "const char* const %s =\n%s;" % (name, "\n".join(lines))


def main():
    if sys.argv[1] == "hex":
        for kind, make in KINDS.items():
            print(cpp_hex("k%sV3" % kind.capitalize(), make()))
        for version in (0, 1, 2):
            print(cpp_hex("kGraphV%d" % version, graph(version)))
        print(cpp_hex("kGraphMarkers", graph(3, marker=True)))
        return
    driver = sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for kind, make in KINDS.items():
            out = folder + "/" + kind
            subprocess.run([driver, "progress", kind, out], check=True)
            with open(out, "rb") as f:
                ours = f.read()
            if ours != make():
                print("%s: ours %s\n   theirs %s" % (kind, ours.hex(), make().hex()))
                failures += 1
            body = parse(kind, ours)
            expected_current = "0;0;0" if kind == "groups" else "0;0"
            if (body["current"], body["items"], body["counter"], body["purse"], body["game"]) != \
                    (expected_current, [("key", 2), ("coin", 1)], 5, 30, 30):
                print("%s: read back %s" % (kind, body))
                failures += 1
            if body["diary"] != {0: [("d.xml", 0)], 2: [("diary_en.xml", 2)]} or body["done"] != [(expected_current, 0)]:
                print("%s: diary or done actions read back as %s" % (kind, body))
                failures += 1
            print("%s: %d bytes agree" % (kind, len(ours)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
