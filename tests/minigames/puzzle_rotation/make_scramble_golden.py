#!/usr/bin/python3
"""Writes tests/data/puzzle_rotation/scramble.txt: the rotations a rotation puzzle of some rows and
columns starts with for some seeds, from our own recurrence of the C runtime's generator that
platform::rand is (state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF): a draw
mod 4 per cell, row by row, and the whole grid drawn again while it comes out upright, at most ten
times. Each line: rows, columns, seed, the rotations in cell order, and the generator's next draw
after the puzzle is built.

    /usr/bin/python3 tests/minigames/puzzle_rotation/make_scramble_golden.py
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "puzzle_rotation", "scramble.txt")


class Rand:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def __call__(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def scramble(rows, cols, seed):
    rand = Rand(seed)
    cells = [rand() % 4 for _ in range(rows * cols)]
    for _ in range(10):
        if any(cells):
            break
        cells = [rand() % 4 for _ in range(rows * cols)]
    return cells, rand()


def first_seed(rows, cols, upright_draws):
    """The smallest seed whose first `upright_draws` grids all come out upright."""
    seed = 0
    while True:
        rand = Rand(seed)
        if all(not any(rand() % 4 for _ in range(rows * cols)) for _ in range(upright_draws)):
            return seed
        seed += 1


def main():
    cases = [(1, 2, 1), (1, 2, 7), (3, 3, 1), (3, 3, 7),
             # Grids that come out upright at first, shuffled again once and three times.
             (1, 2, first_seed(1, 2, 1)), (1, 1, first_seed(1, 1, 3))]
    lines = ["# rows cols seed: rotations in cell order; the next draw"]
    for rows, cols, seed in cases:
        cells, after = scramble(rows, cols, seed)
        lines.append("%d %d %d: %s; %d" % (rows, cols, seed, " ".join(map(str, cells)), after))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
