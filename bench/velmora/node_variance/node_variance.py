"""Velmora's tables against maps of unit variance at every node.

  node_variance.py designs BIN WORK [NSIM] [NMAPS] [DEPTH] [SEEDS] [NAMES]
      For each design below on spheres of 10 * 4^DEPTH + 2 nodes (DEPTH 4,
      2,562 nodes, by default): the mesh (FreeSurfer ASCII) and the mask are
      written, Velmora makes its tables (fixed or adaptive mode; the maps of
      an adaptive design get the middle of its blocks' pass counts; NSIM
      simulations, 1sided and 2sided (SIDES=1sided,2sided,bisided adds
      bisided), p 0.05 and 0.01, alpha 0.05
      and 0.02, -verbose for the node-variance line), and NMAPS null maps of
      unit variance at every node are drawn: white noise on the mask's nodes,
      the same passes of the same kernel (HEAT_07 weights renormalised over
      the in-mask neighbours), each node divided by its standard deviation,
      as a t-to-z map has (exact where the domain has at most 12,000 nodes,
      else from 4,000 fields of their own).  SEEDS is the seed set: 0 gives
      Velmora's seed 20270101 and numpy's 20270102 (maps) and 20270103
      (fields rescaled as Velmora rescales them); k adds 10 * k to each.
      NAMES (comma-separated designs FAMILY@PASSES or FAMILY@blurF, the
      families and the default list below) picks designs; NMAPS
      0 prints only Velmora's measure and whether it warned.
      Printed per design: the spread Velmora measured (the standard
      deviation of the log node variances beyond simulation noise), the
      correlation of the log node variance with the log node area, whether
      it warned, and per sidedness and p the share of maps whose largest
      first-neighbour cluster has an area above the printed alpha 0.05
      entry ('rate', with its standard error: the maps' binomial part and
      the part the table's own simulations give, from 200 draws of
      Velmora's simulated maxima with replacement), above the alpha 0.02 entry
      ('at .02'), the same share for NMAPS fields rescaled as Velmora
      rescales them (one standard deviation over the domain, mean kept:
      'own sd', which should be near 0.05), and the share of Velmora's own
      simulated maxima above the printed entry ('sims', at most 0.05 by the
      README's rule), and the share of the unit-variance maps above the
      entry once each is divided by its own standard deviation over the
      domain ('map sd').
  node_variance.py uniform BIN WORK [NSIM] [SEEDS]
      Velmora's node-variance warning on the predefined even spheres (-i
      ldN), no mask, adaptive and fixed smoothing, seeds 1..SEEDS: how many
      runs warned and the largest spread measured.
  node_variance.py alphas BIN WORK [NSIM] [NMAPS] [TABLES] [DEPTHS] [SEEDS]
      The 2sided tables at every alpha column (ALPHAS), the single-threshold
      entries of p 0.05 and 0.01 and the -mthresh columns (a map counts when
      its largest cluster at any of the nine default p thresholds is above
      that threshold's entry), on even spheres of 10 * 4^DEPTH + 2 nodes
      (DEPTHS comma-separated, 3,4,5 by default: 642, 2,562 and 10,242
      nodes), no mask, 30 passes of -sigma 2.  TABLES tables of NSIM
      simulations each (Velmora seeds 20270200 + k, k = 1..TABLES; 10 of
      10,000 by default) are scored on the same NMAPS maps (50,000 by
      default): maps of unit variance at every node ('unit', numpy seed
      20270301), the same maps each divided by its own standard deviation
      over the domain ('map sd') and fields rescaled as Velmora rescales its
      own ('own sd', numpy seed 20270302).  Printed per table kind, map kind
      and alpha: the mean share of maps above the entries over the tables,
      with its standard error (the tables' spread over the root of their
      number and the maps' binomial part).  SEEDS k > 0 adds 100 * k to every
      seed (a fresh measurement).
"""
import os
import re
import subprocess
import sys

import numpy as np
from scipy import sparse, stats
from scipy.sparse.csgraph import connected_components

RADIUS = 50.0
# bisided only when asked (SIDES=1sided,2sided,bisided): on these smooth fields a positive and a negative
# cluster never touch, so it gives what 2sided gives
SIDES = tuple(os.environ.get('SIDES', '1sided,2sided').split(','))
PTHR = (0.05, 0.01)
EXACT_UP_TO = 12000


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


def mesh(kind, depth):
    """Nodes of an even, a jittered, a crowded or a stretched sphere (radius RADIUS), and the faces."""
    xyz, tri = icosphere(depth)
    if kind == 'jittered':  # every node moved by up to a third of an edge, back onto the sphere
        rng = np.random.default_rng(5)
        xyz = xyz + rng.uniform(-1, 1, xyz.shape) * (0.33 * 1.1 / 2 ** depth)
        xyz /= np.linalg.norm(xyz, axis=1)[:, None]
    elif kind == 'crowded':  # polar angle theta -> pi (theta / pi)^2: nodes crowd at the north pole
        th = np.arccos(np.clip(xyz[:, 2], -1, 1))
        ph = np.arctan2(xyz[:, 1], xyz[:, 0])
        th = np.pi * (th / np.pi) ** 2
        xyz = np.c_[np.sin(th) * np.cos(ph), np.sin(th) * np.sin(ph), np.cos(th)]
    elif kind == 'ellipsoid':  # axes 1.4, 1 and 0.7 times the radius
        xyz = xyz * np.array([1.4, 1.0, 0.7])
    return RADIUS * xyz, tri


def mask_of(xyz, kind):
    ph = np.arctan2(xyz[:, 1], xyz[:, 0]) + np.pi
    if kind == 'none':
        return np.ones(len(xyz), bool)
    if kind == 'cap':  # the nodes within 60 degrees of the north pole
        return xyz[:, 2] > np.linalg.norm(xyz, axis=1) * np.cos(np.pi / 3)
    if kind == 'cortex':  # all but a medial wall: a band 30 degrees wide about the plane y = 0, x < 0
        lat = np.degrees(np.arcsin(np.clip(xyz[:, 1] / np.linalg.norm(xyz, axis=1), -1, 1)))
        return ~((np.abs(lat) < 15) & (xyz[:, 0] < 0))
    if kind.startswith('strips'):  # 24 strips from pole to pole, each a fraction w of its sector wide
        w = float(kind[6:])
        return (ph % (2 * np.pi / 24)) < w * 2 * np.pi / 24
    if kind.startswith('mm'):  # 24 strips from pole to pole, each W mm wide (along the x-y circle)
        w = float(kind[2:])
        rho = np.hypot(xyz[:, 0], xyz[:, 1])
        return (ph % (2 * np.pi / 24)) * rho < w
    raise ValueError(kind)


def write_mesh(name, xyz, tri):
    with open(name, 'w') as o:
        o.write('#!ascii node-variance design\n%d %d\n' % (len(xyz), len(tri)))
        np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
        np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')


def operators(xyz, tri, mask, sigma):
    """Node areas, in-mask first-neighbour edges and one masked kernel pass, on the in-mask nodes."""
    n = len(xyz)
    cross = np.cross(xyz[tri[:, 1]] - xyz[tri[:, 0]], xyz[tri[:, 2]] - xyz[tri[:, 0]])
    area = np.bincount(tri.ravel(), np.repeat(0.5 * np.linalg.norm(cross, axis=1) / 3, 3), n)
    e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
    e = e[mask[e[:, 0]] & mask[e[:, 1]]]
    r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
    k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / (2 * sigma ** 2)), (r, c)), shape=(n, n))
    k = k + sparse.diags(mask.astype(float))
    s = np.asarray(k.sum(1)).ravel()
    s[s == 0] = 1
    k = (sparse.diags(1 / s) @ k).tocsr()
    idx = np.flatnonzero(mask)
    new = -np.ones(n, int)
    new[idx] = np.arange(len(idx))
    return area[idx], new[e], k[idx][:, idx].tocsr()


def smooth(k, f, passes):
    for _ in range(passes):
        f = k @ f
    return f


def node_sd(k, passes, seed):
    """Standard deviation at each node of `passes` kernel passes of unit white noise: exact on a domain of
    at most EXACT_UP_TO nodes, else from 4,000 fields (numpy seed `seed`)."""
    m = k.shape[0]
    v = np.zeros(m)
    if m <= EXACT_UP_TO:
        for c0 in range(0, m, 512):
            cols = np.arange(c0, min(m, c0 + 512))
            e = np.zeros((m, len(cols)))
            e[cols, np.arange(len(cols))] = 1
            v += (smooth(k, e, passes) ** 2).sum(1)
        return np.sqrt(v), 'exact'
    rng = np.random.default_rng(seed)
    for _ in range(0, 4000, 200):
        v += (smooth(k, rng.standard_normal((m, 200)), passes) ** 2).sum(1)
    return np.sqrt(v / 4000), '4000 fields'


def largest(edges, area, on):
    """Area of the largest first-neighbour cluster of the nodes `on`."""
    if not on.any():
        return 0.0
    e = edges[on[edges[:, 0]] & on[edges[:, 1]]]
    m = len(on)
    g = sparse.coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(m, m))
    _, lab = connected_components(g, directed=False)
    return np.bincount(lab[on], weights=area[on]).max()


def map_maxima(area, edges, k, passes, sd, nmaps, seed):
    """Per sidedness and p threshold, each map's largest cluster area.  With sd: maps of unit variance at every
    node, and the same maps each divided by its own standard deviation over the domain (two results); without:
    maps rescaled to one standard deviation over the domain as Velmora rescales its fields (mean kept)."""
    rng = np.random.default_rng(seed)
    outs = [{(s, p): [] for s in SIDES for p in PTHR} for _ in range(2 if sd is not None else 1)]
    for b in range(0, nmaps, 100):
        f = smooth(k, rng.standard_normal((k.shape[0], min(100, nmaps - b))), passes)
        maps = [f / sd[:, None], None] if sd is not None else [f / f.std(axis=0, ddof=1)[None, :]]
        if sd is not None:
            maps[1] = maps[0] / maps[0].std(axis=0, ddof=1)[None, :]
        for out, g in zip(outs, maps):
            for j in range(g.shape[1]):
                x = g[:, j]
                for p in PTHR:
                    z1, z2 = stats.norm.isf(p), stats.norm.isf(p / 2)
                    if '1sided' in SIDES:
                        out[('1sided', p)].append(largest(edges, area, x > z1))
                    if '2sided' in SIDES:
                        out[('2sided', p)].append(largest(edges, area, np.abs(x) > z2))
                    if 'bisided' in SIDES:
                        out[('bisided', p)].append(max(largest(edges, area, x > z2), largest(edges, area, x < -z2)))
    outs = [{key: np.array(v) for key, v in out.items()} for out in outs]
    return outs if sd is not None else outs[0]


def table_variance(raw, maxima, seed, draws=200):
    """The variance a rate has from the table's own simulations: the rate of the maps' maxima above the alpha
    0.05 entry of Velmora's simulated maxima drawn again with replacement (numpy seed `seed`), the entry as the
    table makes it (the linear quantile, rounded up to two decimals)."""
    rng = np.random.default_rng(seed)
    rates = []
    for _ in range(draws):
        q = np.quantile(rng.choice(raw, len(raw)), 0.95, method='linear')
        e = float('%.2f' % q)
        e = e if e >= q else float('%.2f' % (e + 0.01))
        rates.append(np.mean(maxima > e))
    return np.var(rates, ddof=1)


def velmora(binary, args, work):
    env = dict(os.environ, ORNU_MESSAGE_COLORIZE='NO', ORNU_DONT_LOGFILE='YES')
    env.setdefault('ORNU_NUM_THREADS', '4')
    p = subprocess.run([binary] + args + ['-overwrite', '-verbose'], cwd=work, env=env, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('Velmora failed: %s\n%s' % (' '.join(args), p.stderr))
    m = re.search(r'spread of its logarithm ([0-9.]+) beyond.*node area (-?[0-9.]+)', p.stderr)
    measure = (float(m.group(1)), float(m.group(2))) if m else (float('nan'), float('nan'))
    return measure, 'variance differs across the noise domain' in p.stderr


def entries(path):
    """The printed table: {p: (alpha 0.05 entry, alpha 0.02 entry)} (columns .05 and .02 as the run asked)."""
    rows = [l.split() for l in open(path).read().splitlines() if l.strip() and not l.startswith('#')]
    return {round(float(r[0]), 6): (float(r[1]), float(r[2])) for r in rows}


FAMILIES = {  # key: name, mesh, mask, sigma
    'even': ('even sphere, no mask', 'even', 'none', 2.0),
    'cap': ('even sphere, a 60-degree cap', 'even', 'cap', 2.0),
    'jittered': ('jittered sphere, no mask', 'jittered', 'none', 2.0),
    'cortex': ('even sphere, all but a medial wall', 'even', 'cortex', 2.0),
    'smooth': ('even sphere, no mask, -sigma 8', 'even', 'none', 8.0),
    'strips': ('even sphere, 24 thin strips', 'even', 'strips0.2', 2.0),
    'crowded': ('crowded sphere, no mask', 'crowded', 'none', 2.0),
    'cstrips': ('crowded sphere, 24 thin strips', 'crowded', 'strips0.1', 2.0),
    'ellipsoid': ('ellipsoid, 24 strips 1.5 mm wide', 'ellipsoid', 'mm1.5', 2.0),
}
# A design is FAMILY@PASSES (the fixed mode) or FAMILY@blurF (the adaptive mode to FWHM F).
DESIGNS = ['even@30', 'cap@30', 'jittered@30', 'cortex@30', 'smooth@200', 'strips@30', 'strips@5', 'strips@100',
           'crowded@100', 'crowded@10', 'cstrips@100', 'cstrips@300', 'cstrips@10', 'strips@blur8',
           'cstrips@blur8', 'crowded@blur8', 'ellipsoid@30']


def designs(binary, work, nsim, nmaps, depth=4, seeds=0, names=None):
    vs, ms, os_ = 20270101 + 10 * seeds, 20270102 + 10 * seeds, 20270103 + 10 * seeds
    print('== %d-node spheres of radius %g; Velmora %d simulations (seed %d); %d unit-variance null maps (numpy '
          'seed %d), fields rescaled as Velmora rescales them (numpy seed %d); alpha 0.05 entries (and 0.02)'
          % (10 * 4 ** depth + 2, RADIUS, nsim, vs, nmaps, ms, os_))
    print('%-58s %6s %6s %6s %6s  %-7s %-5s %6s  %6s %6s %6s %6s %6s' % (
        'design', 'nodes', 'spread', 'corr', 'warned', 'side', 'p', 'rate', '(se)', 'at .02', 'own sd', 'sims',
        'map sd'))
    for key in names or DESIGNS:
        family, how = key.split('@')
        name, kind, mk, sigma = FAMILIES[family]
        passes = how if how.startswith('blur') else int(how)
        name += ', -blur %s' % how[4:] if how.startswith('blur') else ', %d passes' % passes
        xyz, tri = mesh(kind, depth)
        mask = mask_of(xyz, mk)
        tag = '%s_%s_%d' % (kind, mk, depth)
        write_mesh(os.path.join(work, tag + '.asc'), xyz, tri)
        np.savetxt(os.path.join(work, tag + '.mask.1D'), mask.astype(int), fmt='%d')
        prefix = '%s_%s_%g_s%d' % (tag, passes, sigma, seeds)
        smooth_args = ['-fixed', '-Niter', str(passes)] if isinstance(passes, int) else ['-blur', passes[4:]]
        args = ['-i_fs', tag + '.asc', '-sigma', '%g' % sigma] + smooth_args + [
            '-niter', str(nsim), '-seed', str(vs)] + ['-' + s for s in SIDES] + ['-pthr', '0.05', '0.01',
            '-athr', '0.05', '0.02', '-maxarea_1D', '-prefix', prefix]
        if mk != 'none':
            args += ['-surf_mask', tag + '.mask.1D']
        (spread, corr), warned = velmora(binary, args, work)
        table_text = open(os.path.join(work, prefix + '.1sided.1D')).read()
        label = name
        if not isinstance(passes, int):  # the maps get the middle of the adaptive blocks' pass counts
            lo, hi = map(int, re.search(r'Niter range=(\d+)\.\.(\d+)', table_text).groups())
            passes = (lo + hi) // 2
            label += ' (%d..%d passes)' % (lo, hi)
        if nmaps == 0:  # Velmora's measure and warning only
            print('%-58s %6d %6.3f %6.2f %6s' % (label, mask.sum(), spread, corr, 'yes' if warned else 'no'),
                  flush=True)
            continue
        area, edges, k = operators(xyz, tri, mask, sigma)
        sd, how = node_sd(k, passes, ms + 5)
        unit, unit_rescaled = map_maxima(area, edges, k, passes, sd, nmaps, ms)
        own = map_maxima(area, edges, k, passes, None, nmaps, os_)
        first = True
        for side in SIDES:
            tab = entries(os.path.join(work, '%s.%s.1D' % (prefix, side)))
            for p in PTHR:
                e05, e02 = tab[p]
                raw = np.loadtxt(os.path.join(work, '%s.%s.max.area.%g' % (prefix, side, p)))
                raw = np.atleast_1d(raw).astype(np.float32).astype(float)
                rate = np.mean(unit[(side, p)] > e05)
                se = np.sqrt(rate * (1 - rate) / nmaps + table_variance(raw, unit[(side, p)], vs + 7))
                head = ('%-58s %6d %6.3f %6.2f %6s' % (label, mask.sum(), spread, corr, 'yes' if warned else 'no')
                        if first else ' ' * 87)
                print('%s  %-7s %-5g %6.3f (%.3f) %6.3f %6.3f %6.3f %6.3f' % (
                    head, side, p, rate, se, np.mean(unit[(side, p)] > e02),
                    np.mean(own[(side, p)] > e05), np.mean(raw > e05), np.mean(unit_rescaled[(side, p)] > e05)),
                    flush=True)
                first = False
        print(' ' * 60 + '(%s node sd)' % how, flush=True)


ALPHAS = (0.10, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001)
MTHRESH_P = (0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001)


def read_columns(path):
    """A table's p thresholds (rows), its alphas (columns) and its entries[p, alpha]."""
    alphas, rows = None, []
    for line in open(path).read().splitlines():
        if line.startswith('# pthr'):
            alphas = [float(x) for x in line.split('|')[1].split()]
        elif line.strip() and not line.startswith('#'):
            rows.append([float(x) for x in line.split()])
    rows = np.array(rows)
    return rows[:, 0], np.array(alphas), rows[:, 1:]


def largest_clusters(area, edges, k, passes, sd, nmaps, seed, sided='2sided'):
    """Per map kind ('unit', 'map sd'; 'own sd' without sd), each map's largest cluster at every p of
    MTHRESH_P, of |map| (2sided) or of the map itself (1sided): arrays [map, p]."""
    rng = np.random.default_rng(seed)
    two = sided == '2sided'
    z = stats.norm.isf(np.array(MTHRESH_P) / (2 if two else 1))
    kinds = ('unit', 'map sd') if sd is not None else ('own sd',)
    out = {kind: [] for kind in kinds}
    for b in range(0, nmaps, 100):
        f = smooth(k, rng.standard_normal((k.shape[0], min(100, nmaps - b))), passes)
        if sd is not None:
            unit = f / sd[:, None]
            maps = {'unit': unit, 'map sd': unit / unit.std(axis=0, ddof=1)[None, :]}
        else:
            maps = {'own sd': f / f.std(axis=0, ddof=1)[None, :]}
        for kind, g in maps.items():
            on = ((np.abs(g) if two else g)[:, :, None] > z[None, None, :]).reshape(g.shape[0], -1)
            out[kind].append(largest_many(edges, area, on).reshape(g.shape[1], len(z)))
    return {kind: np.concatenate(v) for kind, v in out.items()}


def largest_many(edges, area, on):
    """largest() of every column of on (nodes x copies) at once: the copies side by side as one graph."""
    m, c = on.shape
    both = on[edges[:, 0]] & on[edges[:, 1]]
    e, copy = np.nonzero(both)
    g = sparse.coo_matrix((np.ones(len(e)), (edges[e, 0] + copy * m, edges[e, 1] + copy * m)), shape=(m * c,) * 2)
    _, lab = connected_components(g, directed=False)
    flat = on.T.ravel()  # node i of copy k at k * m + i
    sums = np.bincount(lab[flat], weights=np.tile(area, c)[flat], minlength=lab.max() + 1)
    best = np.zeros(c)
    nodes = np.flatnonzero(flat)
    np.maximum.at(best, nodes // m, sums[lab[nodes]])
    return best


def alphas(binary, work, nsim, nmaps, ntables, depths, seeds=0, sided='2sided', masks=('none',)):
    vs, ms, os_ = 20270200 + 100 * seeds, 20270301 + 100 * seeds, 20270302 + 100 * seeds
    print('== even spheres of radius %g, masks %s, 30 passes of -sigma 2, -%s: %d tables of %d simulations '
          '(Velmora seeds %d..%d) scored on %d maps (numpy seeds %d, unit variance and map sd, and %d, own sd)'
          % (RADIUS, ', '.join(masks), sided, ntables, nsim, vs + 1, vs + ntables, nmaps, ms, os_))
    print('   rate: the mean over the tables of the share of maps above the entries, (se): the tables\' spread '
          'over the root of their number and the maps\' binomial part')
    print('%-7s %-7s %-22s %-7s ' % ('nodes', 'mask', 'table', 'maps') +
          ' '.join('%15s' % ('alpha %g' % a) for a in ALPHAS))
    for depth, mk in ((d, m) for d in depths for m in masks):
        xyz, tri = mesh('even', depth)
        mask = mask_of(xyz, mk)
        tag = 'even_alphas_%d' % depth
        write_mesh(os.path.join(work, tag + '.asc'), xyz, tri)
        if mk != 'none':
            np.savetxt(os.path.join(work, '%s_%s.mask.1D' % (tag, mk)), mask.astype(int), fmt='%d')
        rates = {}  # (table kind, map kind) -> [table][alpha]
        area, edges, k = operators(xyz, tri, mask, 2.0)
        sd, _ = node_sd(k, 30, ms + 5)
        maxima = largest_clusters(area, edges, k, 30, sd, nmaps, ms, sided)
        maxima.update(largest_clusters(area, edges, k, 30, None, nmaps, os_, sided))
        for t in range(1, ntables + 1):
            prefix = '%s_%s_%s_t%d' % (tag, mk, sided, t)
            args = ['-i_fs', tag + '.asc', '-sigma', '2', '-fixed', '-Niter', '30', '-niter', str(nsim), '-seed',
                    str(vs + t), '-' + sided, '-pthr'] + ['%g' % p for p in MTHRESH_P] + ['-athr'] + [
                    '%g' % a for a in ALPHAS] + ['-mthresh', '-prefix', prefix]
            if mk != 'none':
                args += ['-surf_mask', '%s_%s.mask.1D' % (tag, mk)]
            velmora(binary, args, work)
            pth, cols, single = read_columns(os.path.join(work, '%s.%s.1D' % (prefix, sided)))
            mpth, mcols, multi = read_columns(os.path.join(work, '%s.%s.mthresh.1D' % (prefix, sided)))
            assert list(cols) == list(ALPHAS) and list(mcols) == list(ALPHAS) and list(mpth) == list(MTHRESH_P)
            for kind, mx in maxima.items():
                for p in (0.05, 0.01):
                    i = list(pth).index(p)
                    rates.setdefault(('p %g' % p, kind), []).append(
                        [np.mean(mx[:, i] > single[i, j]) for j in range(len(ALPHAS))])
                rates.setdefault(('-mthresh', kind), []).append(
                    [np.mean((mx > multi[:, j][None, :]).any(axis=1)) for j in range(len(ALPHAS))])
        for (table, kind), r in rates.items():
            r = np.array(r)
            mean = r.mean(axis=0)
            se = np.sqrt(r.var(axis=0, ddof=1) / len(r) + mean * (1 - mean) / nmaps)
            print('%-7d %-7s %-22s %-7s ' % (mask.sum(), mk, table, kind) + ' '.join(
                '%7.4f (%.4f)' % (m, e) for m, e in zip(mean, se)), flush=True)


def uniform(binary, work, nsim, seeds):
    runs = [('ld20', ['-blur', '12']), ('ld40', ['-blur', '6']), ('ld40', ['-blur', '10']), ('ld60', ['-blur', '4']),
            ('ld60', ['-blur', '10']), ('ld100', ['-blur', '4']), ('ld40', ['-fixed', '-sigma', '1.5', '-Niter', '10']),
            ('ld40', ['-fixed', '-sigma', '1.5', '-Niter', '100'])]
    print('== predefined even spheres (radius 100), no mask, %d simulations a run, seeds 1..%d' % (nsim, seeds))
    total = warned = 0
    for sphere, smooth_args in runs:
        spreads, w = [], 0
        for seed in range(1, seeds + 1):
            (s, _), wn = velmora(binary, ['-i', sphere] + smooth_args + ['-niter', str(nsim), '-seed', str(seed),
                                                                    '-1sided', '-prefix', 'u'], work)
            spreads.append(s)
            w += wn
        total += seeds
        warned += w
        print('  -i %-6s %-26s warned in %d of %d runs; spread %.3f..%.3f' % (sphere, ' '.join(smooth_args), w,
                                                                            seeds, min(spreads), max(spreads)),
              flush=True)
    print('  false alarms: %d of %d runs (%.3f)' % (warned, total, warned / total))


if __name__ == '__main__':
    cmd, binary, work = sys.argv[1], sys.argv[2], sys.argv[3]
    arg = lambda i, d: sys.argv[i] if len(sys.argv) > i and sys.argv[i] != '-' else d
    if cmd == 'designs':
        designs(binary, work, int(arg(4, 1000)), int(arg(5, 2000)), int(arg(6, 4)), int(arg(7, 0)),
                [s for s in arg(8, '').split(',') if s])
    elif cmd == 'alphas':
        alphas(binary, work, int(arg(4, 10000)), int(arg(5, 50000)), int(arg(6, 10)),
               [int(d) for d in arg(7, '3,4,5').split(',')], int(arg(8, 0)), arg(9, '2sided'),
               arg(10, 'none').split(','))
    else:
        uniform(binary, work, int(arg(4, 1000)), int(arg(5, 5)))
