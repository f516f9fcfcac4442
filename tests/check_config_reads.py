#!/usr/bin/python3
"""Fails when the program's own sources read a number of a configuration with no ends: a call
`.get<T>(key, default)` for a numeric T. Every number of a configuration is declared once with its
two ends (a `ConfigValueReadOnly` with a range, read through its value()) or read with its ends
given (`.get<T>(key, default, range)`), so that a hand-edited file cannot give a number its
readers never meant. The tests, benchmarks and fuzz targets may read what they set.

    check_config_reads.py <source folder>            checks the tree
    check_config_reads.py --self-test                shows on small texts that each form is caught
"""
import os
import re
import sys

FOLDERS = ("Core", "Gui", "logic", "main", "minigames", "src", "framework", "platform")
NUMERIC = r"(?:unsigned(?:\s+int)?|int|long(?:\s+long)?|short|float|double|size_t|u?int(?:8|16|32|64)_t)"
CALL = re.compile(r"\.\s*get\s*<\s*" + NUMERIC + r"\s*>\s*\(")


def arguments(text, open_at):
    """The count of top-level arguments of the call whose "(" is at open_at; None if unclosed."""
    depth, count, seen = 0, 1, False
    for i in range(open_at, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return count if seen else 0
        elif c == "," and depth == 1:
            count += 1
        elif not c.isspace() and depth >= 1:
            seen = True
    return None


def unbounded_reads(text):
    """Line numbers of the numeric reads with fewer than three arguments."""
    found = []
    for m in CALL.finditer(text):
        n = arguments(text, m.end() - 1)
        if n is not None and n < 3:
            found.append(text.count("\n", 0, m.start()) + 1)
    return found


def check_tree(source):
    faults = []
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for line in unbounded_reads(text):
                    faults.append(f"{os.path.relpath(path, source)}:{line}")
    return faults


def self_test():
    cases = {
        'app_config().get<int>("screen/@lx", 1024)': 1,
        'config.get<float>("fairy/@appear_interval_min", 10.0f)': 1,
        'gleam::user_config().get<unsigned>(key, std::max(1u, f(2, 3)))': 1,
        'app_config().get < double > (\n  "a/@b",\n  0.5)': 1,
        'app_config().get<uint32_t>("a/@b", 3u, Range<uint32_t>{1u, 4u})': 0,
        'app_config().get<float>("a/@b", 1.0f, Range<float>{0.1f, 10.0f})': 0,
        'app_config().get<bool>("debug/@cheating", false)': 0,
        'app_config().get<std::string>("levels/@dir", "data")': 0,
        'if (a < b) x = app_config().get<int>("k", a > b ? 1 : 2);': 1,
    }
    wrong = [(text, want) for text, want in cases.items() if len(unbounded_reads(text)) != want]
    for text, want in wrong:
        print(f"self-test: {text!r}: expected {want} unbounded read(s)")
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    faults = check_tree(sys.argv[1])
    for fault in faults:
        print(f"{fault}: a number of a configuration read with no ends: declare it with its range "
              "(ConfigValueReadOnly) or give the range to get()")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
