"""Velmora's tables against maps of unit variance at every node.

  node_variance.py designs BIN WORK [NSIM] [NMAPS]
      For each design below: the mesh (FreeSurfer ASCII) and the mask are
      written, Velmora makes its tables (fixed or adaptive mode; the maps of
      an adaptive design get the middle of its blocks' pass counts; NSIM simulations, seed
      20270101, 1sided, p 0.05, alpha 0.05, -verbose for the node-variance
      line), and NMAPS null maps of unit variance at every node are drawn
      (numpy seed 20270102): white noise on the mask's nodes, the same
      passes of the same kernel (HEAT_07 weights renormalised over the
      in-mask neighbours), each node divided by its exact standard
      deviation, as a t-to-z map has.  Printed: the spread Velmora measured
      (the standard deviation of the log node variances beyond simulation
      noise) and the correlation of the log node variance with the log node
      area, whether it warned, and the share of maps whose largest
      first-neighbour cluster above z(0.05) has an area above the printed
      entry, with its standard error; and, as a check of this pipeline
      against Velmora's, the same share for NMAPS fields rescaled as
      Velmora rescales them (one standard deviation over the domain; numpy
      seed 20270103), which should be near 0.05; and the share of
      Velmora's own simulated maxima above the printed entry ('own'), at
      most 0.05 by the README's rule.
  node_variance.py uniform BIN WORK [NSIM] [SEEDS]
      Velmora's node-variance warning on the predefined even spheres (-i
      ldN), no mask, adaptive and fixed smoothing, seeds 1..SEEDS: how many
      runs warned and the largest spread measured.
"""
import os
import re
import subprocess
import sys

import numpy as np
from scipy import sparse, stats
from scipy.sparse.csgraph import connected_components

RADIUS = 50.0
DEPTH = 4  # 2,562 nodes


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
    return np.array(v), np.array(f)


def mesh(kind):
    """Unit-sphere nodes of an even, a jittered or a crowded sphere, and the faces."""
    xyz, tri = icosphere(DEPTH)
    if kind == 'jittered':  # every node moved by up to a third of an edge, back onto the sphere
        rng = np.random.default_rng(5)
        xyz = xyz + rng.uniform(-1, 1, xyz.shape) * (0.33 * 1.1 / 2 ** DEPTH)
        xyz /= np.linalg.norm(xyz, axis=1)[:, None]
    elif kind == 'crowded':  # polar angle theta -> pi (theta / pi)^2: nodes crowd at the north pole
        th = np.arccos(np.clip(xyz[:, 2], -1, 1))
        ph = np.arctan2(xyz[:, 1], xyz[:, 0])
        th = np.pi * (th / np.pi) ** 2
        xyz = np.c_[np.sin(th) * np.cos(ph), np.sin(th) * np.sin(ph), np.cos(th)]
    return RADIUS * xyz, tri


def mask_of(xyz, kind):
    ph = np.arctan2(xyz[:, 1], xyz[:, 0]) + np.pi
    if kind == 'none':
        return np.ones(len(xyz), bool)
    if kind == 'cap':  # the nodes within 60 degrees of the north pole
        return xyz[:, 2] > RADIUS * np.cos(np.pi / 3)
    if kind.startswith('strips'):  # 24 strips from pole to pole, each a fraction w of its sector wide
        w = float(kind[6:])
        return (ph % (2 * np.pi / 24)) < w * 2 * np.pi / 24
    raise ValueError(kind)


def write_mesh(name, xyz, tri):
    with open(name, 'w') as o:
        o.write('#!ascii node-variance design\n%d %d\n' % (len(xyz), len(tri)))
        np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
        np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')


def operators(xyz, tri, mask, sigma):
    """Node areas, in-mask first-neighbour graph and one masked kernel pass, on the in-mask nodes."""
    n = len(xyz)
    cross = np.cross(xyz[tri[:, 1]] - xyz[tri[:, 0]], xyz[tri[:, 2]] - xyz[tri[:, 0]])
    area = np.bincount(tri.ravel(), np.repeat(0.5 * np.linalg.norm(cross, axis=1) / 3, 3), n)
    e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
    e = e[mask[e[:, 0]] & mask[e[:, 1]]]
    r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
    adj = sparse.csr_matrix((np.ones(len(r)), (r, c)), shape=(n, n))
    k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / (2 * sigma ** 2)), (r, c)), shape=(n, n))
    k = k + sparse.diags(mask.astype(float))
    s = np.asarray(k.sum(1)).ravel()
    s[s == 0] = 1
    k = (sparse.diags(1 / s) @ k).tocsr()
    idx = np.flatnonzero(mask)
    return area[idx], adj[idx][:, idx].tocsr(), k[idx][:, idx].tocsr()


def node_sd(k, passes):
    """Exact standard deviation at each node of `passes` kernel passes of unit white noise."""
    m = k.shape[0]
    v = np.zeros(m)
    for c0 in range(0, m, 512):
        cols = np.arange(c0, min(m, c0 + 512))
        e = np.zeros((m, len(cols)))
        e[cols, np.arange(len(cols))] = 1
        for _ in range(passes):
            e = k @ e
        v += (e ** 2).sum(1)
    return np.sqrt(v)


def map_maxima(area, adj, k, passes, sd, nmaps, seed):
    rng = np.random.default_rng(seed)
    z = stats.norm.isf(0.05)
    out = []
    for b in range(0, nmaps, 100):
        f = rng.standard_normal((k.shape[0], min(100, nmaps - b)))
        for _ in range(passes):
            f = k @ f
        f /= sd[:, None] if sd is not None else f.std(axis=0, ddof=1)[None, :]
        for j in range(f.shape[1]):
            idx = np.flatnonzero(f[:, j] > z)
            if len(idx) == 0:
                out.append(0.0)
                continue
            _, lab = connected_components(adj[idx][:, idx], directed=False)
            out.append(np.bincount(lab, weights=area[idx]).max())
    return np.array(out)


def velmora(binary, args, work):
    env = dict(os.environ, ORNU_MESSAGE_COLORIZE='NO', ORNU_DONT_LOGFILE='YES')
    env.setdefault('ORNU_NUM_THREADS', '4')
    p = subprocess.run([binary] + args + ['-overwrite', '-verbose'], cwd=work, env=env, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('Velmora failed: %s\n%s' % (' '.join(args), p.stderr))
    m = re.search(r'spread of its logarithm ([0-9.]+) beyond.*node area (-?[0-9.]+)', p.stderr)
    measure = (float(m.group(1)), float(m.group(2))) if m else (float('nan'), float('nan'))
    return measure, 'variance differs across the noise domain' in p.stderr


DESIGNS = [  # name, mesh, mask, sigma, passes (or the adaptive mode's target FWHM, 'blurF')
    ('even sphere, no mask', 'even', 'none', 2.0, 30),
    ('even sphere, a 60-degree cap', 'even', 'cap', 2.0, 30),
    ('jittered sphere, no mask', 'jittered', 'none', 2.0, 30),
    ('even sphere, 24 thin strips', 'even', 'strips0.2', 2.0, 30),
    ('even sphere, 24 thin strips, 5 passes', 'even', 'strips0.2', 2.0, 5),
    ('crowded sphere, no mask', 'crowded', 'none', 2.0, 100),
    ('crowded sphere, no mask, 10 passes', 'crowded', 'none', 2.0, 10),
    ('crowded sphere, 24 thin strips', 'crowded', 'strips0.1', 2.0, 100),
    ('crowded sphere, 24 thin strips, 300 passes', 'crowded', 'strips0.1', 2.0, 300),
    ('crowded sphere, 24 thin strips, 10 passes', 'crowded', 'strips0.1', 2.0, 10),
    ('even sphere, 24 thin strips, -blur 8', 'even', 'strips0.2', 2.0, 'blur8'),
    ('crowded sphere, 24 thin strips, -blur 8', 'crowded', 'strips0.1', 2.0, 'blur8'),
    ('crowded sphere, no mask, -blur 8', 'crowded', 'none', 2.0, 'blur8'),
]


def designs(binary, work, nsim, nmaps):
    print('== %d-node spheres of radius %g; Velmora -sigma 2, %d simulations (seed 20270101); %d unit-variance null '
          'maps (numpy seed 20270102); 1sided p 0.05, alpha 0.05' % (10 * 4 ** DEPTH + 2, RADIUS, nsim, nmaps))
    print('%-56s %6s %6s %6s %7s %6s  %-7s %6s %s' % ('design', 'nodes', 'spread', 'corr', 'warned', 'rate', '(se)',
                                                     'fields', 'own'))
    for name, kind, mk, sigma, passes in DESIGNS:
        xyz, tri = mesh(kind)
        mask = mask_of(xyz, mk)
        tag = '%s_%s' % (kind, mk)
        write_mesh(os.path.join(work, tag + '.asc'), xyz, tri)
        np.savetxt(os.path.join(work, tag + '.mask.1D'), mask.astype(int), fmt='%d')
        prefix = '%s_%s' % (tag, passes)
        smooth = ['-fixed', '-Niter', str(passes)] if isinstance(passes, int) else ['-blur', passes[4:]]
        args = ['-i_fs', tag + '.asc', '-sigma', '%g' % sigma] + smooth + ['-niter', str(nsim), '-seed', '20270101',
                                                                         '-1sided', '-pthr', '0.05', '-athr', '0.05',
                                                                         '-maxarea_1D', '-prefix', prefix]
        if mk != 'none':
            args += ['-surf_mask', tag + '.mask.1D']
        (spread, corr), warned = velmora(binary, args, work)
        table = open(os.path.join(work, prefix + '.1sided.1D')).read().splitlines()
        entry = float([l for l in table if not l.startswith('#')][0].split()[1])
        raw = np.loadtxt(os.path.join(work, prefix + '.1sided.max.area.0.05')).astype(np.float32).astype(float)
        above = np.mean(raw > entry)
        if not isinstance(passes, int):  # the maps get the middle of the adaptive blocks' pass counts
            lo, hi = map(int, re.search(r'Niter range=(\d+)\.\.(\d+)', '\n'.join(table)).groups())
            passes = (lo + hi) // 2
            name += ' (%d..%d passes)' % (lo, hi)
        area, adj, k = operators(xyz, tri, mask, sigma)
        mx = map_maxima(area, adj, k, passes, node_sd(k, passes), nmaps, 20270102)
        rate = np.mean(mx > entry)
        own = np.mean(map_maxima(area, adj, k, passes, None, nmaps, 20270103) > entry)
        print('%-56s %6d %6.3f %6.2f %7s %6.3f  (%.3f) %6.3f %.3f' % (name, mask.sum(), spread, corr,
                                                                     'yes' if warned else 'no', rate,
                                                                     np.sqrt(rate * (1 - rate) / nmaps), own, above),
              flush=True)


def uniform(binary, work, nsim, seeds):
    runs = [('ld20', ['-blur', '12']), ('ld40', ['-blur', '6']), ('ld40', ['-blur', '10']), ('ld60', ['-blur', '4']),
            ('ld60', ['-blur', '10']), ('ld100', ['-blur', '4']), ('ld40', ['-fixed', '-sigma', '1.5', '-Niter', '10']),
            ('ld40', ['-fixed', '-sigma', '1.5', '-Niter', '100'])]
    print('== predefined even spheres (radius 100), no mask, %d simulations a run, seeds 1..%d' % (nsim, seeds))
    total = warned = 0
    for sphere, smooth in runs:
        spreads, w = [], 0
        for seed in range(1, seeds + 1):
            (s, _), wn = velmora(binary, ['-i', sphere] + smooth + ['-niter', str(nsim), '-seed', str(seed), '-1sided',
                                                               '-prefix', 'u'], work)
            spreads.append(s)
            w += wn
        total += seeds
        warned += w
        print('  -i %-6s %-26s warned in %d of %d runs; spread %.3f..%.3f' % (sphere, ' '.join(smooth), w, seeds,
                                                                            min(spreads), max(spreads)), flush=True)
    print('  false alarms: %d of %d runs (%.3f)' % (warned, total, warned / total))


if __name__ == '__main__':
    cmd, binary, work = sys.argv[1], sys.argv[2], sys.argv[3]
    if cmd == 'designs':
        designs(binary, work, int(sys.argv[4]) if len(sys.argv) > 4 else 1000,
                int(sys.argv[5]) if len(sys.argv) > 5 else 2000)
    else:
        uniform(binary, work, int(sys.argv[4]) if len(sys.argv) > 4 else 1000,
                int(sys.argv[5]) if len(sys.argv) > 5 else 5)
