"""The profiles file and the results file written with struct from their record descriptions,
independently of our C++ writer, and read back field by field:

  profiles_bytes.py check <driver>   compares what campaign_check_driver saves (PlayerSample.h)
                                     with these bytes, reads them back here, and has the driver
                                     read these bytes and save them again unchanged; the player
                                     snapshot of a level's restart copy is the player alone
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import progress_bytes  # noqa: E402  (the graph progress body)

HEADER = b"varok::io::Stream" + struct.pack("<I", 2)
BEST_TABLE = "A7CCE641-3829-4cbb-B7FA-0FEA98260907"


def text(s):
    return progress_bytes.text(s)


class Writer:
    """Object records as the stream keeps them: keys from 2 in order of first appearance, shared by
    objects and blocks; a factory named once, then by its number."""

    def __init__(self):
        self.next_key = 2
        self.factories = []

    def factory(self, name):
        if name in self.factories:
            return struct.pack("<I", self.factories.index(name) + 1)
        self.factories.append(name)
        return struct.pack("<II", 0, len(name)) + name.encode()

    def key(self):
        self.next_key += 1
        return struct.pack("<I", self.next_key - 1)

    def shared(self, name, body_maker):
        """A shared reference: the object record with its body, then its count block."""
        out = self.key() + self.factory(name)
        body = body_maker()
        out += struct.pack("<I", len(body)) + body
        return out + self.key() + self.factory("long") + struct.pack("<Ii", 4, 0)


def progress_record(bonus_count=0):
    out = b"\0\0"
    for _ in range(12):
        out += struct.pack("<BIiii", 0, 0, 0, 0, 0) + text("")
    return out + struct.pack("<Iif", 0, bonus_count, 0.0)


def mode_record():
    return struct.pack("<BiiiBBI", 0, 0, 0, 0, 1, 1, 0)


def player_body(w):
    out = struct.pack("<BB", 2, 1) + text("1" * 32)
    out += progress_record(40) + progress_record()
    out += struct.pack("<BBii", 1, 0, 3, 250)
    out += progress_record()
    out += struct.pack("<I", 1) + text("relaxed") + progress_record()
    out += struct.pack("<iB", 0, 0)
    out += struct.pack("<72i", *([0] * 72))
    out += mode_record() + mode_record()
    out += struct.pack("<24i", *([0] * 24)) + struct.pack("<4i", 0, 0, 0, 0)
    out += struct.pack("<IBi", 1, 1, 2)
    out += struct.pack("<I", 1) + text("intro")
    out += w.shared("class varok::game::core::CampaignGraphProgress", progress_bytes.graph)
    out += struct.pack("<Iiii", 1, -1, 2, 7)
    return out


def profiles_file():
    w = Writer()

    def profile():
        return (struct.pack("<i", 0) + text("Ann") + struct.pack("<I", 1) + text("class varok::game::core::CampaignPlayer") +
                w.shared("class varok::game::core::CampaignPlayer", lambda: player_body(w)))

    return HEADER + struct.pack("<iI", 0, 1) + w.shared("class varok::game::core::Profile", profile)


def results_file():
    w = Writer()
    out = HEADER + struct.pack("<II", 0, 1) + text(BEST_TABLE) + struct.pack("<I", 1)
    out += struct.pack("<i", 0) + text("Ann")
    out += w.shared("class varok::game::core::GameScoreResult", lambda: struct.pack("<Ii", 0, 500))
    out += struct.pack("<I", 1) + text("0;1") + struct.pack("<I", 1)
    out += w.shared("class varok::game::core::ScoreLevelResult",
                    lambda: struct.pack("<I", 0) + text("Ann") + text("0;1") + struct.pack("<Ii", 0, 300))
    return out


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.factories = []
        self.seen = set()

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def string(self):
        n = self.take("I")
        self.at += n
        return self.data[self.at - n:self.at].decode("latin-1")

    def factory(self):
        n = self.take("I")
        if n:
            return self.factories[n - 1]
        length = self.take("I")
        self.at += length
        self.factories.append(self.data[self.at - length:self.at].decode())
        return self.factories[-1]

    def shared(self, readers):
        key = self.take("I")
        assert key not in self.seen, "a back-reference where a new object was expected"
        self.seen.add(key)
        name = self.factory()
        length = self.take("I")
        end = self.at + length
        value = readers[name](self, length)
        assert self.at == end, "%s: body length %d, read %d" % (name, length, length - (end - self.at))
        block_key = self.take("I")
        self.seen.add(block_key)
        assert self.factory() == "long" and self.take("Ii") == (4, 0)
        return name, value

    def record(self):
        self.take("BB")
        entries = [(self.take("BIiii")[1:], self.string()) for _ in range(12)]
        return entries, self.take("Iif")

    def player(self):
        p = {"version": self.take("B"), "first": self.take("B"), "id": self.string()}
        p["mode statistics"] = [self.record(), self.record()]
        p["carry"] = self.take("BBii")
        self.record()
        p["by key"] = [(self.string(), self.record()) for _ in range(self.take("I"))]
        p["single"], p["offered"] = self.take("iB")
        self.take("72i")
        p["mode records"] = [self.take("BiiiBB") + ([self.take("i") for _ in range(self.take("I"))],)
                             for _ in range(2)]
        self.take("24i")
        self.take("4i")
        p["tutor"] = [self.take("Bi") for _ in range(self.take("I"))]
        p["dialogs"] = [self.string() for _ in range(self.take("I"))]

        def progress(r, length):
            r.at += length
            return progress_bytes.parse("graph", r.data[r.at - length:r.at])

        p["progress"] = self.shared({"class varok::game::core::CampaignGraphProgress": progress})
        p["trophies"] = [self.take("iii") for _ in range(self.take("I"))]
        return p


def parse_profiles(data):
    r = Reader(data)
    assert data[:len(HEADER)] == HEADER
    r.at = len(HEADER)
    assert r.take("i") == 0
    profiles = []
    for _ in range(r.take("I")):
        def profile(rr, _length):
            rr.take("i")
            name = rr.string()
            props = {}
            for _ in range(rr.take("I")):
                key = rr.string()
                props[key] = rr.shared({"class varok::game::core::CampaignPlayer": lambda r3, _n: r3.player()})[1]
            return name, props

        profiles.append(r.shared({"class varok::game::core::Profile": profile})[1])
    assert r.at == len(data), "bytes left over"
    return profiles


def parse_results(data):
    r = Reader(data)
    r.at = len(HEADER)
    assert r.take("I") == 0
    tables = {}
    for _ in range(r.take("I")):
        name = r.string()
        rows = []
        for _ in range(r.take("I")):
            r.take("i")
            player = r.string()
            rows.append((player, r.shared({"class varok::game::core::GameScoreResult": lambda rr, _n: rr.take("Ii")[1]})[1]))
        tables[name] = rows
    levels = {}
    for _ in range(r.take("I")):
        level = r.string()

        def score(rr, _length):
            rr.take("I")
            who, where = rr.string(), rr.string()
            return who, where, rr.take("Ii")[1]

        levels[level] = [r.shared({"class varok::game::core::ScoreLevelResult": score})[1] for _ in range(r.take("I"))]
    assert r.at == len(data), "bytes left over"
    return tables, levels


def main():
    driver = sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for kind, expected, parse in (("profiles", profiles_file(), parse_profiles), ("results", results_file(), parse_results)):
            out = os.path.join(folder, kind + ".out")
            subprocess.run([driver, kind, out], check=True)
            with open(out, "rb") as f:
                ours = f.read()
            if ours != expected:
                print("%s: ours   %s\n%s: struct %s" % (kind, ours.hex(), kind, expected.hex()))
                failures += 1
                continue
            value = parse(ours)
            if kind == "profiles":
                (name, props), = value
                p = props["class varok::game::core::CampaignPlayer"]
                progress = p["progress"][1]
                ok = (name == "Ann" and p["id"] == "1" * 32 and p["version"] == 2 and p["carry"] == (1, 0, 3, 250) and
                      p["mode statistics"][0][1] == (0, 40, 0.0) and [k for k, _ in p["by key"]] == ["relaxed"] and
                      p["tutor"] == [(1, 2)] and p["dialogs"] == ["intro"] and p["trophies"] == [(-1, 2, 7)] and
                      p["mode records"] == [(0, 0, 0, 0, 1, 1, [])] * 2 and progress["current"] == "0;0" and
                      progress["items"] == [("key", 2), ("coin", 1)])
            else:
                ok = value == ({BEST_TABLE: [("Ann", 500)]}, {"0;1": [("Ann", "0;1", 300)]})
            if not ok:
                print("%s: read back as %s" % (kind, value))
                failures += 1
            source = os.path.join(folder, kind + ".struct")
            with open(source, "wb") as f:
                f.write(expected)
            again = os.path.join(folder, kind + ".again")
            subprocess.run([driver, "reread", kind, source, again], check=True)
            with open(again, "rb") as f:
                if f.read() != expected:
                    print("%s: the struct bytes did not read back whole" % kind)
                    failures += 1
            print("%s: %d bytes agree" % (kind, len(ours)))
        subprocess.run([driver, "snapshot", folder], check=True)
        with open(os.path.join(folder, "restart_for_garden", "player_data.dat"), "rb") as f:
            snapshot = f.read()
        if snapshot != HEADER + player_body(Writer()):
            print("snapshot: ours   %s\nsnapshot: struct %s" % (snapshot.hex(), (HEADER + player_body(Writer())).hex()))
            failures += 1
        else:
            p = Reader(snapshot[len(HEADER):]).player()
            if p["carry"] != (1, 0, 3, 250) or p["tutor"] != [(1, 2)]:
                print("snapshot: read back as %s" % p)
                failures += 1
            print("snapshot: %d bytes agree" % len(snapshot))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
