# Plane-box cuts by numpy: per line "corners(24) plane(4)" the distinct
# points where the plane cuts the box's twelve edges (a corner on the plane
# counts with the non-negative side).  Output per case: "count x y z ...".
import sys

import numpy as np

EDGES = [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4), (0, 4), (1, 5), (2, 6), (3, 7)]
out = []
for line in open(sys.argv[1]):
    v = np.array(line.split(), dtype=np.float64)
    if v.size != 28:
        continue
    c = v[:24].reshape(8, 3)
    n, d = v[24:27], v[27]
    s = c @ n + d
    pts = []
    for u, w in EDGES:
        if (s[u] < 0) != (s[w] < 0):
            lam = -s[u] / (s[w] - s[u])
            p = c[u] + lam * (c[w] - c[u])
            if not any(np.linalg.norm(p - q) < 1e-4 for q in pts):
                pts.append(p)
    out.append("%d %s" % (len(pts), " ".join("%.9g" % x for p in pts for x in p)))
print("\n".join(out))
