"""Icosphere maker and numpy/scipy version of Velmora's fixed-mode pipeline.

  velmora_bench.py make FILE            icosphere of depth 7, radius 100
  velmora_bench.py run FILE NSIM SIGMA NITER
"""
import sys
import numpy as np
from scipy import sparse, stats
from scipy.sparse.csgraph import connected_components


def icosphere(depth):
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    v = [np.array(p, float) / np.linalg.norm(p) for p in v]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
         (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10),
         (8, 6, 7), (9, 8, 1)]
    for _ in range(depth):
        mid = {}

        def m(a, b):
            k = (min(a, b), max(a, b))
            if k not in mid:
                p = v[a] + v[b]
                v.append(p / np.linalg.norm(p))
                mid[k] = len(v) - 1
            return mid[k]
        g = []
        for a, b, c in f:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            g += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = g
    return 100 * np.array(v), np.array(f)


def read_asc(name):
    with open(name) as fh:
        fh.readline()
        nn, nf = map(int, fh.readline().split())
        a = np.loadtxt(fh)
    return a[:nn, :3], a[nn:nn + nf, :3].astype(int)


def main():
    if sys.argv[1] == 'make':
        xyz, tri = icosphere(7)
        with open(sys.argv[2], 'w') as o:
            o.write('#!ascii icosphere\n%d %d\n' % (len(xyz), len(tri)))
            np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
            np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')
        return
    xyz, tri = read_asc(sys.argv[2])
    nsim, sigma, niter = int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
    n = len(xyz)
    cross = np.cross(xyz[tri[:, 1]] - xyz[tri[:, 0]], xyz[tri[:, 2]] - xyz[tri[:, 0]])
    area = np.bincount(tri.ravel(), np.repeat(0.5 * np.linalg.norm(cross, axis=1) / 3, 3), n)
    e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
    r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
    adj = sparse.csr_matrix((np.ones(len(r)), (r, c)), shape=(n, n))
    k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / (2 * sigma ** 2)), (r, c)), shape=(n, n))
    k = k + sparse.identity(n, format='csr')
    k = (sparse.diags(1 / np.asarray(k.sum(1)).ravel()) @ k).tocsr()
    z = stats.norm.isf(0.01)
    rng = np.random.default_rng(1)
    maxima = []
    for _ in range(nsim):
        f = rng.standard_normal(n)
        for _ in range(niter):
            f = k @ f
        f /= f.std(ddof=1)
        idx = np.flatnonzero(f > z)
        if len(idx) == 0:
            maxima.append(0.0)
            continue
        _, lab = connected_components(adj[idx][:, idx], directed=False)
        maxima.append(np.bincount(lab, weights=area[idx]).max())
    print('%.2f' % np.mean(maxima))


if __name__ == '__main__':
    main()
