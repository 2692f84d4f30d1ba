#!/usr/bin/python3
"""Inputs and the vectorised numpy versions of the benchmark's two tests.

  pammick_bench.py make DIR
  pammick_bench.py onesample RESULT F1 ... F16          -> "seconds note"
  pammick_bench.py twosample RESULT A1 ... -- B1 ...    -> "seconds note"

The numpy versions form the relabeled sums as matrix products (BLAS) in
chunks of relabelings and the t values with array arithmetic, keeping
per-voxel counts and per-relabeling maxima, as Pammick does.  Loading the
files is timed too.  The note compares the p-values with Pammick's result.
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


def random_flips(n, K, rng):
    for k0 in range(0, K, CHUNK):
        yield np.where(rng.random((min(CHUNK, K - k0), n)) < 0.5, -1.0, 1.0)


def shuffle(XA, XB, K, rng):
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
        L = (np.argsort(rng.random((c, n)), axis=1) < na).astype(np.float64)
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
        rng = np.random.default_rng(1234567)
        signflip(XA, random_flips(XA.shape[0], 10000, rng), 10000, 1)
        signflip(XB, random_flips(XB.shape[0], 10000, rng), 10000, 1)
        shuffle(XA, XB, 10000, rng)
        dt = time.perf_counter() - t0
        print('%.3f different random relabelings; p-values not compared' % dt)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
