# Shortest paths of the graphs in a file, by scipy's Dijkstra.
# Input: per graph a line "N E Q", E lines "i j w" (undirected edges), Q
# lines "x y".  Output: per query "distance count nodes..." ("-1 0" when the
# target cannot be reached).
import sys

import numpy as np
from scipy.sparse import csr_matrix
from scipy.sparse.csgraph import shortest_path

tokens = open(sys.argv[1]).read().split()
pos = 0


def take(n):
    global pos
    out = tokens[pos:pos + n]
    pos += n
    return out


out = []
while pos < len(tokens):
    n, e, q = map(int, take(3))
    rows, cols, vals = [], [], []
    for _ in range(e):
        i, j, w = take(3)
        rows.append(int(i))
        cols.append(int(j))
        vals.append(float(w))
    g = csr_matrix((vals, (rows, cols)), shape=(n, n))
    dist, pred = shortest_path(g, method="D", directed=False, return_predecessors=True)
    for _ in range(q):
        x, y = map(int, take(2))
        if not np.isfinite(dist[x, y]):
            out.append("-1 0")
            continue
        path = [y]
        while path[-1] != x:
            path.append(int(pred[x, path[-1]]))
        path.reverse()
        out.append("%.9g %d %s" % (dist[x, y], len(path), " ".join(map(str, path))))
print("\n".join(out))
