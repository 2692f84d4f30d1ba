"""Independent numpy form of the plane-mixing rule of the surface library.

Input: mode N_Node fillblank, initial colours (4 per element), n_planes, then
per plane: full glob_opacity n_entries, n_entries node indices, 3*n_entries
colours, n_entries local opacities.  Output: 4 numbers per element.
"""
import sys
import numpy as np

f32 = np.float32
tok = sys.stdin.read().split() if len(sys.argv) < 2 else open(sys.argv[1]).read().split()
pos = 0


def take(n, cast=float):
    global pos
    out = [cast(t) for t in tok[pos:pos + n]]
    pos += n
    return out


mode, n_node, fill = take(3, int)
col = np.array(take(4 * n_node), dtype=f32).reshape(n_node, 4)
covered = np.zeros(n_node, dtype=bool)
(n_planes,) = take(1, int)
for p in range(n_planes):
    full, = take(1, int)
    g, = take(1)
    n, = take(1, int)
    idx = np.array(take(n, int))
    c = np.array(take(3 * n), dtype=f32).reshape(n, 3)
    lo = np.array(take(n), dtype=f32)
    g = f32(g)
    glob = p > 0 and g >= 0
    loc = p > 0 and lo[0] >= 0
    for k in range(n):
        e = k if full else idx[k]
        if e < 0 or e >= n_node:
            continue
        new = c[k] * lo[k] if loc else c[k].copy()
        if not covered[e]:
            v = new
            if glob and loc and mode == 1 and full:
                v = np.minimum(v, f32(1))
        elif not glob:
            v = new
        elif mode == 0:
            v = (f32(1) - g) * col[e, :3] + (g * lo[k] * c[k] if loc else g * c[k])
        else:
            v = np.minimum((f32(1) - g) * col[e, :3] + new, f32(1))
        col[e, :3] = v
        covered[e] = True
if fill:
    col[~covered, :3] = f32(0.3)
print(" ".join("%.9g" % x for x in col.ravel()))
