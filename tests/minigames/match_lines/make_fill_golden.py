#!/usr/bin/python3
"""Writes tests/data/match_lines/fills.txt: the first boards of the orchard's match-lines game
(6 x 6, four kinds, runs of three) for seeds 1, 4 (the real program's test) and 7, from a
recurrence of the C runtime's generator of our own (state = state * 214013 + 2531011, result =
bits 16 to 30). Each cell draws its kind over the kinds that would not complete a run above it or
on its left, then its element draws its idle time; a board without a move is filled again.

    /usr/bin/python3 tests/minigames/match_lines/make_fill_golden.py
"""
import os

ROWS = COLS = 6
KINDS = 4
NUM = 3
SEEDS = (1, 4, 7)


class Generator:
    def __init__(self, seed):
        self.state = seed

    def rand(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def partners(board, x, y, kind, dx, dy):
    count = 0
    for sign in (-1, 1):
        cx, cy = x + sign * dx, y + sign * dy
        while 0 <= cx < COLS and 0 <= cy < ROWS and board[cy][cx] == kind:
            count += 1
            cx, cy = cx + sign * dx, cy + sign * dy
    return count + 1 >= NUM


def has_move(board):
    for y in range(ROWS):
        for x in range(COLS):
            kind = board[y][x]
            if any(partners(board, x2, y, kind, 0, 1) for x2 in range(COLS)):
                return True
            if any(partners(board, x, y2, kind, 1, 0) for y2 in range(ROWS)):
                return True
    return False


def fill(generator):
    while True:
        board = [[-1] * COLS for _ in range(ROWS)]
        for y in range(ROWS):
            for x in range(COLS):
                ruled_out = set()
                if y > 0:
                    k = y - 1
                    while k >= 0 and board[k][x] == board[y - 1][x]:
                        k -= 1
                    if y - k >= NUM:
                        ruled_out.add(board[y - 1][x])
                if x > 0:
                    k = x - 1
                    while k >= 0 and board[y][k] == board[y][x - 1]:
                        k -= 1
                    if x - k >= NUM:
                        ruled_out.add(board[y][x - 1])
                allowed = [t for t in range(KINDS) if t not in ruled_out]
                board[y][x] = allowed[generator.rand() % len(allowed)]
                generator.rand()  # the element's idle time
        if has_move(board):
            return board


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "match_lines", "fills.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write("# The first match-lines boards (6 x 6, 4 kinds, runs of 3) by seed; made by\n"
                  "# tests/minigames/match_lines/make_fill_golden.py.\n")
        for seed in SEEDS:
            out.write("seed %d\n" % seed)
            for row in fill(Generator(seed)):
                out.write("".join(str(t) for t in row) + "\n")


if __name__ == "__main__":
    main()
