#!/usr/bin/python3
"""The pipe game's flow against networkx on random boards of fixed pieces: taps (one end),
straights, corners, tees, crosses and blanks in random rotations, and random pairs of taps.

The board graph has a node per cell and an edge between two neighbours whose pieces are both open
toward each other. Every piece other than a tap joins all its open sides, and a tap is a leaf, so
the flow of a pair reaches exactly its first cell's connected component:
- a pair is joined when its second cell lies in the component of its first;
- a cell other than a pair's first is lit when it lies in the component of some pair's first;
- a pair's first cell is lit when another pair's first lies in its component, or when its flow
  comes back to it: the component of its neighbour, without the first cell, holds a cycle.

usage: check_pipe_flow.py <pipe_flow_driver> [boards]
"""
import os
import random
import subprocess
import sys
import tempfile

import networkx as nx

# Open sides of each kind in its own drawing: 0 up, 1 right, 2 down, 3 left.
KINDS = {
    "tap": ("R", [1]),
    "straight": ("UD", [0, 2]),
    "corner": ("UR", [0, 1]),
    "tee": ("UR RD UD", [0, 1, 2]),
    "cross": ("UD LR UR RD DL LU", [0, 1, 2, 3]),
    "blank": ("", []),
}
OFFSETS = [(0, -1), (1, 0), (0, 1), (-1, 0)]


def kinds_xml():
    parts = ['<pipe><elements size="64;64">']
    for n, (kind, (connections, _)) in enumerate(KINDS.items()):
        attributes = "".join(' connection%d="%s"' % (m, c) for m, c in enumerate(connections.split()))
        parts.append('<element%d id="%s"%s/>' % (n, kind, attributes))
    parts.append("</elements></pipe>")
    return "".join(parts)


def random_board(rng):
    rows, cols = rng.randint(1, 6), rng.randint(2, 7)
    cells = {}
    for y in range(rows):
        for x in range(cols):
            kind = rng.choice(["straight", "corner", "corner", "tee", "tee", "tee", "cross", "cross", "cross", "blank"])
            cells[(x, y)] = (kind, rng.randrange(4))
    places = list(cells)
    rng.shuffle(places)
    taps = places[:rng.randint(2, min(6, len(places)))]
    for place in taps:
        cells[place] = ("tap", rng.randrange(4))
    pairs = []
    for _ in range(rng.randint(1, 4)):
        first, second = rng.sample(taps, 2)
        pairs.append((first, second))
    return rows, cols, cells, pairs


def board_xml(key, board):
    rows, cols, cells, pairs = board
    parts = ['<%s><board pos="0;0" rows_cols="%d;%d" cells_images_dir="none">' % (key, rows, cols)]
    for n, ((fx, fy), (sx, sy)) in enumerate(pairs):
        parts.append('<need_connect%d cell0="%d;%d" cell1="%d;%d"/>' % (n, fy, fx, sy, sx))
    for (x, y), (kind, situation) in cells.items():
        parts.append('<cell_%d_%d element_id="%s" situation="%d"/>' % (y, x, kind, situation))
    parts.append("</board></%s>" % key)
    return "".join(parts)


def open_sides(piece):
    kind, situation = piece
    return {(s + situation) % 4 for s in KINDS[kind][1]}


def graph(board):
    rows, cols, cells, _ = board
    g = nx.Graph()
    g.add_nodes_from(cells)
    for (x, y), piece in cells.items():
        for side in open_sides(piece):
            dx, dy = OFFSETS[side]
            other = (x + dx, y + dy)
            if other in cells and (side + 2) % 4 in open_sides(cells[other]):
                g.add_edge((x, y), other)
    return g


def expected(board):
    _, _, cells, pairs = board
    g = graph(board)
    component = {}
    for nodes in nx.connected_components(g):
        for node in nodes:
            component[node] = frozenset(nodes)
    joined = "".join("1" if second in component[first] else "0" for first, second in pairs)
    firsts = {first for first, _ in pairs}
    lit = set()
    for cell in cells:
        if cell in firsts:
            if any(other != cell and other in component[cell] for other in firsts):
                lit.add(cell)
                continue
            rest = g.copy()
            rest.remove_node(cell)
            for neighbour in g.neighbors(cell):
                if nx.cycle_basis(rest.subgraph(nx.node_connected_component(rest, neighbour))):
                    lit.add(cell)
        elif any(cell in component[first] for first in firsts):
            lit.add(cell)
    rows = max(y for _, y in cells) + 1
    cols = max(x for x, _ in cells) + 1
    order = [(x, y) for y in range(rows) for x in range(cols) if (x, y) in lit]
    return joined, " ".join("%d,%d" % cell for cell in order)


def main():
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    rng = random.Random(95)
    boards = {"board%d" % i: random_board(rng) for i in range(count)}
    keys = list(boards)
    lines = []
    # A document per few dozen boards: each pipe game reads its whole document once.
    with tempfile.TemporaryDirectory() as folder:
        for start in range(0, len(keys), 40):
            chunk = keys[start:start + 40]
            path = os.path.join(folder, "mini_games.xml")
            with open(path, "w", encoding="cp1251") as out:
                out.write("<mini_games>" + kinds_xml() + "".join(board_xml(k, boards[k]) for k in chunk) + "</mini_games>")
            run = subprocess.run([driver, path], input="\n".join(chunk) + "\n", capture_output=True, text=True)
            if run.returncode != 0:
                print("the driver failed:", run.stderr)
                return 1
            lines += run.stdout.split("\n")[:len(chunk)]
    failures = []
    joined_pairs = lit_cells = 0
    for key, line in zip(keys, lines):
        parts = line.split("\t")
        want = expected(boards[key])
        joined_pairs += want[0].count("1")
        lit_cells += len(want[1].split()) if want[1] else 0
        if parts[0] != key or tuple(parts[1:]) != want:
            failures.append("%s: the game %r, networkx %r" % (key, tuple(parts[1:]), want))
    print("%d boards compared with networkx: %d joined pairs, %d lit cells" % (len(boards), joined_pairs, lit_cells))
    for f in failures[:20]:
        print("FAIL:", f)
    # The boards must join pairs and light cells, or the comparison says little.
    return 1 if failures or len(lines) < len(boards) or joined_pairs < 50 or lit_cells < 500 else 0


if __name__ == "__main__":
    sys.exit(main())
