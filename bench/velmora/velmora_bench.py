"""Icosphere maker and numpy/scipy version of Velmora's fixed-mode pipeline.

  velmora_bench.py make FILE RADIUS     icosphere of depth 7 (163,842 nodes)
  velmora_bench.py run FILE NSIM SIGMA NITER NPROC OUT
      NSIM fields in blocks of 10 (noise, NITER passes of the row-normalised
      heat kernel as one sparse-matrix product per pass, rescaling to unit
      standard deviation, first-neighbour clusters above z(0.01)) on NPROC
      processes; the largest cluster area of each field goes to OUT, the
      seconds of the simulations (surface reading and kernel left out) to
      standard output.
  velmora_bench.py agree A B            means and the two-sample KS test of
                                        two files of maxima
"""
import os
import sys
import time

for _v in ('OPENBLAS_NUM_THREADS', 'OMP_NUM_THREADS', 'MKL_NUM_THREADS'):
    os.environ.setdefault(_v, '1')  # one thread per process: NPROC is the thread count

import numpy as np
from multiprocessing import Pool
from scipy import sparse, stats
from scipy.sparse.csgraph import connected_components

BLOCK = 10


def icosphere(depth, radius):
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
    return radius * np.array(v), np.array(f)


def read_asc(name):
    with open(name) as fh:
        fh.readline()
        nn, nf = map(int, fh.readline().split())
        a = np.loadtxt(fh)
    return a[:nn, :3], a[nn:nn + nf, :3].astype(int)


S = {}


def setup(name, sigma, niter):
    xyz, tri = read_asc(name)
    n = len(xyz)
    cross = np.cross(xyz[tri[:, 1]] - xyz[tri[:, 0]], xyz[tri[:, 2]] - xyz[tri[:, 0]])
    area = np.bincount(tri.ravel(), np.repeat(0.5 * np.linalg.norm(cross, axis=1) / 3, 3), n)
    e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
    r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
    adj = sparse.csr_matrix((np.ones(len(r)), (r, c)), shape=(n, n))
    k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / (2 * sigma ** 2)), (r, c)), shape=(n, n))
    k = k + sparse.identity(n, format='csr')
    k = (sparse.diags(1 / np.asarray(k.sum(1)).ravel()) @ k).tocsr()
    S.update(n=n, area=area, adj=adj, k=k, niter=niter, z=stats.norm.isf(0.01))


def block(b):
    rng = np.random.default_rng(1000 + b)
    f = rng.standard_normal((S['n'], BLOCK))
    for _ in range(S['niter']):
        f = S['k'] @ f
    f /= f.std(axis=0, ddof=1)
    out = []
    for j in range(BLOCK):
        idx = np.flatnonzero(f[:, j] > S['z'])
        if len(idx) == 0:
            out.append(0.0)
            continue
        _, lab = connected_components(S['adj'][idx][:, idx], directed=False)
        out.append(np.bincount(lab, weights=S['area'][idx]).max())
    return out


def main():
    if sys.argv[1] == 'make':
        xyz, tri = icosphere(7, float(sys.argv[3]))
        with open(sys.argv[2], 'w') as o:
            o.write('#!ascii icosphere\n%d %d\n' % (len(xyz), len(tri)))
            np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
            np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')
        return
    if sys.argv[1] == 'agree':
        a, b = np.loadtxt(sys.argv[2]), np.loadtxt(sys.argv[3])
        ks = stats.ks_2samp(a, b)
        print('mean max cluster area at p=0.01, 1sided: Velmora %.2f (n=%d), numpy %.2f (n=%d); '
              'two-sample KS p = %.3f' % (a.mean(), len(a), b.mean(), len(b), ks.pvalue))
        return
    name, nsim, sigma, niter, nproc, out = sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), \
        int(sys.argv[6]), sys.argv[7]
    nblocks = (nsim + BLOCK - 1) // BLOCK
    setup(name, sigma, niter)  # inherited by the forked workers
    t0 = time.time()
    if nproc > 1:
        with Pool(nproc) as pool:
            res = pool.map(block, range(nblocks), chunksize=1)
    else:
        res = [block(b) for b in range(nblocks)]
    seconds = time.time() - t0
    np.savetxt(out, np.concatenate(res)[:nsim], fmt='%.6g')
    print('%.6f' % seconds)


if __name__ == '__main__':
    main()
