"""Classic RSA on subjects whose fits tie: a fixture and an exact check.

  make DIR             an atlas of two ROIs, twelve subjects with six
                       conditions each, and a category model; the subjects
                       share a few condition geometries and their mirror
                       images, so their Spearman fits take a few values and
                       their negatives, and many of the 4,096 sign flips
                       reach the observed t exactly
  check DIR REPORT     p and pFWE of every ROI in REPORT against the whole
                       flip group enumerated in double precision, ties
                       included
"""
import itertools
import math
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

NSUBJ = 12
K = 6
SHAPE = (4, 4, 2)


def atlas():
    a = np.zeros(SHAPE, np.int16)
    a[0:2, :, :] = 1
    a[2:4, :, :] = 2
    return a


def model():
    cat = np.array([0, 0, 0, 1, 1, 1])
    return (cat[:, None] != cat[None, :]).astype(float)


def geometries(rng):
    """Three condition correlation matrices G and their mirror images: the
    mirror's dissimilarities (1 - G) are in exactly the reverse order, so a
    Spearman fit to the two-valued model is negated bit for bit."""
    cat = np.array([0, 0, 0, 1, 1, 1])
    within = (cat[:, None] == cat[None, :]).astype(float)
    out = {}
    for k, bias in enumerate((0.8, 0.0, 0.4)):
        while True:
            m = rng.uniform(-1, 1, (K, K)) + bias * within
            m = np.triu(m, 1)
            m = m + m.T
            gaps = np.diff(np.sort(m[np.triu_indices(K, 1)]))
            if gaps.min() > 0.02:
                break
        ga = np.eye(K) + 0.1 * m
        gb = 0.7 * np.eye(K) + 0.3 - 0.1 * m
        np.fill_diagonal(gb, 1.0)
        assert np.linalg.eigvalsh(ga).min() > 0.05 and np.linalg.eigvalsh(gb).min() > 0.05
        out["A%d" % k], out["B%d" % k] = ga, gb
    return out


# The geometry of each subject in each ROI: flipping a geometry and its
# mirror together gives the observed t back, and the float sums of these
# orders drop some of those ties.
ASSIGN = {1: "A1 B0 A1 A0 B0 B2 A2 B2 B2 B2 B0 A1".split(),
          2: "B1 B0 B2 A0 B2 B1 B0 A2 A1 B2 B2 B0".split()}


def make(d):
    rng = np.random.default_rng(5)
    at = atlas()
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(d, "atlas.nii"))
    np.savetxt(os.path.join(d, "cat.1D"), model(), fmt="%g")
    geo = geometries(rng)
    vols = [np.zeros(SHAPE + (K,), np.float32) for _ in range(NSUBJ)]
    for lab, names in ASSIGN.items():
        nv = int((at == lab).sum())
        for s, name in enumerate(names):
            # rows with zero mean, orthonormal and random: X X^T = G exactly
            q, _ = np.linalg.qr(np.column_stack([np.ones(nv), rng.standard_normal((nv, K))]))
            x = np.linalg.cholesky(geo[name]) @ q[:, 1:].T
            vols[s][at == lab, :] = x.T.astype(np.float32)
    rows = ["Subj InputFile"]
    for s in range(NSUBJ):
        nib.save(nib.Nifti1Image(vols[s], np.eye(4)), os.path.join(d, "s%d.nii" % s))
        rows.append("sub%d s%d.nii" % (s, s))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def fisher_z(r):
    return -4.0 if r < -0.999329 else (4.0 if r > 0.999329 else math.atanh(r))


def tstat(v):
    sd = v.std(ddof=1)
    if sd <= 0:
        return math.copysign(1e30, v.mean()) if v.mean() != 0 else 0.0
    return v.mean() / (sd / math.sqrt(len(v)))


def check(d, report):
    at = atlas()
    iu = np.triu_indices(K, 1)
    mt = model()[iu]
    vols = [np.asarray(nib.load(os.path.join(d, "s%d.nii" % s)).dataobj, np.float64) for s in range(NSUBJ)]
    flips = np.array(list(itertools.product([1, -1], repeat=NSUBJ)), float)
    want = {}
    for lab in (1, 2):
        z = np.array([fisher_z(stats.spearmanr(np.corrcoef(v[at == lab].T)[iu] * -1 + 1, mt)[0]) for v in vols])
        t = tstat(z)
        nulls = np.abs(np.array([tstat(f * z) for f in flips]))
        want[lab] = (abs(t), nulls)
    maxnull = np.maximum(want[1][1], want[2][1])
    fail = 0
    lines = [ln.split() for ln in open(report) if ln.strip() and not ln.startswith("#")]
    header = [ln for ln in open(report) if ln.startswith("#")][-1][1:].split()
    for w in lines:
        row = dict(zip(header, w))
        lab = int(row["ROI"])
        at_, nulls = want[lab]
        reach = int(np.sum(nulls >= at_ * (1 - 1e-9)))
        near = int(np.sum(nulls >= at_ * (1 - 1e-4))) - reach  # distinct values this close would blur the check
        p, pf = reach / len(flips), np.mean(maxnull >= at_ * (1 - 1e-9))
        if near:
            print("FAIL fixture: ROI %d has %d null values within 1e-4 of the observed |t|" % (lab, near))
            fail = 1
        if reach - np.sum(nulls >= at_ * (1 + 1e-9)) < 4:
            print("FAIL fixture: ROI %d has fewer than 4 flips tied with the observed |t|" % lab)
            fail = 1
        if abs(float(row["cat_p"]) - p) > 1e-5 or abs(float(row["cat_pfwe"]) - pf) > 1e-5:
            print("FAIL ROI %d p %s pfwe %s, expected %.9g (%d of %d flips reach) and %.9g" %
                  (lab, row["cat_p"], row["cat_pfwe"], p, reach, len(flips), pf))
            fail = 1
    if len(lines) != 2:
        print("FAIL report has %d rows" % len(lines))
        fail = 1
    return fail


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    sys.exit(check(sys.argv[2], sys.argv[3]))
