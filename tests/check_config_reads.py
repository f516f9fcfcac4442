#!/usr/bin/python3
"""Fails when the program's own sources read a number of a configuration with no ends: a call
`.get<T>(key, default)` (or `->get<T>`) for a numeric T, a call `get(key, default)` whose T the
compiler deduces from a default that is no bool and no text, or a numeric `ConfigValueReadOnly`
(or a name given to one by `using`) declared with a key and a default only. Every number of a configuration is declared once with its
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
NUMERIC = (r"(?:(?:(?:un)?signed|long|short|int|char)(?:\s+(?:(?:un)?signed|long|short|int|char))*|float|"
           r"(?:long\s+)?double|(?:std\s*::\s*)?(?:size_t|u?int(?:8|16|32|64)_t))")
CALL = re.compile(r"(?:\.|->)\s*get\s*<\s*" + NUMERIC + r"\s*>\s*\(")
# The template argument left to the compiler: `get(key, default)` of a configuration (a receiver
# whose name holds "config": other holders have a get of two arguments too).
DEDUCED = re.compile(r"\w*[cC]onfig\w*\s*(?:\(\s*\))?\s*(?:\.|->)\s*get\s*\(")
NOT_A_NUMBER = re.compile(r'\s*(?:true|false|".*"|(?:std\s*::\s*)?string\b.*|u8".*")\s*$', re.S)
DECLARED = r"(?:\b[\w:]*ConfigValueReadOnly\s*<\s*" + NUMERIC + r"\s*>"
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*[\w:]*ConfigValueReadOnly\s*<\s*" + NUMERIC + r"\s*>\s*;")


def argument_texts(text, open_at):
    """The top-level argument texts of the call whose "(" is at open_at; None if unclosed."""
    depth, start, parts = 0, open_at + 1, []
    for i in range(open_at, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                parts.append(text[start:i])
                return [p for p in parts if p.strip()]
        elif c == "," and depth == 1:
            parts.append(text[start:i])
            start = i + 1
    return None


def arguments(text, open_at):
    """The count of top-level arguments of the call whose "(" is at open_at; None if unclosed."""
    parts = argument_texts(text, open_at)
    return None if parts is None else len(parts)


def unbounded_reads(text, aliases=()):
    """Line numbers of the numeric reads and declarations without their ends."""
    found = []

    def line(at):
        return text.count("\n", 0, at) + 1

    for m in CALL.finditer(text):
        n = arguments(text, m.end() - 1)
        if n is not None and n < 3:
            found.append(line(m.start()))
    for m in DEDUCED.finditer(text):
        args = argument_texts(text, m.end() - 1)
        if args is not None and len(args) == 2 and not NOT_A_NUMBER.match(args[1]):
            found.append(line(m.start()))
    names = [re.escape(a) for a in list(aliases) + ALIAS.findall(text)]
    declared = DECLARED + "".join("|\\b" + n + "\\b" for n in names) + r")\s+[\w:]+\s*[({]"
    for m in re.finditer(declared, text):
        n = arguments(text, m.end() - 1)
        if n is not None and n < 3:
            found.append(line(m.start()))
    return sorted(set(found))


def check_tree(source):
    texts = {}
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        texts[path] = f.read()
    # A name given in a header serves every file that includes it.
    aliases = sorted({a for text in texts.values() for a in ALIAS.findall(text)})
    faults = []
    for path, text in texts.items():
        for line in unbounded_reads(text, aliases):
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
        'config->get<int>("screen/@lx", 1024)': 1,
        'app_config().get<std::uint32_t>("a/@b", 3u)': 1,
        'app_config().get<unsigned long>("a/@b", 3u)': 1,
        'app_config().get<signed int>("a/@b", 3)': 1,
        'app_config().get("screen/@lx", 1024)': 1,
        'app_config().get(key, 0.5f, Range<float>{0.1f, 1.0f})': 0,
        'app_config().get("debug/@cheating", false)': 0,
        'app_config().get("levels/@dir", std::string("data"))': 0,
        'image.get()': 0,
        'holder.get(value->name(), value->value())': 0,
        'gleam::user_config()->get(key, 0.5f)': 1,
        'gleam::ConfigValueReadOnly<float> speed("game/@speed", 1.0f);': 1,
        'ConfigValueReadOnly<unsigned int> count{"a/@n", 3u};': 1,
        'ConfigValueReadOnly<int> lx("screen/@lx", 1024, Range<int>{64, 4096});': 0,
        'ConfigValueReadOnly<bool> cheat("debug/@cheating", false);': 0,
        'using Key = gleam::ConfigValueReadOnly<float>;\nKey a("a/@b", 1.0f);\nKey c("a/@c", 1.0f, r);': 1,
        'extern gleam::ConfigValueReadOnly<float> click_error;': 0,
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
