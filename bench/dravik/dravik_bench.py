#!/usr/bin/python3
"""Fixtures and the numpy side of the Dravik benchmark.

make WORKDIR: 20 subjects x 300 time points x 50,000 voxels (50 x 50 x 20),
two groups of 10, as NIfTI files and a data table (table.txt); and for the
temporal nulls 10 subjects x 100 time points x 17,280 voxels (24 x 24 x 30)
(temporal.txt), with a 480-voxel mask of it (mask480.nii) for slow runs.
numpy WORKDIR: times numpy forming the same subject x subject correlations
per voxel (standardised series, one batched matrix product per voxel block)
and the leave-one-out correlations (each subject against the mean of the
others, from the total formed once).
"""
import os
import sys
import time

import nibabel as nib
import numpy as np

NS, T, SHAPE = 20, 300, (50, 50, 20)
NS_T, T_T, SHAPE_T = 10, 100, (24, 24, 30)


def make(work):
    rng = np.random.default_rng(1)
    shared = rng.standard_normal(SHAPE + (T,)).astype(np.float32)
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("Subj Group InputFile\n")
        for s in range(NS):
            d = (0.5 * shared + rng.standard_normal(SHAPE + (T,), dtype=np.float32)).astype(np.float32)
            name = os.path.join(work, "s%02d.nii" % s)
            nib.save(nib.Nifti1Image(d, np.eye(4)), name)
            f.write("s%02d %s %s\n" % (s, "A" if s < 10 else "B", name))
    shared = rng.standard_normal(SHAPE_T + (T_T,)).astype(np.float32)
    with open(os.path.join(work, "temporal.txt"), "w") as f:
        f.write("Subj InputFile\n")
        for s in range(NS_T):
            d = (0.5 * shared + rng.standard_normal(SHAPE_T + (T_T,), dtype=np.float32)).astype(np.float32)
            name = os.path.join(work, "t%02d.nii.gz" % s)
            nib.save(nib.Nifti1Image(d, np.eye(4)), name)
            f.write("t%02d %s\n" % (s, name))
    mask = np.zeros(SHAPE_T, np.uint8)
    mask[:, :, :1] = 1
    mask.reshape(-1)[np.flatnonzero(mask.reshape(-1))[480:]] = 0
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(work, "mask480.nii"))


def numpy_corr(work):
    data = np.stack([np.asarray(nib.load(os.path.join(work, "s%02d.nii" % s)).dataobj, np.float32).reshape(-1, T)
                     for s in range(NS)], axis=1)  # voxels x subjects x T
    t0 = time.time()
    z = data - data.mean(axis=2, keepdims=True)
    z /= np.sqrt((z * z).sum(axis=2, keepdims=True))
    out = np.empty((data.shape[0], NS, NS), np.float32)
    for b in range(0, data.shape[0], 2048):
        out[b:b + 2048] = np.matmul(z[b:b + 2048], z[b:b + 2048].transpose(0, 2, 1))
    print("numpy pairwise correlations: %.2f s for %d voxels" % (time.time() - t0, data.shape[0]))
    t0 = time.time()
    loo = np.empty((data.shape[0], NS), np.float32)
    for g in (slice(0, NS // 2), slice(NS // 2, NS)):
        x = data[:, g]
        others = (x.sum(axis=1, keepdims=True) - x) / (x.shape[1] - 1)
        xc = x - x.mean(axis=2, keepdims=True)
        oc = others - others.mean(axis=2, keepdims=True)
        loo[:, g] = (xc * oc).sum(axis=2) / np.sqrt((xc * xc).sum(axis=2) * (oc * oc).sum(axis=2))
    print("numpy leave-one-out correlations: %.2f s for %d voxels" % (time.time() - t0, data.shape[0]))


if __name__ == "__main__":
    {"make": make, "numpy": numpy_corr}[sys.argv[1]](sys.argv[2])
