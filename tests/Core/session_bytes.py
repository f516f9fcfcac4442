"""The session's statistics file and the level information read with struct, field by field,
independently of our C++ reader, and the level information of both forms written here:

  session_bytes.py <session_bytes_driver>
"""
import os
import struct
import subprocess
import sys
import tempfile

HEADER = b"varok::io::Stream"


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def text(self):
        n = self.take("I")
        raw = self.data[self.at:self.at + n]
        assert len(raw) == n, "text cut short"
        self.at += n
        return raw.decode("cp1251")

    def record(self):
        assert self.take("B") == 0, "record version"
        rec = {"flag": self.take("B"), "entries": []}
        for i in range(12):
            assert self.take("B") == 0, "entry version"
            value = self.take("f" if i == 11 else "I")
            rec["entries"].append((value, self.take("iii"), self.text()))
        rec["count"], rec["bonus_count"], rec["bonus_time"] = self.take("Iif")
        return rec

    def records(self):
        return {self.text(): self.record() for _ in range(self.take("I"))}


def empty_entries():
    return [(0, (0, 0, 0), "") for _ in range(11)] + [(0.0, (0, 0, 0), "")]


def text(s):
    raw = s.encode("cp1251")
    return struct.pack("<I", len(raw)) + raw


def level_info(version, level, index, directory, name):
    """Form 0 holds no level-action id: neither its text nor its index."""
    out = struct.pack("<B", version)
    if version != 0:
        out += text(level) + struct.pack("<i", index)
    return out + text(directory) + text(name)


def body(path):
    """The bytes after the stream header that the file stream writes."""
    data = open(path, "rb").read()
    assert data.startswith(HEADER), "stream header"
    return data[len(HEADER) + 4:]


def run(driver, *args):
    subprocess.run([driver] + list(args), check=True)


def main():
    driver = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        stats = os.path.join(folder, "stats.dat")
        run(driver, "stats", stats)
        data = body(stats)
        r = Reader(data)
        if (r.take("B"), r.take("B")) != (0, 0):
            failures.append("the file's and the statistics' versions are not 0")
        record = r.record()
        entries = empty_entries()
        entries[0] = (7, (0, 0, 0), "")
        entries[2] = (0, (1, -2, 3), "")
        entries[5] = (0, (0, 0, 0), "harbour")
        entries[11] = (1.5, (0, 0, 0), "")
        want = {"flag": 1, "entries": entries, "count": 3, "bonus_count": -4, "bonus_time": 0.25}
        if record != want:
            failures.append("statistics record %r" % record)
        named = r.records()
        blank = {"flag": 0, "entries": empty_entries(), "count": 0, "bonus_count": 0, "bonus_time": 0.0}
        a = dict(blank, entries=empty_entries())
        a["entries"][11] = (0.0, (0, 0, 0), "z")
        if list(named) != ["a", "relaxed"] or named["a"] != a or named["relaxed"] != dict(blank, count=1):
            failures.append("named records %r" % named)
        if r.at != len(data):
            failures.append("%d bytes after the named records" % (len(data) - r.at))

        written = os.path.join(folder, "info1.bin")
        run(driver, "level_info", written)
        if body(written) != level_info(1, "0;3", 4, "data/logic/levels/garden", "garden"):
            failures.append("level information version 1: %r" % body(written))

        old = os.path.join(folder, "info0.bin")
        again = os.path.join(folder, "again.bin")
        with open(old, "wb") as f:
            f.write(level_info(0, None, None, "data/logic/levels/pier", "pier"))
        run(driver, "reread_level_info", old, again)
        if body(again) != level_info(1, "", 0, "data/logic/levels/pier", "pier"):
            failures.append("version 0 written again: %r" % body(again))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
