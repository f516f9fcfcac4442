"""networkx's Hopcroft-Karp on the graph of BipartiteMatching_bench (same generator), best of 5."""
import time

import networkx as nx
from networkx.algorithms import bipartite


def sparse_graph(n):
    state = 12345

    def rand():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    adjacency = []
    for _ in range(n):
        row = []
        for _ in range(1 + rand() % 5):
            high = rand()
            row.append(((high << 15) | rand()) % n)
        adjacency.append(row)
    return adjacency


def main():
    n = 2000
    g = nx.Graph()
    top = [("x", x) for x in range(n)]
    g.add_nodes_from(top)
    g.add_nodes_from(("y", y) for y in range(n))
    g.add_edges_from((("x", x), ("y", y)) for x, row in enumerate(sparse_graph(n)) for y in row)
    best, size = None, 0
    for _ in range(5):
        start = time.perf_counter()
        size = len(bipartite.hopcroft_karp_matching(g, top_nodes=top)) // 2
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"networkx Hopcroft-Karp, 2000 x 2000 sparse: {best * 1000:.1f} ms, matching_size {size}")


if __name__ == "__main__":
    main()
