#!/usr/bin/python3
"""The level editor's dialog lists against Python's `sorted` on windows-1251 bytes: random lists
of texts (Latin and Cyrillic letters of both cases, digits, punctuation, "<empty>", repeats) are
sorted byte by byte; lists of pairs by the first text, then the second, keeping the input order
of equal pairs (Python's sort is stable too).

usage: check_editor_sort.py <editor_sort_driver>
"""
import random
import subprocess
import sys

ALPHABET = ("abcxyzABCXYZ0189 _-!<>~" + "абвяАБВЯёЁ").encode("cp1251")


def random_text(rng):
    if rng.random() < 0.1:
        return b"<empty>"
    return bytes(rng.choice(ALPHABET) for _ in range(rng.randint(1, 6)))


def main():
    rng = random.Random(109)
    text_lists, pair_lists = [], []
    for _ in range(300):
        pool = [random_text(rng) for _ in range(rng.randint(1, 8))]
        text_lists.append([rng.choice(pool) for _ in range(rng.randint(0, 25))])
        firsts = [random_text(rng) for _ in range(3)]
        pair_lists.append([(rng.choice(firsts), rng.choice(pool)) for _ in range(rng.randint(0, 25))])
    lines = []
    for texts in text_lists:
        lines.append("texts " + " ".join(t.hex() for t in texts))
    for pairs in pair_lists:
        lines.append("pairs " + " ".join(a.hex() + ":" + b.hex() for a, b in pairs))
    out = subprocess.run([sys.argv[1]], input="\n".join(lines) + "\n", check=True, capture_output=True,
                         text=True).stdout.splitlines()
    failures = []
    if len(out) != len(lines):
        failures.append(f"{len(out)} lines for {len(lines)} lists")
    for texts, got in zip(text_lists, out[:len(text_lists)]):
        want = [t.hex() for t in sorted(texts)]
        if got.split() != want:
            failures.append(f"texts {[t.decode('cp1251') for t in texts]}: {got}")
    for pairs, got in zip(pair_lists, out[len(text_lists):]):
        want = [a.hex() + ":" + b.hex() for a, b in sorted(pairs)]
        if got.split() != want:
            failures.append(f"pairs {pairs}: {got}")
    print(f"{len(out)} lists compared")
    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
