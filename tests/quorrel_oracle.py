"""Fixtures and an independent numpy/scipy computation for the Quorrel tests.

  make DIR               writes an atlas, subject series and a data table into DIR
  check DIR PREFIX [S]   compares PREFIX.rsa.1D and the result dataset with an
                         exact-relabelling IS-RSA computed here (model
                         score:absdiff, or with S the geometry of atlas ROI S)
  searchlight DIR PREFIX RADIUS  the same for a searchlight run over slmask.nii
  pattern | dset DIR PREFIX      the same with voxel-pattern features, or with
                                 the model rebuilt per ROI from m<k>.nii
  joint | commonality | reliability | zcensor DIR PREFIX
                         joint weights, R2 parts, split-half reliability and
                         censored-frame correlations against numpy
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from oracle_common import bh, pivot_relabelled

NSUBJ = 6
T = 12
SHAPE = (6, 5, 4)


def fixtures(d):
    rng = np.random.default_rng(7)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(d, "atlas.nii"))
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0])
    group = ["a", "b", "a", "b", "b", "a"]
    shared = rng.standard_normal(T)
    rows = ["Subj score group InputFile"]
    for s in range(NSUBJ):
        w = 0.2 * score[s]
        data = rng.standard_normal(SHAPE + (T,)) + w * shared
        nib.save(nib.Nifti1Image(data.astype(np.float32), np.eye(4)), os.path.join(d, "s%d.nii" % s))
        rows.append("sub%d %.4g %s s%d.nii" % (s, score[s], group[s], s))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def read_table(d):
    with open(os.path.join(d, "table.txt")) as f:
        lines = [ln.split() for ln in f if ln.strip()]
    head = lines[0]
    return [dict(zip(head, r)) for r in lines[1:]]


def expected(d, seed=None, model_files=None, pattern=False):
    rows = read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    score = np.array([float(r["score"]) for r in rows])
    n = len(rows)
    iu = np.triu_indices(n, 1)
    model = np.abs(score[:, None] - score[None, :])
    if seed is not None:  # representational connectivity with that atlas ROI
        model = np.corrcoef(np.array([s[atlas == seed].mean(axis=0) for s in series]))
        labels = [lab for lab in labels if lab != seed]
    perms = list(itertools.permutations(range(n)))
    out = {}
    nulls = []
    mseries = None
    if model_files:
        mseries = [np.asarray(nib.load(os.path.join(d, model_files % k)).dataobj, np.float64) for k in range(n)]
    for lab in labels:
        m = atlas == lab
        x = np.array([s[m].mean(axis=0) for s in series])  # n x T ROI means
        if pattern:  # every voxel at every time point, time-major
            x = np.array([s[m].T.reshape(-1) for s in series])
        if mseries is not None:  # the model is rebuilt from the other modality here
            model = np.corrcoef(np.array([s[m].mean(axis=0) for s in mseries]))
        neural = np.corrcoef(x)
        nv = neural[iu]
        r_obs = stats.spearmanr(nv, model[iu])[0]
        rk = np.array([stats.spearmanr(nv, model[np.ix_(p, p)][iu])[0] for p in perms])
        out[lab] = (int(m.sum()), r_obs, rk)
        nulls.append(np.abs(rk))
    maxnull = np.max(np.array(nulls), axis=0)
    return labels, out, maxnull, len(perms)


def check(d, prefix, seed=None, model_files=None, pattern=False):
    labels, out, maxnull, R = expected(d, seed, model_files, pattern)
    fail = compare_report(d, prefix, labels, out, maxnull, R)
    if fail < 0:
        return 1
    # The dataset: first brick r, second Z, third ZFWE, constant over each ROI.
    img = nib.load(os.path.join(d, prefix))
    vol = np.asarray(img.dataobj, np.float64).reshape(SHAPE + (-1,))
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    if vol.shape[-1] != 3:
        print("FAIL dataset has %d sub-bricks, expected 3" % vol.shape[-1])
        return 1
    for lab in labels:
        m = atlas == lab
        r_obs = out[lab][1]
        if np.max(np.abs(vol[m, 0] - r_obs)) > 2e-5:
            print("FAIL dataset r at ROI %d" % lab)
            fail = 1
    if np.any(vol[atlas == 0] != 0):
        print("FAIL dataset has values outside the ROIs")
        fail = 1
    return fail


def make_sl_mask(d):
    """A searchlight mask of 12 voxels inside the fixture grid."""
    mask = np.zeros(SHAPE, np.int16)
    mask[1:4, 1:3, 1:3] = 1
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(d, "slmask.nii"))


def spearman_rows(a, b):
    """Spearman correlation of vector a with every row of b (average ranks)."""
    ra = stats.rankdata(a)
    rb = np.apply_along_axis(stats.rankdata, 1, b)
    ra = ra - ra.mean()
    rb = rb - rb.mean(axis=1, keepdims=True)
    return rb @ ra / np.sqrt((ra @ ra) * np.sum(rb * rb, axis=1))


def expected_searchlight(d, radius):
    """Per mask voxel (label = its index i + nx*(j + ny*k)) the mean series over
    the mask voxels within radius mm (unit voxels), the subject correlation
    RDM, Spearman with score:absdiff under every subject order."""
    rows = read_table(d)
    mask = np.asarray(nib.load(os.path.join(d, "slmask.nii")).dataobj) != 0
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    score = np.array([float(r["score"]) for r in rows])
    n = len(rows)
    iu = np.triu_indices(n, 1)
    model = np.abs(score[:, None] - score[None, :])
    perms = list(itertools.permutations(range(n)))
    pm = np.array([model[np.ix_(p, p)][iu] for p in perms])
    grid = np.indices(SHAPE).reshape(3, -1).T  # F-order index = i + nx*(j + ny*k)
    ijk = np.argwhere(mask)
    centres = sorted(int(c[0] + SHAPE[0] * (c[1] + SHAPE[1] * c[2])) for c in ijk)
    out, nulls = {}, []
    for c in centres:
        ci = np.array([c % SHAPE[0], (c // SHAPE[0]) % SHAPE[1], c // (SHAPE[0] * SHAPE[1])])
        near = np.sum((ijk - ci) ** 2, axis=1) <= radius * radius
        sel = ijk[near]
        x = np.array([s[sel[:, 0], sel[:, 1], sel[:, 2]].mean(axis=0) for s in series])
        nv = np.corrcoef(x)[iu]
        rk = spearman_rows(nv, pm)
        out[c] = (int(near.sum()), rk[0], rk)
        nulls.append(np.abs(rk))
    return centres, out, np.max(np.array(nulls), axis=0), len(perms)


def check_searchlight(d, prefix, radius):
    centres, out, maxnull, R = expected_searchlight(d, radius)
    fail = compare_report(d, prefix, centres, out, maxnull, R)
    if fail < 0:
        return 1
    vol = np.asarray(nib.load(os.path.join(d, prefix)).dataobj, np.float64).reshape(SHAPE + (-1,))
    flat = vol.reshape(-1, vol.shape[-1], order="F")
    want = np.zeros(flat.shape[0])
    for c in centres:
        want[c] = out[c][1]
    if np.max(np.abs(flat[:, 0] - want)) > 2e-5:
        print("FAIL searchlight dataset r differs from the centre values (or is non-zero elsewhere)")
        fail = 1
    return fail


def compare_report(d, prefix, labels, out, maxnull, R):
    """Report rows against the expected r, p, q and pfwe; -1 when the table
    shape is wrong."""
    fail = 0
    with open(os.path.join(d, prefix + ".rsa.1D")) as f:
        text = f.read().splitlines()
    header = [ln for ln in text if ln.startswith("#")]
    data = [ln.split() for ln in text if not ln.startswith("#") and ln.strip()]
    # The header gives the R relabellings the set used (the tests here use
    # the default -nperm 5000, above the R the group holds) and the request.
    if not any(ln.startswith("# nperm    : %d   seed: " % R) and ln.endswith("   requested: 5000 (exact group enumerated)")
               for ln in header):
        print("FAIL report does not state the %d relabellings used of -nperm 5000" % R)
        fail = 1
    if len(data) != len(labels):
        print("FAIL %d rows for %d locations" % (len(data), len(labels)))
        return -1
    tol = 1e-5
    ps = []
    for row, lab in zip(data, labels):
        nvox, r_obs, rk = out[lab]
        ps.append(np.mean(np.abs(rk) >= abs(r_obs) - tol))
    q_lo = bh([np.mean(np.abs(out[l][2]) >= abs(out[l][1]) + tol) for l in labels])
    q_hi = bh(ps)
    for k, (row, lab) in enumerate(zip(data, labels)):
        nvox, r_obs, rk = out[lab]
        got = dict(label=int(row[0]), nvox=int(row[2]), r=float(row[3]), p=float(row[4]), q=float(row[5]),
                   pfwe=float(row[6]))
        p_lo = np.mean(np.abs(rk) >= abs(r_obs) + tol)
        p_hi = ps[k]
        f_lo = np.mean(maxnull >= abs(r_obs) + tol)
        f_hi = np.mean(maxnull >= abs(r_obs) - tol)
        checks = [
            ("label", got["label"] == lab),
            ("nvox", got["nvox"] == nvox),
            ("r", abs(got["r"] - r_obs) < 2e-5),
            ("p", p_lo - 1e-6 <= got["p"] <= p_hi + 1e-6),
            ("q", q_lo[k] - 1e-5 <= got["q"] <= q_hi[k] + 1e-5),
            ("pfwe", f_lo - 1e-6 <= got["pfwe"] <= f_hi + 1e-6),
        ]
        for name, ok in checks:
            if not ok:
                print("FAIL ROI %d %s: got %s; expected r=%.6f p in [%g,%g] q in [%g,%g] pfwe in [%g,%g]"
                      % (lab, name, row, r_obs, p_lo, p_hi, q_lo[k], q_hi[k], f_lo, f_hi))
                fail = 1
    return fail


def regression_fixture(d):
    """Atlas labels, per-ROI standardised neural triangles, score, group and
    the triangle indices of the subject fixture."""
    rows = read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    iu = np.triu_indices(len(rows), 1)
    z = lambda v: (v - v.mean()) / v.std()
    ys = {lab: z(np.corrcoef(np.array([s[atlas == lab].mean(axis=0) for s in series]))[iu]) for lab in labels}
    score = np.array([float(r["score"]) for r in rows])
    grp = np.array([r["group"] for r in rows])
    return labels, ys, score, grp, iu


def check_joint(d, prefix):
    """Standardised joint-regression weights of score:absdiff and group:match."""
    labels, ys, score, grp, iu = regression_fixture(d)
    z = lambda v: (v - v.mean()) / v.std()
    X = np.column_stack([z(np.abs(score[:, None] - score[None, :])[iu]),
                         z((grp[:, None] == grp[None, :]).astype(float)[iu])])
    data = [ln.split() for ln in open(os.path.join(d, prefix + ".rsa.1D")) if not ln.startswith("#")]
    fail = 0
    for row, lab in zip(data, labels):
        b = np.linalg.lstsq(X, ys[lab], rcond=None)[0]
        got = np.array([float(row[3]), float(row[8])])
        if np.max(np.abs(got - b)) > 5e-5:
            print("FAIL joint weights ROI %d: got %s expected %s" % (lab, got, b))
            fail = 1
    return fail


def check_ortvec(d, prefix):
    """-model g group:match -ortvec score -metric pearson: the weight b and
    partial correlation pr of the model beside the score's difference and
    sum, and the Freedman-Lane p over all 720 relabellings, each judged by
    the pivotal statistic (oracle_common.pivot_relabelled; ties either way); the family-wise p is the share
    of relabellings whose largest statistic over the ROIs reaches the ROI's."""
    labels, ys, score, grp, iu = regression_fixture(d)
    n = len(score)
    z = lambda v: (v - v.mean()) / v.std()
    X = np.column_stack([z((grp[:, None] == grp[None, :]).astype(float)[iu]),
                         z(np.abs(score[:, None] - score[None, :])[iu]), z((score[:, None] + score[None, :])[iu])])
    Z = X[:, 1:]
    resid = lambda v: v - Z @ np.linalg.lstsq(Z, v, rcond=None)[0]
    rx = resid(X[:, 0])
    partial = lambda v: np.corrcoef(resid(v), rx)[0, 1]
    perms = [np.array(p) for p in itertools.permutations(range(n))]
    res = {}
    for lab in labels:
        y = ys[lab]
        t0, null = pivot_relabelled(y, X, 0, n, perms)
        res[lab] = (np.linalg.lstsq(X, y, rcond=None)[0][0], partial(y), abs(t0), np.abs(null))
    maxnull = np.max([res[lab][3] for lab in labels], axis=0)
    data = [ln.split() for ln in open(os.path.join(d, prefix + ".rsa.1D")) if not ln.startswith("#")]
    fail = 0
    tol = 1e-5
    for row, lab in zip(data, labels):
        b, pr, t0, null = res[lab]
        got = [float(v) for v in row[3:8]]  # b, pr, p, q, pfwe
        want = dict(p=(np.mean(null >= t0 * (1 + tol)), np.mean(null >= t0 * (1 - tol))),
                    pfwe=(np.mean(maxnull >= t0 * (1 + tol)), np.mean(maxnull >= t0 * (1 - tol))))
        if abs(got[0] - b) > 5e-5 or abs(got[1] - pr) > 5e-5:
            print("FAIL ortvec ROI %d: b, pr = %s, %s; expected %.6f, %.6f" % (lab, row[3], row[4], b, pr))
            fail = 1
        for name, v in (("p", got[2]), ("pfwe", got[4])):
            lo, hi = want[name]
            slack = 1e-6 if name == "p" else 1.5 / len(perms)
            if not lo - slack <= v <= hi + slack:
                print("FAIL ortvec ROI %d %s = %g, expected in [%g, %g]" % (lab, name, v, lo, hi))
                fail = 1
    return fail


def check_reliability(d, prefix):
    """Split-half reliability with the even/odd split, in the column before
    the closing nsubj."""
    rows = read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    iu = np.triu_indices(len(rows), 1)
    data = [ln.split() for ln in open(os.path.join(d, prefix + ".rsa.1D")) if not ln.startswith("#")]
    fail = 0
    for row, lab in zip(data, labels):
        x = np.array([s[atlas == lab].mean(axis=0) for s in series])
        a, b = np.corrcoef(x[:, 0::2])[iu], np.corrcoef(x[:, 1::2])[iu]
        want = stats.spearmanr(a, b)[0]
        if abs(float(row[-2]) - want) > 2e-5:
            print("FAIL reliability ROI %d: got %s expected %.6f" % (lab, row[-2], want))
            fail = 1
    return fail


def check_zcensor(d, prefix):
    """Correlations over the frames every subject keeps (a frame whose ROI
    voxels are all zero is missing; IS-RSA compares the pairs with one
    another, so all of them are formed over one set of frames), then
    Spearman with absdiff."""
    rows = read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    score = np.array([float(r["score"]) for r in rows])
    n = len(rows)
    iu = np.triu_indices(n, 1)
    model = np.abs(score[:, None] - score[None, :])[iu]
    data = [ln.split() for ln in open(os.path.join(d, prefix + ".rsa.1D")) if not ln.startswith("#")]
    fail = 0
    for row, lab in zip(data, labels):
        m = atlas == lab
        x = np.array([s[m].mean(axis=0) for s in series])
        ok = np.array([np.any(s[m] != 0, axis=0) for s in series])
        neural = np.corrcoef(x[:, np.all(ok, axis=0)])
        want = stats.spearmanr(neural[iu], model)[0]
        if abs(float(row[3]) - want) > 2e-5:
            print("FAIL zcensor r ROI %d: got %s expected %.6f" % (lab, row[3], want))
            fail = 1
    return fail


def check_commonality(d, prefix):
    """uniq and common R2 parts of score:absdiff and group:match (Pearson)."""
    rows = read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    score = np.array([float(r["score"]) for r in rows])
    grp = np.array([r["group"] for r in rows])
    iu = np.triu_indices(len(rows), 1)
    z = lambda v: (v - v.mean()) / v.std()
    a = z(np.abs(score[:, None] - score[None, :])[iu])
    b = z((grp[:, None] == grp[None, :]).astype(float)[iu])

    def r2(y, X):
        c = np.linalg.lstsq(X, y, rcond=None)[0]
        return 1 - np.sum((y - X @ c) ** 2) / np.sum(y ** 2)

    data = [ln.split() for ln in open(os.path.join(d, prefix + ".rsa.1D")) if not ln.startswith("#")]
    fail = 0
    for row, lab in zip(data, labels):
        y = z(np.corrcoef(np.array([s[atlas == lab].mean(axis=0) for s in series]))[iu])
        full, ra, rb = r2(y, np.column_stack([a, b])), r2(y, a[:, None]), r2(y, b[:, None])
        want = [full - rb, full - ra, ra + rb - full]
        got = [float(row[11]), float(row[15]), float(row[19])]
        if np.max(np.abs(np.array(got) - want)) > 5e-5:
            print("FAIL commonality ROI %d: got %s expected %s" % (lab, got, want))
            fail = 1
    return fail


if __name__ == "__main__":
    if sys.argv[1] == "pattern":
        sys.exit(check(sys.argv[2], sys.argv[3], None, None, True))
    if sys.argv[1] == "dset":
        sys.exit(check(sys.argv[2], sys.argv[3], None, "m%d.nii"))
    if sys.argv[1] == "commonality":
        sys.exit(check_commonality(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "zcensor":
        sys.exit(check_zcensor(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "reliability":
        sys.exit(check_reliability(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "joint":
        sys.exit(check_joint(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "ortvec":
        sys.exit(check_ortvec(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "searchlight":
        sys.exit(check_searchlight(sys.argv[2], sys.argv[3], float(sys.argv[4])))
    if sys.argv[1] == "make":
        fixtures(sys.argv[2])
        make_sl_mask(sys.argv[2])
        sys.exit(0)
    sys.exit(check(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else None))
