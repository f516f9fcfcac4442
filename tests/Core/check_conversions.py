#!/usr/bin/python3
"""The "x;y" number readers against glibc's own strtol and strtod, called through ctypes.

Each part is what the C library reads from its start: strtol's long clamped to a 32-bit int (the
readers never overflow), strtod's double rounded to single precision.
"""
import ctypes
import struct
import subprocess
import sys

libc = ctypes.CDLL("libc.so.6")
libc.strtol.restype = ctypes.c_long
libc.strtol.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int]
libc.strtod.restype = ctypes.c_double
libc.strtod.argtypes = [ctypes.c_char_p, ctypes.c_void_p]

TEXTS = [
    "12;-3", "12", ";5", "1.5;2", "  7 ; -8x", "+4;+5", "-0;-0.0", "abc", "", ";", ";;", "3;4;5",
    "12.7;3.2", "1e3;2E-2", "0x1A;0x1p3", "007;0009", "99999999999;-99999999999", "2147483647;-2147483648",
    "2147483648;-2147483649", "inf;-INFINITY", "nan;NaN", ".5;-.25", "5.;e5", "1e-50;1e50", "3.4028235e38;1e39",
    "\t9;\v10", "1,5;2,5", "--1;+-2", "0.1;0.2", "123456789;0.3333333333", "1e;1e+", " +.;- 3",
]


def expected(text):
    x_part, sep, y_part = text.partition(";")
    def integer(part):
        v = libc.strtol(part.encode(), None, 10)
        return max(-2**31, min(2**31 - 1, v))
    def single(part):
        d = libc.strtod(part.encode(), None)
        try:
            return struct.unpack("<I", struct.pack("<f", d))[0]
        except OverflowError:
            return struct.unpack("<I", struct.pack("<f", float("inf") if d > 0 else float("-inf")))[0]
    if not sep:
        return "%d %d %08x %08x" % (integer(x_part), 0, single(x_part), 0)
    return "%d %d %08x %08x" % (integer(x_part), integer(y_part), single(x_part), single(y_part))


def main():
    driver = sys.argv[1]
    run = subprocess.run([driver], input="\n".join(TEXTS) + "\n", capture_output=True, text=True, check=True)
    answers = run.stdout.splitlines()
    if len(answers) != len(TEXTS):
        print("expected %d answers, got %d" % (len(TEXTS), len(answers)))
        return 1
    bad = 0
    for text, answer in zip(TEXTS, answers):
        want = expected(text)
        if answer != want:
            print("%r: ours %s, glibc %s" % (text, answer, want))
            bad += 1
    print("%d texts, %d differ" % (len(TEXTS), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
