"""Checks the campaign reader and the progress records against readers of our own written here
from the document and record descriptions: xmllint on every campaign document, an ElementTree
reading of each document listed beside campaign_check_driver's, and a struct reading (and
writing) of named progress records.

usage: check_campaign.py <campaign_check_driver> <campaign.xml>...
"""
import random
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

REQUIRED = {
    "dialog": ["id"],
    "scenario_action": ["id", "image"],
    "mini_game": ["mini_game_type", "id"],
    "game": ["fname"],
    "comics": ["images_folder", "fragments_skin_path"],
    "animation_a3d": ["id"],
}


def actions_of(level):
    """The action types of a level element, up to the first missing or incomplete one."""
    types = []
    m = 0
    while True:
        action = level.find("action%d" % m) if level is not None else None
        if action is None or "type" not in action.attrib:
            return types
        kind = action.attrib["type"]
        if kind not in REQUIRED:
            raise ValueError("unknown action type " + kind)
        if any(name not in action.attrib for name in REQUIRED[kind]):
            return types
        types.append(kind)
        m += 1


def numbered(parent, name):
    """The children parent/name0, name1, ... up to the first missing one."""
    n = 0
    while True:
        child = parent.find("%s%d" % (name, n))
        if child is None:
            return
        yield n, child
        n += 1


def expected_levels(path):
    campaign = ET.parse(path).getroot().find("campaign")
    kind = campaign.attrib.get("type", "")
    lines = []
    for i, chapter in numbered(campaign, "chapter"):
        if "background" not in chapter.attrib:
            break
        if kind in ("graph", "random_level"):
            for j, level in numbered(chapter, "level"):
                if "level_button_id" not in level.attrib:
                    break
                lines.append("%d;%d\t%s\t%s" % (i, j, level.attrib["level_button_id"], " ".join(actions_of(level))))
        elif kind == "graph_groups":
            for j, group in numbered(chapter, "group"):
                if "level_button_id" not in group.attrib:
                    break
                for k, level in numbered(group, "level"):
                    types = actions_of(level)
                    if not types:
                        break
                    lines.append("%d;%d;%d\t%s\t%s" % (i, j, k, group.attrib["level_button_id"], " ".join(types)))
        else:
            raise ValueError("campaign_empty")
    return lines


def check_documents(driver, paths):
    failures = 0
    for path in paths:
        lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
        if lint.returncode != 0:
            print("xmllint refuses %s: %s" % (path, lint.stderr))
            failures += 1
        ours = subprocess.run([driver, "levels", path], capture_output=True, text=True, check=True).stdout.splitlines()
        theirs = expected_levels(path)
        if ours != theirs:
            print("%s:\n ours   %s\n theirs %s" % (path, ours, theirs))
            failures += 1
        else:
            print("%s: %d levels agree" % (path, len(ours)))
    return failures


def expected_records():
    """The records campaign_check_driver writes, as (name, record) in name order."""
    records = {}
    for n in range(1, 4):
        entries = []
        for i in range(12):
            text = "" if i % 4 == 0 else "mode %d.%d" % (n, i)
            value = n * 1000 + i
            if i == 11:
                value = struct.unpack("<I", struct.pack("<f", 0.5 * n))[0]
            entries.append((value, (n, -i, 1 << i), text))
        records["player%d" % (4 - n)] = (n % 2 == 1, entries, 0xFFFFFF00 + n, -n, 2.25 * n)
    return sorted(records.items())


def read_text(data, at):
    (n,) = struct.unpack_from("<I", data, at)
    at += 4
    return data[at:at + n].decode("latin-1"), at + n


def read_records(data):
    (count,) = struct.unpack_from("<I", data, 0)
    at = 4
    records = []
    for _ in range(count):
        name, at = read_text(data, at)
        version, flag = struct.unpack_from("<BB", data, at)
        assert version == 0
        at += 2
        entries = []
        for _ in range(12):
            entry_version, value, a, b, c = struct.unpack_from("<BIiii", data, at)
            assert entry_version == 0
            at += 17
            text, at = read_text(data, at)
            entries.append((value, (a, b, c), text))
        unsigned, signed, real = struct.unpack_from("<Iif", data, at)
        at += 12
        records.append((name, (flag == 1, entries, unsigned, signed, real)))
    assert at == len(data), "bytes left after the records"
    return records


def write_records(records):
    out = bytearray(struct.pack("<I", len(records)))
    for name, (flag, entries, unsigned, signed, real) in records:
        raw = name.encode("latin-1")
        out += struct.pack("<I", len(raw)) + raw + struct.pack("<BB", 0, 1 if flag else 0)
        for value, (a, b, c), text in entries:
            raw = text.encode("latin-1")
            out += struct.pack("<BIiii", 0, value, a, b, c) + struct.pack("<I", len(raw)) + raw
        out += struct.pack("<Iif", unsigned, signed, real)
    return bytes(out)


def random_records(rng):
    records = {}
    for _ in range(rng.randint(0, 5)):
        name = "".join(rng.choice("abcXYZ_ \xe9") for _ in range(rng.randint(0, 8)))
        entries = [(rng.getrandbits(32), tuple(rng.randint(-2**31, 2**31 - 1) for _ in range(3)),
                    "".join(rng.choice("pq r\xe0") for _ in range(rng.randint(0, 5)))) for _ in range(12)]
        real = struct.unpack("<f", struct.pack("<f", rng.uniform(-1e6, 1e6)))[0]
        records[name] = (rng.random() < 0.5, entries, rng.getrandbits(32), rng.randint(-2**31, 2**31 - 1), real)
    return sorted(records.items())


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def kept(value, low, high):
    """The reader's nearer end for a number outside [low, high]; NaN goes to the low end."""
    if value != value or value < low:
        return low
    return min(value, high)


def kept_float_bits(bits, low, high):
    (value,) = struct.unpack("<f", struct.pack("<I", bits))
    if value == value and low <= value <= high:
        return bits  # kept as it stands, -0.0 and all
    return f32_bits(kept(value, low, high))


def kept_records(records):
    """What the reader keeps of records: the profiles file's numbers within their ranges."""
    points = (-10**9, 10**9)
    kept_list = []
    for name, (flag, entries, unsigned, signed, real) in records:
        new_entries = []
        for i, (value, values, text) in enumerate(entries):
            value = kept_float_bits(value, -1e9, 1e9) if i == 11 else kept(value, 0, 10**9)
            new_entries.append((value, tuple(kept(v, *points) for v in values), text))
        real = struct.unpack("<f", struct.pack("<I", kept_float_bits(f32_bits(real), 0.0, 1e9)))[0]
        kept_list.append((name, (flag, new_entries, kept(unsigned, 0, 10**9), kept(signed, *points), real)))
    return kept_list


def check_records(driver):
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        ours = folder + "/ours.dat"
        subprocess.run([driver, "records", ours], check=True)
        with open(ours, "rb") as f:
            data = f.read()
        if read_records(data) != expected_records():
            print("the records we write are not the records expected")
            failures += 1
        if write_records(expected_records()) != data:
            print("the records we write differ from the struct writer's bytes")
            failures += 1
        rng = random.Random(69)
        for case in range(40):
            case_seed = rng.getrandbits(32)
            theirs = write_records(random_records(random.Random(case_seed)))
            with open(folder + "/theirs.dat", "wb") as f:
                f.write(theirs)
            subprocess.run([driver, "copy", folder + "/theirs.dat", folder + "/back.dat"], check=True)
            # Numbers outside their ranges come back at the nearer end, the rest as written.
            with open(folder + "/back.dat", "rb") as f:
                if f.read() != write_records(kept_records(random_records(random.Random(case_seed)))):
                    print("case %d: a struct-written map does not read back as written" % case)
                    failures += 1
    print("progress records checked")
    return failures


def main():
    driver, paths = sys.argv[1], sys.argv[2:]
    failures = check_documents(driver, paths) + check_records(driver)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
