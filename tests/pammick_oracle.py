#!/usr/bin/python3
"""Independent numpy implementation of Pammick's tests, used by the
end-to-end tests: computes the expected six maps of every family from the
input files and compares them with the program's result dataset.

Usage:
  pammick_oracle.py make DIR      (small synthetic NIfTI inputs for the tests)
  pammick_oracle.py check RESULT --stat onesample|paired_ttest|twosample
      --input F1 F2 ... [--input ...] [--labels L1 ...] [--contrast A B ...]
      [--sided 2sided|1sided|bisided] [--mode exact|random] [--niter N]
      [--seed S] [--unpooled] [--mask MASK | --mask-from-result]
      [--brickwise]
Exit status 0 when every map agrees, 1 otherwise (differences printed).
"""
import argparse
import itertools
import re
import sys

import nibabel as nib
import numpy as np
from scipy.special import digamma
from scipy.stats import norm

F32 = np.float32
INF_T = float(F32(1e20))
MASK64 = (1 << 64) - 1


def load_volumes(name, brickwise):
    img = nib.load(name)
    data = np.asarray(img.get_fdata(dtype=np.float32), dtype=F32)
    nx, ny, nz = data.shape[:3]
    data = data.reshape(nx, ny, nz, -1)
    vols = [data[..., k].reshape(-1, order='F') for k in range(data.shape[3])]
    if not brickwise:
        assert len(vols) == 1, name
    return vols, (nx, ny, nz)


# ---------------------------------------------------------------- statistics

def seq_sum(rows):
    acc = np.zeros(rows[0].shape, dtype=np.float64)
    for r in rows:
        acc = acc + r.astype(np.float64)
    return acc


def onesample_t(rows):
    """rows: list of n float32 arrays (one per sample); two-pass double t."""
    n = len(rows)
    m = seq_sum(rows) / n
    ss = np.zeros_like(m)
    for r in rows:
        e = r.astype(np.float64) - m
        ss = ss + e * e
    with np.errstate(divide='ignore', invalid='ignore'):
        var = ss / (n - 1)
        t = m / np.sqrt(var / n)
    nospread = var <= 0
    t = np.where(nospread, np.where(m > 0, 1e20, np.where(m < 0, -1e20, 0.0)), t)
    return t.astype(F32), m.astype(F32)


def twosample_t(rows, lab, welch):
    n = len(rows)
    na = int(sum(lab))
    nb = n - na
    g1 = [rows[i] for i in range(n) if lab[i]]
    g2 = [rows[i] for i in range(n) if not lab[i]]
    m1 = seq_sum(g1) / na
    m2 = seq_sum(g2) / nb
    ss1 = np.zeros_like(m1)
    ss2 = np.zeros_like(m2)
    for i in range(n):
        x = rows[i].astype(np.float64)
        if lab[i]:
            ss1 = ss1 + (x - m1) * (x - m1)
        else:
            ss2 = ss2 + (x - m2) * (x - m2)
    v1 = ss1 / (na - 1)
    v2 = ss2 / (nb - 1)
    diff = m1 - m2
    if welch:
        se = np.sqrt(v1 / na + v2 / nb)
    else:
        se = np.sqrt(((na - 1) * v1 + (nb - 1) * v2) / (n - 2) * (1.0 / nb + 1.0 / na))
    with np.errstate(divide='ignore', invalid='ignore'):
        t = diff / se
    zero_se = se <= 0
    t = np.where(zero_se, np.where(diff == 0, 0.0, np.where(np.isfinite(diff), np.sign(diff) * 1e20, 0.0)), t)
    t = np.where(np.isfinite(se), t, 0.0)
    return t.astype(F32), diff.astype(F32)


# ---------------------------------------------------------------- relabelings

class Rand48:
    """The POSIX 48-bit linear congruential generator (erand48)."""

    def __init__(self, seed, k):
        x = (seed + (k + 1) * 0x9E3779B97F4A7C15) & MASK64
        x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK64
        x = x ^ (x >> 31)
        self.state = x & ((1 << 48) - 1)

    def next(self):
        self.state = (0x5DEECE66D * self.state + 0xB) & ((1 << 48) - 1)
        return self.state / float(1 << 48)


def signflip_relabelings(n, mode, niter, seed):
    """Batches of flip patterns: arrays (batch, n) of 0/1."""
    if mode == 'exact':
        K = 1 << n
        for k0 in range(0, K, 4096):
            k = np.arange(k0, min(K, k0 + 4096), dtype=np.int64)
            yield (k[:, None] >> np.arange(n)[None, :]) & 1
    else:
        for k0 in range(0, niter, 4096):
            rows = []
            for k in range(k0, min(niter, k0 + 4096)):
                g = Rand48(seed, k)
                rows.append([1 if g.next() < 0.5 else 0 for _ in range(n)])
            yield np.array(rows, dtype=np.int64)


def shuffle_relabelings(n, na, mode, niter, seed):
    """Batches of labellings: arrays (batch, n) of 0/1."""
    def batches(it):
        rows = []
        for lab in it:
            rows.append(lab)
            if len(rows) == 2048:
                yield np.array(rows, dtype=np.int64)
                rows = []
        if rows:
            yield np.array(rows, dtype=np.int64)

    def labellings():
        if mode == 'exact':
            for c in itertools.combinations(range(n), na):
                lab = [0] * n
                for i in c:
                    lab[i] = 1
                yield lab
        else:
            for k in range(niter):
                g = Rand48(seed, k)
                perm = list(range(n))
                lab = [0] * n
                for i in range(na):
                    j = i + int(g.next() * (n - i))
                    perm[i], perm[j] = perm[j], perm[i]
                    lab[perm[i]] = 1
                yield lab

    return batches(labellings())


def twosample_t_batch(rows, labs, welch):
    """t of every labelling in labs (batch, n) at every voxel: (batch, V).
    Group sums run over the samples in order, adding only the members."""
    n = len(rows)
    na = int(labs[0].sum())
    nb = n - na
    sel = [labs[:, i:i + 1] == 1 for i in range(n)]
    x = [r.astype(np.float64)[None, :] for r in rows]
    s1 = np.zeros((labs.shape[0], rows[0].size))
    s2 = np.zeros_like(s1)
    for i in range(n):
        s1 = np.where(sel[i], s1 + x[i], s1)
        s2 = np.where(sel[i], s2, s2 + x[i])
    m1, m2 = s1 / na, s2 / nb
    ss1 = np.zeros_like(s1)
    ss2 = np.zeros_like(s1)
    for i in range(n):
        ss1 = np.where(sel[i], ss1 + (x[i] - m1) * (x[i] - m1), ss1)
        ss2 = np.where(sel[i], ss2, ss2 + (x[i] - m2) * (x[i] - m2))
    v1, v2 = ss1 / (na - 1), ss2 / (nb - 1)
    diff = m1 - m2
    if welch:
        se = np.sqrt(v1 / na + v2 / nb)
    else:
        se = np.sqrt(((na - 1) * v1 + (nb - 1) * v2) / (n - 2) * (1.0 / nb + 1.0 / na))
    with np.errstate(divide='ignore', invalid='ignore'):
        t = diff / se
    t = np.where(se <= 0, np.where(diff == 0, 0.0, np.where(np.isfinite(diff), np.sign(diff) * 1e20, 0.0)), t)
    t = np.where(np.isfinite(se), t, 0.0)
    return t.astype(F32)


def common_mean(ga, gb, mask):
    """-unpooled's centre at every voxel: the group means weighted by their
    precisions, with the mask-wide variance ratio (the mean bias-corrected
    log ratio of the groups' variances)."""
    na, nb = len(ga), len(gb)
    ma, mb = seq_sum(ga) / na, seq_sum(gb) / nb
    qa = np.zeros_like(ma)
    qb = np.zeros_like(mb)
    for r in ga:
        qa = qa + (r.astype(np.float64) - ma) ** 2
    for r in gb:
        qb = qb + (r.astype(np.float64) - mb) ** 2
    va, vb = qa / (na - 1), qb / (nb - 1)
    ok = mask & (va > 0) & (vb > 0) & (va > 1e-24 * ma * ma) & (vb > 1e-24 * mb * mb)
    with np.errstate(divide='ignore', invalid='ignore'):
        lr = np.log(va) - np.log(vb)

    def bias(d):
        return digamma(d / 2.0) - np.log(d / 2.0)
    g = lr[ok].mean() - (bias(na - 1) - bias(nb - 1)) if ok.any() else 0.0
    wa = na / (na + nb * np.exp(g))
    return mb + wa * (ma - mb)


def normal_deviate(t, df):
    """Hill's (1970) normal deviate of Student's t with df degrees of freedom."""
    a = df - 0.5
    b = 48.0 * a * a
    w2 = a * np.log1p(t * t / df)
    w = np.sqrt(w2)
    return w + w * (w2 + 3.0) / b - w * (((4.0 * w2 + 33.0) * w2 + 240.0) * w2 + 855.0) / (
        10.0 * b * (b + 0.8 * w2 * w2 + 100.0))


def welch_flip_z_batch(e, na, flips):
    """-unpooled's statistic for the residuals e (n, V) with the samples
    flipped in each row of flips (batch, n): the Welch t, two-pass in double
    over the samples in order (each group's sums taken from its first
    value), as its signed normal deviate under the Welch-Satterthwaite
    degrees of freedom."""
    n = e.shape[0]
    nb = n - na
    x = [np.where(flips[:, i:i + 1] == 1, -e[i][None, :], e[i][None, :]) for i in range(n)]
    a0, b0 = x[0], x[na]
    s1 = np.zeros((flips.shape[0], e.shape[1]))
    s2 = np.zeros_like(s1)
    for i in range(n):
        if i < na:
            s1 = s1 + (x[i] - a0)
        else:
            s2 = s2 + (x[i] - b0)
    m1, m2 = s1 / na, s2 / nb
    ss1 = np.zeros_like(s1)
    ss2 = np.zeros_like(s1)
    for i in range(n):
        if i < na:
            d = x[i] - a0 - m1
            ss1 = ss1 + d * d
        else:
            d = x[i] - b0 - m2
            ss2 = ss2 + d * d
    diff = (a0 - b0) + (m1 - m2)
    va, vb = ss1 / (na - 1) / na, ss2 / (nb - 1) / nb
    se = np.sqrt(va + vb)
    with np.errstate(divide='ignore', invalid='ignore'):
        t = diff / se
        df = (va + vb) ** 2 / (va * va / (na - 1) + vb * vb / (nb - 1))
        z = np.sign(t) * normal_deviate(np.abs(t), df)
    z = np.where(se <= 0, np.where(diff == 0, 0.0, np.where(np.isfinite(diff), np.sign(diff) * 1e20, 0.0)), z)
    z = np.where(np.isfinite(se), z, 0.0)
    return z.astype(F32)


# ---------------------------------------------------------------- p-values

def finish(t, mask, stats_iter, sided, random, observed=None):
    """stats_iter yields batches (batch, nvox) of relabeled t values; the
    observed statistic is t unless given (the z maps take t's sign)."""
    obs = t if observed is None else observed
    s = obs if sided == '1sided' else np.abs(obs)
    sign = np.where(obs < 0, F32(-1), F32(1))
    count = np.zeros(t.shape, dtype=np.int64)
    nmax, nmin = [], []
    lowest = -np.finfo(F32).max
    for o in stats_iter:
        o = o[:, mask]
        if o.shape[1] == 0:
            nmax += [lowest] * o.shape[0]
            nmin += [lowest] * o.shape[0]
            continue
        if sided == '1sided':
            count[mask] += (o >= s[mask]).sum(0)
            nmax += list(o.max(1))
        elif sided == '2sided':
            a = np.abs(o)
            count[mask] += (a >= s[mask]).sum(0)
            nmax += list(a.max(1))
        else:
            count[mask] += ((sign[mask] * o) >= s[mask]).sum(0)
            nmax += list(o.max(1))
            nmin += list((-o).max(1))
    K = len(nmax)
    r = 1 if random else 0
    nmax = np.sort(np.array(nmax, dtype=F32))
    nmin = np.sort(np.array(nmin, dtype=F32))
    denom = F32(K + r)
    p_unc = (count + r).astype(F32) / denom
    L = np.searchsorted(nmax, s, side='left')
    if sided == 'bisided':
        Lm = np.searchsorted(nmin, s, side='left')
        L = np.where(sign < 0, Lm, L)
    p_fwe = (K + r - L).astype(F32) / denom
    if sided == 'bisided':
        p_unc = np.minimum(F32(1), F32(2) * p_unc)
        p_fwe = np.minimum(F32(1), F32(2) * p_fwe)
    pmin = F32(1.0 / (2.0 * K))

    def z_of(p):
        pc = np.clip(p, pmin, F32(1)).astype(np.float64)
        z = np.where(pc >= F32(0.999999), 0.0, norm.isf(pc / 2.0))
        if sided != '1sided':
            z = np.where(t < 0, -z, z)
        return z.astype(F32)

    out_p_unc = np.where(mask, p_unc, F32(1)).astype(F32)
    out_p_fwe = np.where(mask, p_fwe, F32(1)).astype(F32)
    zu = np.where(mask, z_of(p_unc), F32(0))
    zf = np.where(mask, z_of(p_fwe), F32(0))
    return out_p_unc, out_p_fwe, zu, zf


def signflip_family(d_rows, mask, sided, mode, niter, seed):
    t, m = onesample_t(d_rows)
    t = np.where(mask, t, F32(0))
    m = np.where(mask, m, F32(0))

    def gen():
        for flips in signflip_relabelings(len(d_rows), mode, niter, seed):
            rows = [np.where(flips[:, i:i + 1] == 1, -d[None, :], d[None, :]) for i, d in enumerate(d_rows)]
            yield onesample_t(rows)[0]

    return [m, t] + list(finish(t, mask, gen(), sided, mode == 'random'))


def residual_flip_family(rows, na, mask, sided, mode, niter, seed):
    """-unpooled: sign flips of the residuals about the common mean."""
    n = len(rows)
    t, diff = twosample_t(rows, [1] * na + [0] * (n - na), True)
    t = np.where(mask, t, F32(0))
    diff = np.where(mask, diff, F32(0))
    c = common_mean(rows[:na], rows[na:], mask)
    e = np.array([r.astype(np.float64) - c for r in rows])
    observed = np.where(mask, welch_flip_z_batch(e, na, np.zeros((1, n), dtype=np.int64))[0], F32(0))

    def gen():
        for flips in signflip_relabelings(n, mode, niter, seed):
            yield welch_flip_z_batch(e, na, flips)

    return [diff, t] + list(finish(t, mask, gen(), sided, mode == 'random', observed))


def shuffle_family(rows, na, mask, sided, mode, niter, seed, welch):
    n = len(rows)
    t, diff = twosample_t(rows, [1] * na + [0] * (n - na), welch)
    t = np.where(mask, t, F32(0))
    diff = np.where(mask, diff, F32(0))

    def gen():
        for labs in shuffle_relabelings(n, na, mode, niter, seed):
            yield twosample_t_batch(rows, labs, welch)

    return [diff, t] + list(finish(t, mask, gen(), sided, mode == 'random'))


# ---------------------------------------------------------------- driver

def sanitise(label):
    return re.sub(r'[^A-Za-z0-9]', '_', label)


def expected(args):
    conds = []
    shape = None
    for lst in args.input:
        vols = []
        for name in lst:
            v, shp = load_volumes(name, args.brickwise)
            vols += v
            shape = shape or shp
        conds.append(vols)
    nvox = conds[0][0].size
    labels = args.labels or ['cond%d' % (c + 1) for c in range(len(conds))]
    mask = np.ones(nvox, dtype=bool)
    if args.mask:
        mv, _ = load_volumes(args.mask, True)
        mask &= mv[0] != 0
    allv = np.array([v for c in conds for v in c])
    mask &= np.all(np.isfinite(allv), axis=0)
    with np.errstate(invalid='ignore'):
        conds = [[np.where(np.isfinite(v), v, F32(0)).astype(F32) for v in c] for c in conds]
    return conds, labels, mask, shape


def cond_index(labels, text):
    if re.fullmatch(r'[+-]?\d+', text):
        return int(text) - 1
    return labels.index(text)


def families(args, conds, labels, mask):
    out = []
    kw = dict(sided=args.sided, mode=args.mode, niter=args.niter, seed=args.seed)
    if args.stat == 'onesample':
        for c, vols in enumerate(conds):
            out.append((sanitise(labels[c]), signflip_family(vols, mask, **kw)))
        return out
    pairs = list(zip(args.contrast[0::2], args.contrast[1::2]))
    for ta, tb in pairs:
        a, b = cond_index(labels, ta), cond_index(labels, tb)
        name = sanitise(labels[a]) + '_vs_' + sanitise(labels[b])
        if args.stat == 'paired_ttest':
            d = [(x - y).astype(F32) for x, y in zip(conds[a], conds[b])]
            out.append((name, signflip_family(d, mask, **kw)))
        else:
            out.append((sanitise(labels[a]), signflip_family(conds[a], mask, **kw)))
            out.append((sanitise(labels[b]), signflip_family(conds[b], mask, **kw)))
            rows = conds[a] + conds[b]
            if args.unpooled:
                out.append((name, residual_flip_family(rows, len(conds[a]), mask, **kw)))
            else:
                out.append((name, shuffle_family(rows, len(conds[a]), mask, welch=False, **kw)))
    return out


KINDS = ['mean', 't', 'p_unc', 'p_fwe', 'z_unc', 'z_fwe']


def check(args):
    img = nib.load(args.result)
    res = np.asarray(img.get_fdata(dtype=np.float32), dtype=F32)
    nx, ny, nz = res.shape[:3]
    res = res.reshape(nx, ny, nz, -1)
    got = [res[..., b].reshape(-1, order='F') for b in range(res.shape[3])]
    conds, labels, mask, shape = expected(args)
    if args.mask_from_result:
        mask = got[1] != 0
    fams = families(args, conds, labels, mask)
    bad = 0
    if len(got) != 6 * len(fams):
        print('sub-brick count %d, expected %d' % (len(got), 6 * len(fams)))
        return 1
    vlabels = None
    if hasattr(img.header, 'get_volume_labels'):
        vlabels = img.header.get_volume_labels()
    for f, (name, maps) in enumerate(fams):
        for k, kind in enumerate(KINDS):
            b = 6 * f + k
            if vlabels is not None and vlabels[b] != '%s_%s' % (name, kind):
                print('label of sub-brick %d is %r, expected %r' % (b, vlabels[b], '%s_%s' % (name, kind)))
                bad += 1
            want, have = maps[k].astype(np.float64), got[b].astype(np.float64)
            if kind in ('p_unc', 'p_fwe'):
                ok = have == want  # exact: counts must agree
            elif kind in ('z_unc', 'z_fwe'):
                ok = np.abs(have - want) <= 2e-3 * np.maximum(1.0, np.abs(want))
            elif kind == 't':
                ok = np.abs(have - want) <= 1e-6 * np.maximum(1.0, np.abs(want))
            else:
                ok = np.abs(have - want) <= 1e-6 * np.maximum(1.0, np.abs(want))
            if not np.all(ok):
                idx = np.nonzero(~ok)[0]
                print('%s_%s: %d voxels differ, first %d: got %r expected %r' %
                      (name, kind, idx.size, idx[0], have[idx[0]], want[idx[0]]))
                bad += 1
    if bad == 0:
        print('oracle: %d families agree (%d masked voxels)' % (len(fams), int(mask.sum())))
    return 1 if bad else 0


def make(d):
    """Small inputs on a 4x3x2 grid: 6 subjects x 2 conditions with an effect
    in the first half of the volume, a second group of 5, a mask, a
    multi-brick file, and broken inputs."""
    import os
    rng = np.random.default_rng(20261101)
    aff = np.diag([2.0, 2.0, 2.0, 1.0])
    aff[:3, 3] = [-3.0, -2.0, -1.0]
    shape = (4, 3, 2)
    effect = np.zeros(shape, dtype=np.float32)
    effect[:2] = 1.5

    def save(name, arr, affine=aff):
        nib.save(nib.Nifti1Image(np.asarray(arr, dtype=np.float32), affine), os.path.join(d, name))

    stack, bstack = [], []
    for i in range(6):
        a = rng.standard_normal(shape).astype(np.float32) + effect
        b = rng.standard_normal(shape).astype(np.float32)
        save('s%d_a.nii' % i, a)
        save('s%d_b.nii' % i, b)
        stack.append(a)
        bstack.append(b)
    for i in range(5):
        save('g%d.nii' % i, rng.standard_normal(shape).astype(np.float32) + 0.3)
    save('brick_a.nii', np.stack(stack, axis=3))
    save('brick_b.nii', np.stack(bstack, axis=3))
    save('brick_g.nii', np.stack([rng.standard_normal(shape) for _ in range(5)], axis=3))
    m = np.zeros(shape, dtype=np.float32)
    m[1:3, :, :] = 1
    save('mask.nii', m)
    save('mask_zero.nii', np.zeros(shape))
    save('two_bricks.nii', np.stack([stack[0], stack[1]], axis=3))
    save('wrong_dims.nii', rng.standard_normal((4, 3, 3)))
    shifted = aff.copy()
    shifted[0, 3] += 0.02
    save('shifted.nii', stack[0], shifted)
    nearly = aff.copy()
    nearly[0, 3] += 0.005
    save('nearly.nii', stack[0], nearly)
    nan = stack[2].copy()
    nan[3, 2, 1] = np.nan
    save('nan.nii', nan)
    # Small integers: many relabelings tie exactly, so any rounding
    # difference in the relabeled statistic would change counts.  Voxel 0 is
    # 2.5 in every input (no spread), voxel 1 is 0 everywhere.
    for i in range(8):
        v = rng.integers(-2, 4, size=shape).astype(np.float32)
        v.flat[0] = 2.5
        v.flat[1] = 0.0
        save('int%d.nii' % i, v)
    for i in range(5):
        save('jnt%d.nii' % i, rng.integers(-3, 3, size=shape).astype(np.float32))
    save('brick31.nii', rng.standard_normal(shape + (31,)))
    # A head-like volume for the automatic mask: a bright block inside a
    # dim border, a rim of voxels that are 0 in every input, one NaN.
    ashape = (12, 12, 8)
    for i in range(8):
        v = (0.05 * rng.standard_normal(ashape)).astype(np.float32)
        v[3:9, 3:9, 2:6] = 5.0 + rng.standard_normal((6, 6, 4)) + (0.8 if i % 2 else 0.0)
        v[0, :, :] = 0.0
        if i == 3:
            v[5, 5, 3] = np.nan
        save('head%d.nii' % i, v)
    with open(os.path.join(d, 's0_a.nii'), 'rb') as f:
        raw = f.read()
    with open(os.path.join(d, 'truncated.nii'), 'wb') as f:
        f.write(raw[:len(raw) - 40])
    with open(os.path.join(d, 'garbage.nii'), 'wb') as f:
        f.write(b'not a dataset at all' * 30)
    return 0


def native_copy(template_head, src, out_prefix, nan_voxel=None):
    """Writes the single-brick float volume of src (a NIfTI file) as a native
    header-and-brick dataset on the grid of template_head (a native header
    written by the program), optionally with a NaN at one voxel."""
    text = open(template_head).read()
    blocks = ['type' + b for b in text.split('\ntype')[1:]]
    keep = []
    for b in blocks:
        name = re.search(r'name\s*=\s*(\S+)', b).group(1)
        if name.startswith('BRICK_') or name in ('DATASET_RANK', 'HISTORY_NOTE', 'IDCODE_STRING'):
            continue
        keep.append(b.rstrip('\n'))
    data = np.asarray(nib.load(src).get_fdata(dtype=np.float32), dtype='<f4')
    data = data.reshape(data.shape[:3])
    if nan_voxel is not None:
        data[nan_voxel] = np.nan
    keep.append('type = integer-attribute\nname = DATASET_RANK\ncount = 8\n 3 1 0 0 0 0 0 0')
    keep.append('type = integer-attribute\nname = BRICK_TYPES\ncount = 1\n 3')
    keep.append('type = float-attribute\nname = BRICK_FLOAT_FACS\ncount = 1\n 0')
    keep.append("type = string-attribute\nname = IDCODE_STRING\ncount = 12\n'XYZ_nan_fix~")
    with open(out_prefix + '+orig.HEAD', 'w') as f:
        f.write('\n' + '\n\n'.join(keep) + '\n')
    with open(out_prefix + '+orig.BRIK', 'wb') as f:
        f.write(data.tobytes(order='F'))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == 'make':
        return make(argv[2])
    if len(argv) >= 5 and argv[1] == 'native':
        vox = tuple(int(x) for x in argv[5].split(',')) if len(argv) > 5 else None
        return native_copy(argv[2], argv[3], argv[4], vox)
    p = argparse.ArgumentParser()
    p.add_argument('cmd', choices=['check'])
    p.add_argument('result')
    p.add_argument('--stat', default='paired_ttest')
    p.add_argument('--input', nargs='+', action='append', required=True)
    p.add_argument('--labels', nargs='+')
    p.add_argument('--contrast', nargs=2, action='extend', default=[])
    p.add_argument('--sided', default='2sided')
    p.add_argument('--mode', default='exact')
    p.add_argument('--niter', type=int, default=10000)
    p.add_argument('--seed', type=int, default=1234567)
    p.add_argument('--unpooled', action='store_true')
    p.add_argument('--mask')
    p.add_argument('--mask-from-result', action='store_true')
    p.add_argument('--brickwise', action='store_true')
    args = p.parse_args(argv[1:])
    return check(args)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
