"""Feeds random bipartite graphs and random markup cases to placement_check_driver and compares
its answers with networkx: the matching size with Hopcroft-Karp, the placement and groups checks
with a maximum flow that asks the same question directly.

usage: check_matching.py <placement_check_driver> [graphs] [cases]
"""
import random
import subprocess
import sys

import networkx as nx
from networkx.algorithms import bipartite


def random_graph(rng):
    xs, ys = rng.randint(0, 30), rng.randint(0, 30)
    density = rng.choice([0.02, 0.05, 0.1, 0.2, 0.5])
    adjacency = []
    for _ in range(xs):
        row = [y for y in range(ys) if rng.random() < density]
        rng.shuffle(row)  # lists keep the caller's order, which the search walks
        adjacency.append(row)
    return xs, ys, adjacency


def hopcroft_karp_size(xs, ys, adjacency):
    g = nx.Graph()
    top = [("x", x) for x in range(xs)]
    g.add_nodes_from(top)
    g.add_nodes_from(("y", y) for y in range(ys))
    g.add_edges_from((("x", x), ("y", y)) for x, row in enumerate(adjacency) for y in row)
    return len(bipartite.hopcroft_karp_matching(g, top_nodes=top)) // 2


def random_case(rng):
    keys = 4
    objs = [[rng.sample(range(keys), rng.randint(0, 3)) for _ in range(rng.randint(1, 2))]
            for _ in range(rng.randint(1, 8))]
    places = [rng.sample(range(keys), rng.choice([0, 1, 1, 2])) for _ in range(rng.randint(0, 9))]
    pick = lambda: rng.randrange(len(objs))
    titles = [[pick() for _ in range(rng.randint(0, 3))] for _ in range(rng.randint(0, 4))]
    randoms = [pick() for _ in range(rng.randint(0, 6))]
    extra = rng.randint(0, 4)
    groups = []
    for _ in range(rng.randint(0, 3)):
        candidates = rng.sample(range(len(objs)), rng.randint(0, min(3, len(objs))))
        groups.append((rng.randint(0, 5), [(c, rng.randint(0, 3)) for c in candidates]))
    return objs, places, titles, randoms, extra, groups


def fits(obj, place):
    return any(set(place) <= set(presentation) for presentation in obj)


def spread(remaining, candidates):
    """The objects a group must place (each candidate as often as needed) and the ones of which
    only some are needed: remaining objects go one round at a time to the least held candidates."""
    held = {i: count for i, (_, count) in enumerate(candidates)}
    mandatory, optional, optional_count = [], [], 0
    while remaining > 0 and held:
        low = min(held.values())
        bottom = [i for i in held if held[i] == low]
        if len(bottom) > remaining:
            optional, optional_count = [candidates[i][0] for i in bottom], remaining
            break
        mandatory += [candidates[i][0] for i in bottom]
        remaining -= len(bottom)
        for i in bottom:
            held[i] += 1
    return mandatory, optional, optional_count


def feasible(sources, objs, places):
    """sources: (capacity, [object lists]) each; true when every source can send its capacity,
    each object one unit into a distinct place it fits."""
    g = nx.DiGraph()
    need = 0
    for s, (capacity, members) in enumerate(sources):
        need += capacity
        g.add_edge("s", ("src", s), capacity=capacity)
        for m, candidates in enumerate(members):
            node = ("x", s, m)
            g.add_edge(("src", s), node, capacity=1)
            for p, place in enumerate(places):
                if any(fits(objs[o], place) for o in candidates):
                    g.add_edge(node, ("p", p), capacity=1)
    for p in range(len(places)):
        g.add_edge(("p", p), "t", capacity=1)
    if need == 0:
        return True
    g.add_node("t")
    return nx.maximum_flow_value(g, "s", "t") == need


def expected(case):
    objs, places, titles, randoms, extra, groups = case
    placement = feasible([(1, [t]) for t in titles] + [(extra, [[r] for r in randoms])], objs, places)
    sources = []
    for remaining, candidates in groups:
        mandatory, optional, count = spread(remaining, candidates)
        sources += [(1, [[m]]) for m in mandatory]
        sources.append((count, [[o] for o in optional]))
    return placement, feasible(sources, objs, places)


def case_text(case):
    objs, places, titles, randoms, extra, groups = case
    keys = lambda ks: " ".join(map(str, [len(ks)] + list(ks)))
    lines = [f"case {len(objs)} {len(places)}"]
    for obj in objs:
        lines.append(" ".join([str(len(obj))] + [keys(p) for p in obj]))
    lines += [keys(p) for p in places]
    lines.append(f"titles {len(titles)}")
    lines += [keys(t) for t in titles]
    lines.append("randoms " + keys(randoms))
    lines.append(f"extra {extra}")
    lines.append(f"groups {len(groups)}")
    for remaining, candidates in groups:
        lines.append(" ".join(map(str, [remaining, len(candidates)] + [v for c in candidates for v in c])))
    return "\n".join(lines)


def main():
    driver = sys.argv[1]
    graphs_count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    cases_count = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    rng = random.Random(20261213)
    graphs = [random_graph(rng) for _ in range(graphs_count)]
    cases = [random_case(rng) for _ in range(cases_count)]
    text = []
    for xs, ys, adjacency in graphs:
        text.append(f"graph {xs} {ys}")
        text += [" ".join(map(str, [len(row)] + row)) for row in adjacency]
    text += [case_text(c) for c in cases]
    run = subprocess.run([driver], input="\n".join(text) + "\n", capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"driver failed: {run.stderr}")
    answers = run.stdout.split("\n")
    failures = 0
    for i, graph in enumerate(graphs):
        want = hopcroft_karp_size(*graph)
        if int(answers[i]) != want:
            failures += 1
            print(f"graph {i}: matching {answers[i]}, Hopcroft-Karp {want}: {graph}")
    tally = [[0, 0], [0, 0]]
    for i, case in enumerate(cases):
        got = tuple(v == "1" for v in answers[len(graphs) + i].split())
        want = expected(case)
        for k in range(2):
            tally[k][want[k]] += 1
        if got != want:
            failures += 1
            print(f"case {i}: checks {got}, flow {want}:\n{case_text(case)}")
    print(f"{len(graphs)} graphs, {len(cases)} cases; placement false/true {tally[0]}, "
          f"groups false/true {tally[1]}; {failures} disagreements")
    # Both answers must be well represented, or the comparison proves little.
    if failures or min(tally[0] + tally[1]) < len(cases) // 10:
        sys.exit(1)


if __name__ == "__main__":
    main()
