"""Inputs of a whole-brain IS-RSA searchlight for Quorrel's memory estimate.

make DIR N T: N subjects of T time points on a 3 mm grid of 61 x 73 x 61
voxels (the MNI box), a brain-shaped mask (an ellipsoid of about 60,000
voxels), each subject's series zero outside the mask and written as
.nii.gz (values on a grid of 1/8, so that the files stay small on disk;
in memory each is the whole grid in single precision).  The seed is fixed.
"""
import os
import sys

import nibabel as nib
import numpy as np


def make(d, n, T, seed=11):
    rng = np.random.default_rng(seed)
    shape = (61, 73, 61)
    aff = np.diag([-3.0, 3.0, 3.0, 1.0])
    aff[:3, 3] = [90, -126, -72]
    i, j, k = np.indices(shape, dtype=np.float64)
    c = [(s - 1) / 2.0 for s in shape]
    # semi-axes (voxels) of an ellipsoid of about 60,000 voxels
    r = np.array([23.0, 28.5, 22.0])
    inside = ((i - c[0]) / r[0]) ** 2 + ((j - c[1]) / r[1]) ** 2 + ((k - c[2]) / r[2]) ** 2 <= 1.0
    mask = inside.astype(np.int16)
    nib.save(nib.Nifti1Image(mask, aff), os.path.join(d, "mask.nii.gz"))
    nv = int(inside.sum())
    score = rng.uniform(0, 10, n)
    common = rng.standard_normal(T)
    rows = ["Subj score InputFile"]
    for s in range(n):
        x = np.zeros(shape + (T,), np.float32)
        v = rng.standard_normal((nv, T)) + 0.05 * score[s] * common
        x[inside] = (np.round(v * 8.0) / 8.0).astype(np.float32)
        name = "s%02d.nii.gz" % s
        img = nib.Nifti1Image(x, aff)
        nib.save(img, os.path.join(d, name))
        rows.append("sub%02d %.4f %s" % (s, score[s], name))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    print("mask voxels %d, grid %s, %d subjects x %d time points, seed %d" % (nv, "x".join(map(str, shape)), n, T, seed))


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] != "make":
        sys.exit("usage: memory_peak.py make DIR N T")
    make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
