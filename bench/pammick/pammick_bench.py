#!/usr/bin/python3
"""Inputs and the vectorised numpy versions of the benchmark's two tests.

  pammick_bench.py make DIR
  pammick_bench.py onesample RESULT F1 ... F16          -> "seconds note"
  pammick_bench.py twosample RESULT A1 ... -- B1 ...    -> "seconds note"

The numpy versions form the relabeled sums as matrix products (BLAS) in
chunks of relabelings and the t values with array arithmetic, keeping
per-voxel counts and per-relabeling maxima, as Pammick does.  The random
relabelings are Pammick's own (each iteration's 48-bit generator seeded
from the seed and the iteration number, drawn for all iterations at once),
so the p-values can be compared.  Loading the files is timed too.  The
note gives the largest difference of p_unc from Pammick's result.
"""
import sys
import time

import nibabel as nib
import numpy as np

SHAPE = (50, 50, 20)  # 50,000 voxels
CHUNK = 512


def make(d):
    rng = np.random.default_rng(7)
    aff = np.diag([3.0, 3.0, 3.0, 1.0])
    effect = np.zeros(SHAPE, dtype=np.float32)
    effect[10:20, 10:20, 5:10] = 0.8
    for i in range(16):
        v = rng.standard_normal(SHAPE).astype(np.float32) + effect
        nib.save(nib.Nifti1Image(v, aff), '%s/one_%02d.nii' % (d, i))
    for i in range(20):
        nib.save(nib.Nifti1Image(rng.standard_normal(SHAPE).astype(np.float32) + effect, aff), '%s/ga_%02d.nii' % (d, i))
        nib.save(nib.Nifti1Image(rng.standard_normal(SHAPE).astype(np.float32), aff), '%s/gb_%02d.nii' % (d, i))


def load(names):
    return np.stack([np.asarray(nib.load(n).dataobj, dtype=np.float32).reshape(-1, order='F') for n in names])


def tstat1(D, Q, S, n):
    m = S / n
    return m / np.sqrt((Q - S * m) / (n - 1) / n)


def finish(count, maxes, s, K, r):
    maxes = np.sort(maxes)
    p_unc = ((count + r) / (K + r)).astype(np.float32)
    p_fwe = ((K + r - np.searchsorted(maxes, s, side='left')) / (K + r)).astype(np.float32)
    return p_unc, p_fwe


def signflip(X, flips_chunks, K, r):
    n = X.shape[0]
    D = X.astype(np.float64)
    Q = (D * D).sum(0)
    s = np.abs(tstat1(D, Q, D.sum(0), n)).astype(np.float32)
    count = np.zeros(D.shape[1], dtype=np.int64)
    maxes = []
    for F in flips_chunks:
        a = np.abs(tstat1(D, Q, F @ D, n)).astype(np.float32)
        count += (a >= s).sum(0)
        maxes.append(a.max(1))
    return finish(count, np.concatenate(maxes), s, K, r)


def exact_flips(n):
    K = 1 << n
    for k0 in range(0, K, CHUNK):
        k = np.arange(k0, min(K, k0 + CHUNK))
        yield 1.0 - 2.0 * ((k[:, None] >> np.arange(n)[None, :]) & 1)


SEED = 1234567  # Pammick's default seed


def draws(k, m, seed=SEED):
    """The first m erand48 draws of iterations k (an array), one row each."""
    with np.errstate(over='ignore'):
        x = np.uint64(seed) + (k.astype(np.uint64) + np.uint64(1)) * np.uint64(0x9E3779B97F4A7C15)
        x = (x ^ (x >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        x = (x ^ (x >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        x = x ^ (x >> np.uint64(31))
        mask = np.uint64((1 << 48) - 1)
        x &= mask
        out = np.empty((k.size, m))
        for i in range(m):
            x = (x * np.uint64(0x5DEECE66D) + np.uint64(0xB)) & mask
            out[:, i] = x.astype(np.float64) / float(1 << 48)
    return out


def random_flips(n, K):
    for k0 in range(0, K, CHUNK):
        yield np.where(draws(np.arange(k0, min(K, k0 + CHUNK)), n) < 0.5, -1.0, 1.0)


def shuffled_labels(n, na, k):
    """Pammick's partial Fisher-Yates shuffle: group-1 rows of iterations k."""
    u = draws(k, na)
    c = k.size
    perm = np.tile(np.arange(n), (c, 1))
    rows = np.arange(c)
    for i in range(na):
        j = i + (u[:, i] * (n - i)).astype(np.int64)
        a = perm[rows, i].copy()
        perm[rows, i] = perm[rows, j]
        perm[rows, j] = a
    L = np.zeros((c, n))
    L[rows[:, None], perm[:, :na]] = 1.0
    return L


def shuffle(XA, XB, K):
    X = np.concatenate([XA, XB]).astype(np.float64)
    n, na = X.shape[0], XA.shape[0]
    nb = n - na
    X2 = X * X
    T, QT = X.sum(0), X2.sum(0)

    def t2(S1, Q1):
        S2, Q2 = T - S1, QT - Q1
        m1, m2 = S1 / na, S2 / nb
        v = ((Q1 - S1 * m1) + (Q2 - S2 * m2)) / (n - 2)
        return (m1 - m2) / np.sqrt(v * (1.0 / na + 1.0 / nb))

    obs = np.zeros(n)
    obs[:na] = 1
    s = np.abs(t2(obs @ X, obs @ X2)).astype(np.float32)
    count = np.zeros(X.shape[1], dtype=np.int64)
    maxes = []
    for k0 in range(0, K, CHUNK):
        c = min(CHUNK, K - k0)
        L = shuffled_labels(n, na, np.arange(k0, k0 + c))
        a = np.abs(t2(L @ X, L @ X2)).astype(np.float32)
        count += (a >= s).sum(0)
        maxes.append(a.max(1))
    return finish(count, np.concatenate(maxes), s, K, 1)


def compare(result, fam, p_unc):
    r = np.asarray(nib.load(result).dataobj).reshape(-1, np.asarray(nib.load(result).dataobj).shape[-1], order='F')
    got = r[:, 6 * fam + 2]
    return np.abs(got - p_unc).max()


def main(argv):
    if argv[1] == 'make':
        make(argv[2])
        return 0
    t0 = time.perf_counter()
    if argv[1] == 'onesample':
        X = load(argv[3:])
        p_unc, p_fwe = signflip(X, exact_flips(X.shape[0]), 1 << X.shape[0], 0)
        dt = time.perf_counter() - t0
        print('%.3f max|p_unc - Pammick| = %.2g' % (dt, compare(argv[2], 0, p_unc)))
    else:
        k = argv.index('--')
        XA, XB = load(argv[3:k]), load(argv[k + 1:])
        pa, _ = signflip(XA, random_flips(XA.shape[0], 10000), 10000, 1)
        pb, _ = signflip(XB, random_flips(XB.shape[0], 10000), 10000, 1)
        pc, _ = shuffle(XA, XB, 10000)
        dt = time.perf_counter() - t0
        diff = max(compare(argv[2], f, p) for f, p in enumerate((pa, pb, pc)))
        print('%.3f max|p_unc - Pammick| = %.2g over the three tests, drawn alike' % (dt, diff))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
