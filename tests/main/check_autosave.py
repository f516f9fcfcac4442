"""Reads a level autosave with struct, independently of our C++ reader:

  check_autosave.py <file> <level id> <action index> <level dir> <level name>

The object-stream header, the record version, the level information (version, id, action index,
directory, name), the game's record (not read here) and the blot record at the end: version 0, the
foul counter, the blot offset and the two pixel counts. Exits 1 with the reason when any differs.
"""
import struct
import sys

HEADER = b"varok::io::Stream" + struct.pack("<I", 2)


def main():
    path, level_id, index, level_dir, name = sys.argv[1:6]
    data = open(path, "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    def string():
        nonlocal at
        (n,) = take("I")
        text = data[at:at + n].decode("cp1251")
        at += n
        return text

    problems = []
    if data[:len(HEADER)] != HEADER:
        problems.append("header %r" % data[:len(HEADER)])
    at = len(HEADER)
    record, info = take("BB")
    head = (record, info, string(), take("I")[0], string(), string())
    if head != (2, 1, level_id, int(index), level_dir, name):
        problems.append("head %r" % (head,))
    blots = struct.unpack_from("<BIiiii", data, len(data) - 21)
    if blots[0] != 0 or blots[1] != 0 or blots[4] < 0 or blots[5] < 0:
        problems.append("blots %r" % (blots,))
    if problems:
        print("; ".join(problems))
        sys.exit(1)
    print("autosave %s: %d bytes, head %r, blots %r" % (path, len(data), head, blots))


if __name__ == "__main__":
    main()
