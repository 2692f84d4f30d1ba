"""Fixtures for the sign-and-sense test of Quorrel: data whose geometry
matches the models, so every model's effect has a known sign.

  make DIR     writes into DIR
    atlas.nii            two ROIs of 12 voxels (1 and 2)
    classic: 8 conditions in two groups (A: 0-3 / 4-7) and a weaker
    second split (B: even / odd pairs), 6 subjects x 3 runs
      rw.txt             run-wise table (crossnobis input)
      cl.txt             data table of the subjects' run-mean betas
      simA.1D simB.1D    similarity models (1 within a group, 0 across)
      distA.1D distB.1D  the same as distances (1 - similarity)
      serC.txt           a model series of condition dissimilarities in the
                         form Oskern -model_series_out independent writes
                         (zero diagonal)
    IS-RSA: 8 subjects in two groups sharing a time course within a group
      is.txt             data table (Subj score score2 group noise InputFile;
                         noise follows no group)
      serI.txt           a model series of subject dissimilarities
  value PREFIX COLUMN [ROI]
               prints the COLUMN value of the ROI row (first data row) of
               PREFIX.rsa.1D
"""
import os
import sys

import nibabel as nib
import numpy as np

SHAPE = (4, 3, 2)
K = 8
GA = np.array([0, 0, 0, 0, 1, 1, 1, 1])
GB = np.array([0, 0, 1, 1, 0, 0, 1, 1])
NS = 6
NRUN = 3
NI = 8
TI = 40
GI = np.array([0, 0, 0, 0, 1, 1, 1, 1])


def save(d, name, data):
    nib.save(nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4)), os.path.join(d, name))


def write_matrix(d, name, m):
    np.savetxt(os.path.join(d, name), m, fmt="%.6f")


def same(g):
    return (g[:, None] == g[None, :]).astype(float)


def fixtures(d):
    rng = np.random.default_rng(41)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:2] = 1
    atlas[2:4] = 2
    save(d, "atlas.nii", atlas)
    nvox = int(np.prod(SHAPE))

    # Classic RSA: per subject a pattern per group of A (strong) and of B
    # (weaker); every run adds its own noise.
    rw = ["Subj Run InputFile"]
    cl = ["Subj InputFile"]
    for s in range(NS):
        ua = rng.standard_normal((2, nvox)) * 1.5
        ub = rng.standard_normal((2, nvox)) * 0.8
        truth = np.array([ua[GA[c]] + ub[GB[c]] + 0.4 * rng.standard_normal(nvox) for c in range(K)])
        runs = []
        for r in range(NRUN):
            beta = truth + 0.6 * rng.standard_normal((K, nvox)) + rng.standard_normal(nvox)
            runs.append(beta)
            save(d, "b_s%d_r%d.nii" % (s, r), beta.T.reshape(SHAPE + (K,)))
            rw.append("sub%d run%d b_s%d_r%d.nii" % (s, r + 1, s, r))
        save(d, "c_s%d.nii" % s, np.mean(runs, axis=0).T.reshape(SHAPE + (K,)))
        cl.append("sub%d c_s%d.nii" % (s, s))
    for name, rows in (("rw.txt", rw), ("cl.txt", cl)):
        with open(os.path.join(d, name), "w") as f:
            f.write("\n".join(rows) + "\n")
    write_matrix(d, "simA.1D", same(GA))
    write_matrix(d, "simB.1D", same(GB))
    write_matrix(d, "distA.1D", 1.0 - same(GA))
    write_matrix(d, "distB.1D", 1.0 - same(GB))
    # Two time points of condition dissimilarities (1 - r, zero diagonal).
    series = [1.0 - same(GA), 0.8 * (1.0 - same(GA)) + 0.2 * (1.0 - same(GB))]
    with open(os.path.join(d, "serC.txt"), "w") as f:
        f.write("Time MatrixFile\n")
        for t, m in enumerate(series):
            np.fill_diagonal(m, 0.0)
            write_matrix(d, "serC_t%d.1D" % t, m)
            f.write("t%d serC_t%d.1D\n" % (t, t))

    # IS-RSA: subjects of one group share a time course; the scores follow
    # the groups, so a rank or value model matches them too.
    course = rng.standard_normal((2, TI))
    score = np.array([1.0, 1.5, 2.0, 2.5, 6.0, 6.5, 7.0, 7.5])
    score2 = np.array([2.0, 1.0, 2.5, 1.5, 7.0, 6.0, 7.5, 6.5])
    noise = np.array([3.0, 8.0, 1.0, 6.0, 2.0, 7.0, 4.0, 5.0])
    rows = ["Subj score score2 group noise InputFile"]
    for s in range(NI):
        data = 0.8 * rng.standard_normal(SHAPE + (TI,)) + course[GI[s]]
        save(d, "i_s%d.nii" % s, data)
        rows.append("sub%d %g %g %s %g i_s%d.nii" % (s, score[s], score2[s], "ab"[GI[s]], noise[s], s))
    with open(os.path.join(d, "is.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(d, "serI.txt"), "w") as f:
        f.write("Time MatrixFile\n")
        for t in range(2):
            m = (1.0 - same(GI)) * (1.0 + 0.1 * t) + 0.05 * np.abs(score[:, None] - score[None, :]) / 7.5
            np.fill_diagonal(m, 0.0)
            write_matrix(d, "serI_t%d.1D" % t, m)
            f.write("t%d serI_t%d.1D\n" % (t, t))


def value(prefix, column, roi=None):
    lines = open(prefix + ".rsa.1D").read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")]
    if not head:
        sys.exit("no #ROI header in %s.rsa.1D" % prefix)
    names = head[0][1:].split()
    if column not in names:
        sys.exit("no column %s in %s.rsa.1D: %s" % (column, prefix, " ".join(names)))
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    for row in rows:
        if roi is None or row[names.index("ROI")] == roi:
            print(row[names.index(column)])
            return
    sys.exit("no row for ROI %s in %s.rsa.1D" % (roi, prefix))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        fixtures(sys.argv[2])
    elif sys.argv[1] == "value":
        value(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    else:
        sys.exit(__doc__)
