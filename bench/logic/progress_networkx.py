"""networkx answering the open levels of CampaignProgress_bench's campaign (same generator, same
completion), best of 5: a level is open when it is not complete and all its predecessors are."""
import time

import networkx as nx

CHAPTERS, LEVELS = 4, 250


def campaign():
    state = 12345

    def rand():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    g = nx.DiGraph()
    for i in range(CHAPTERS):
        for j in range(LEVELS):
            g.add_node((i, j))
            n = 0 if j == 0 else rand() % 4
            for _ in range(n):
                g.add_edge((i, rand() % j), (i, j))
    return g


def open_levels(g, complete):
    for i in range(CHAPTERS):
        found = [(i, j) for j in range(LEVELS)
                 if (i, j) not in complete and all(p in complete for p in g.predecessors((i, j)))]
        if found:
            return found
    return []


def main():
    g = campaign()
    complete = {(i, j) for i in range(CHAPTERS) for j in range(LEVELS) if i < 2 or (i == 2 and j < LEVELS // 2)}
    best, found = None, []
    for _ in range(5):
        start = time.perf_counter()
        found = open_levels(g, complete)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"networkx open levels, 1000-level graph campaign: {best * 1e6:.1f} us, open_levels {len(found)}")


if __name__ == "__main__":
    main()
