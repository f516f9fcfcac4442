"""Compares the open levels of a graph campaign's progress with networkx on random activation
graphs and completion sets: a level is open when it is not complete and every level that
activates it is complete, and only the first chapter with open levels counts.

usage: check_progress_graph.py <campaign_check_driver> [campaigns] [sets per campaign]
"""
import os
import random
import subprocess
import sys
import tempfile

import networkx as nx


def random_campaign(rng):
    """Chapters of levels with activation lists: a few lists name levels the chapter lacks, a
    few name the level itself."""
    chapters = []
    for _ in range(rng.randint(1, 4)):
        n = rng.randint(0, 9)
        levels = []
        for j in range(n):
            k = rng.choice([0, 0, 1, 1, 2, 3])
            activation = [rng.randrange(n + 2) if rng.random() < 0.1 else rng.randrange(max(n, 1)) for _ in range(k)]
            if rng.random() < 0.05:
                activation.append(j)
            levels.append(activation)
        chapters.append(levels)
    return chapters


def document(chapters):
    lines = ['<root><campaign type="graph" num_fouls_for_level="1">']
    for i, levels in enumerate(chapters):
        lines.append('<chapter%d background="c%d">' % (i, i))
        for j, activation in enumerate(levels):
            attributes = "".join(' level_for_activation_%d="%d"' % (k, a) for k, a in enumerate(activation))
            lines.append('<level%d level_button_id="b%d_%d"%s><action0 type="game" fname="x"/></level%d>'
                         % (j, i, j, attributes, j))
        lines.append("</chapter%d>" % i)
    lines.append("</campaign></root>")
    return "\n".join(lines)


def expected_open(chapters, complete):
    g = nx.DiGraph()
    for i, levels in enumerate(chapters):
        for j, activation in enumerate(levels):
            g.add_node((i, j), level=True)
            for a in activation:
                g.add_edge((i, a), (i, j))
    for i, levels in enumerate(chapters):
        found = [(i, j) for j in range(len(levels))
                 if (i, j) not in complete and
                 all(g.nodes[p].get("level") and p in complete for p in g.predecessors((i, j)))]
        if found:
            return " ".join("%d;%d" % node for node in found)
    return ""


def main():
    driver = sys.argv[1]
    campaigns = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    sets = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    rng = random.Random(70)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "campaign.xml")
        for case in range(campaigns):
            chapters = random_campaign(rng)
            with open(path, "w") as f:
                f.write(document(chapters))
            all_levels = [(i, j) for i, levels in enumerate(chapters) for j in range(len(levels))]
            completions = []
            for _ in range(sets):
                p = rng.random()
                completions.append({node for node in all_levels if rng.random() < p})
            stdin = "\n".join(" ".join("%d;%d" % node for node in sorted(c)) for c in completions) + "\n"
            ours = subprocess.run([driver, "open", path], input=stdin, capture_output=True, text=True,
                                  check=True).stdout.split("\n")
            for n, complete in enumerate(completions):
                theirs = expected_open(chapters, complete)
                if ours[n] != theirs:
                    failures += 1
                    if failures <= 5:
                        print("case %d set %d: ours %r, networkx %r\n  %s\n  complete %s"
                              % (case, n, ours[n], theirs, chapters, sorted(complete)))
    print("%d campaigns of %d completion sets compared, %d differences" % (campaigns, sets, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
