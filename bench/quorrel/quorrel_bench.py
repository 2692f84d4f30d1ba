#!/usr/bin/python3
"""Inputs and the vectorised numpy versions of the two Quorrel benchmark runs.

  quorrel_bench.py make DIR
  quorrel_bench.py atlas DIR PREFIX NPERM         -> "seconds note"
  quorrel_bench.py searchlight DIR PREFIX NPERM   -> "seconds note"

Both runs are IS-RSA with the default metrics: per location the subjects'
mean series, the subject-by-subject correlation matrix, and Spearman's rho
between its upper triangle and the score:absdiff model under NPERM subject
relabellings (the identity first).  numpy forms the correlations and all
relabelled rank correlations as matrix products (BLAS).  Loading the files
is timed too.  The note compares the observed r with Quorrel's report (the
relabellings are drawn differently, so p is compared only roughly).
"""
import os
import sys
import time

import nibabel as nib
import numpy as np
from scipy import stats

NSUBJ = 30
ATLAS_SHAPE = (20, 20, 25)   # 100 ROIs of 100 voxels
SL_SHAPE = (29, 29, 36)      # mask box of 25 x 25 x 32 = 20,000 voxels
T_ATLAS, T_SL = 100, 60
VOX = 3.0
RADIUS = 6.0                 # mm: offsets within 2 voxels


def make(d):
    rng = np.random.default_rng(11)
    aff = np.diag([VOX, VOX, VOX, 1.0])
    score = rng.uniform(0, 10, NSUBJ)
    atlas = np.zeros(ATLAS_SHAPE, np.int16)
    lab = 1
    for i in range(0, 20, 5):
        for j in range(0, 20, 4):
            for k in range(0, 25, 5):
                atlas[i:i + 5, j:j + 4, k:k + 5] = lab
                lab += 1
    nib.save(nib.Nifti1Image(atlas, aff), os.path.join(d, "atlas.nii"))
    mask = np.zeros(SL_SHAPE, np.int16)
    mask[2:27, 2:27, 2:34] = 1
    nib.save(nib.Nifti1Image(mask, aff), os.path.join(d, "slmask.nii"))
    sa, ss = rng.standard_normal(T_ATLAS), rng.standard_normal(T_SL)
    ta, ts = ["Subj score InputFile"], ["Subj score InputFile"]
    for s in range(NSUBJ):
        w = 0.1 * score[s]
        a = rng.standard_normal(ATLAS_SHAPE + (T_ATLAS,), dtype=np.float32) + np.float32(w) * sa.astype(np.float32)
        nib.save(nib.Nifti1Image(a, aff), os.path.join(d, "a%02d.nii" % s))
        b = rng.standard_normal(SL_SHAPE + (T_SL,), dtype=np.float32) + np.float32(w) * ss.astype(np.float32)
        nib.save(nib.Nifti1Image(b, aff), os.path.join(d, "b%02d.nii" % s))
        ta.append("s%02d %.6f a%02d.nii" % (s, score[s], s))
        ts.append("s%02d %.6f b%02d.nii" % (s, score[s], s))
    open(os.path.join(d, "atlas_table.txt"), "w").write("\n".join(ta) + "\n")
    open(os.path.join(d, "sl_table.txt"), "w").write("\n".join(ts) + "\n")


def table(d, name):
    rows = [ln.split() for ln in open(os.path.join(d, name)) if ln.strip()][1:]
    return np.array([float(r[1]) for r in rows]), [os.path.join(d, r[2]) for r in rows]


def model_ranks(score, nperm, rng):
    """Centred ranks of the absdiff triangle under every relabelling (rows)."""
    n = len(score)
    iu = np.triu_indices(n, 1)
    base = stats.rankdata(np.abs(score[:, None] - score[None, :])[iu])
    pos = np.zeros((n, n), np.int64)
    pos[iu] = np.arange(len(base))
    pos = pos + pos.T
    perms = [np.arange(n)] + [rng.permutation(n) for _ in range(nperm - 1)]
    rows = np.array([base[pos[np.ix_(p, p)][iu]] for p in perms])
    rows -= rows.mean(axis=1, keepdims=True)
    return rows / np.linalg.norm(rows, axis=1, keepdims=True)


def neural_ranks(X):
    """X: locations x subjects x T.  Centred, unit ranks of each location's
    correlation triangle (locations x pairs)."""
    n = X.shape[1]
    iu = np.triu_indices(n, 1)
    Z = X - X.mean(axis=2, keepdims=True)
    Z /= np.linalg.norm(Z, axis=2, keepdims=True)
    C = np.matmul(Z, Z.transpose(0, 2, 1))[:, iu[0], iu[1]]
    R = stats.rankdata(C, axis=1)
    R -= R.mean(axis=1, keepdims=True)
    return R / np.linalg.norm(R, axis=1, keepdims=True)


def infer(R, Pm):
    """Observed r, uncorrected p and max-statistic FWE p per location."""
    null = np.abs(R @ Pm.T)  # locations x relabellings
    r = R @ Pm[0]
    p = (null >= np.abs(r)[:, None] - 1e-6).mean(axis=1)
    mx = np.sort(null.max(axis=0))
    pfwe = 1.0 - np.searchsorted(mx, np.abs(r) - 1e-6) / len(mx)
    return r, p, pfwe


def report(path):
    rows = [ln.split() for ln in open(path) if not ln.startswith("#") and ln.strip()]
    return {int(r[0]): (float(r[3]), float(r[4])) for r in rows}


def note(labels, r, p, prefix):
    got = report(prefix + ".rsa.1D")
    dr = max(abs(got[l][0] - r[i]) for i, l in enumerate(labels))
    dp = max(abs(got[l][1] - p[i]) for i, l in enumerate(labels))
    return "max |r diff| %.2g, max |p diff| %.3f over %d locations" % (dr, dp, len(labels))


def run_atlas(d, prefix, nperm):
    t0 = time.time()
    score, files = table(d, "atlas_table.txt")
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj).reshape(-1, order="F")
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    # ROI means as one sparse-free matrix product: (ROIs x voxels) @ (voxels x T)
    A = np.zeros((len(labels), atlas.size))
    for i, lab in enumerate(labels):
        m = atlas == lab
        A[i, m] = 1.0 / m.sum()
    X = np.empty((len(labels), len(files), T_ATLAS))
    for s, f in enumerate(files):
        v = np.asarray(nib.load(f).dataobj, np.float64).reshape(-1, T_ATLAS, order="F")
        X[:, s, :] = A @ v
    Pm = model_ranks(score, nperm, np.random.default_rng(1))
    r, p, _ = infer(neural_ranks(X), Pm)
    sec = time.time() - t0
    return sec, note(labels, r, p, prefix)


def run_searchlight(d, prefix, nperm):
    t0 = time.time()
    score, files = table(d, "sl_table.txt")
    mask = np.asarray(nib.load(os.path.join(d, "slmask.nii")).dataobj) != 0
    rad = int(RADIUS / VOX)
    offs = [(i, j, k) for i in range(-rad, rad + 1) for j in range(-rad, rad + 1) for k in range(-rad, rad + 1)
            if (i * i + j * j + k * k) * VOX * VOX <= RADIUS * RADIUS]
    pad = np.pad(mask, rad).astype(np.float64)
    nx, ny, nz = mask.shape
    cnt = sum(pad[rad + i:rad + i + nx, rad + j:rad + j + ny, rad + k:rad + k + nz] for i, j, k in offs)
    idx = np.flatnonzero(mask.reshape(-1, order="F"))
    X = np.empty((len(idx), len(files), T_SL), np.float64)
    for s, f in enumerate(files):
        v = np.asarray(nib.load(f).dataobj, np.float64) * mask[..., None]
        vp = np.pad(v, ((rad, rad), (rad, rad), (rad, rad), (0, 0)))
        acc = sum(vp[rad + i:rad + i + nx, rad + j:rad + j + ny, rad + k:rad + k + nz] for i, j, k in offs)
        acc /= np.maximum(cnt, 1)[..., None]
        X[:, s, :] = acc.reshape(-1, T_SL, order="F")[idx]
    Pm = model_ranks(score, nperm, np.random.default_rng(1))
    r, p, _ = infer(neural_ranks(X), Pm)
    sec = time.time() - t0
    return sec, note(list(idx), r, p, prefix)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    fn = run_atlas if sys.argv[1] == "atlas" else run_searchlight
    sec, txt = fn(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    print("%.3f %s" % (sec, txt))
