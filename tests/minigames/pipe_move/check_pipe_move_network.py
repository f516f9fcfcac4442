#!/usr/bin/python3
"""Holds the pipe move's open connections against networkx: after every step of random weld
sequences on the demo pipe (pipe_move_network_driver), the graph whose nodes are the pieces and
whose edges are the links; the open connections of the begin piece's network are the unlinked
connections of the pieces in its connected component. Every link must also be linked back.

    check_pipe_move_network.py <pipe_move_network_driver> <graphics folder> <seeds>
"""
import subprocess
import sys

import networkx as nx


def check(step, pieces, conns, links, found):
    graph = nx.Graph()
    graph.add_nodes_from(pieces)
    for (i, side, j), (k, other_side, m) in links.items():
        if links.get((k, other_side, m)) != (i, side, j):
            return "%s: link %s -> %s is not linked back" % (step, (i, side, j), (k, other_side, m))
        graph.add_edge(i, k)
    begin = next(i for i, (fixed, is_begin) in pieces.items() if is_begin)
    component = nx.node_connected_component(graph, begin)
    expected = {c for c in conns if c[0] in component and c not in links}
    if set(found) != expected or len(found) != len(set(found)):
        return "%s: open %s, networkx %s" % (step, sorted(found), sorted(expected))
    return None


def main():
    driver, folder, seeds = sys.argv[1:4]
    out = subprocess.run([driver, folder, seeds], check=True, capture_output=True, text=True).stdout
    steps = 0
    failures = []
    state = None
    for line in out.splitlines() + ["step end"]:
        words = line.split()
        if words[0] == "step":
            if state is not None:
                steps += 1
                failure = check(*state)
                if failure:
                    failures.append(failure)
            state = (" ".join(words[1:]), {}, [], {}, [])
            continue
        numbers = [int(w) for w in words[1:]]
        _, pieces, conns, links, found = state
        if words[0] == "piece":
            pieces[numbers[0]] = (numbers[1], numbers[2])
        elif words[0] == "conn":
            conns.append(tuple(numbers))
        elif words[0] == "link":
            links[tuple(numbers[:3])] = tuple(numbers[3:])
        elif words[0] == "open":
            found.append(tuple(numbers))
    if steps < int(seeds) * 10:
        failures.append("only %d steps" % steps)
    for failure in failures[:10]:
        print(failure)
    print("%d steps checked, %d failures" % (steps, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
