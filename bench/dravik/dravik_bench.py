#!/usr/bin/python3
"""Fixtures and the numpy side of the Dravik benchmark.

make WORKDIR: 20 subjects x 300 time points x 50,000 voxels (50 x 50 x 20),
two groups of 10, as NIfTI files and a data table (table.txt); and for the
temporal nulls 10 subjects x 100 time points x 17,280 voxels (24 x 24 x 30)
(temporal.txt), with a 480-voxel mask of it (mask480.nii) for slow runs.
numpy WORKDIR NT: times numpy loading the 20 subjects with nibabel and
forming the same group ISC maps: the subject x subject correlations per
voxel (standardised series, one batched matrix product per voxel block) and
their group medians, and the leave-one-out correlations (each subject
against the mean of the others, from the total formed once) and their group
medians; prints numpy's and Dravik's times (times.txt), the ratio and the
largest difference of the maps.
"""
import os
import sys
import time

import nibabel as nib
import numpy as np

NS, T, SHAPE = 20, 300, (50, 50, 20)
NS_T, T_T, SHAPE_T = 10, 100, (24, 24, 30)


def write_subjects(rng, table, names, ns, shape, t, groups=None):
    """ns float32 subjects of shape x t, a shared signal plus noise each, as
    the files names % s, and the data table naming them (each subject by
    its file's name, with a Group column when groups gives their groups)."""
    shared = rng.standard_normal(shape + (t,)).astype(np.float32)
    with open(table, "w") as f:
        f.write("Subj Group InputFile\n" if groups else "Subj InputFile\n")
        for s in range(ns):
            d = (0.5 * shared + rng.standard_normal(shape + (t,), dtype=np.float32)).astype(np.float32)
            name = names % s
            nib.save(nib.Nifti1Image(d, np.eye(4)), name)
            label = os.path.basename(name).split(".")[0]
            f.write("%s %s%s\n" % (label, groups[s] + " " if groups else "", name))


def make(work):
    rng = np.random.default_rng(1)
    write_subjects(rng, os.path.join(work, "table.txt"), os.path.join(work, "s%02d.nii"), NS, SHAPE, T,
                   ["A" if s < 10 else "B" for s in range(NS)])
    write_subjects(rng, os.path.join(work, "temporal.txt"), os.path.join(work, "t%02d.nii.gz"), NS_T, SHAPE_T, T_T)
    mask = np.zeros(SHAPE_T, np.uint8)
    mask[:, :, :1] = 1
    mask.reshape(-1)[np.flatnonzero(mask.reshape(-1))[480:]] = 0
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(work, "mask480.nii"))


def blas_in_use():
    """The BLAS and LAPACK libraries this process has loaded (numpy's)."""
    libs = set()
    with open("/proc/self/maps") as f:
        for line in f:
            path = line.split()[-1]
            if "blas" in path.lower() or "lapack" in path.lower():
                libs.add(os.path.realpath(path))
    return sorted(libs)


def load_subjects(work):
    """voxels x subjects x T, voxel order x fastest as Dravik numbers them."""
    V = int(np.prod(SHAPE))
    data = np.empty((V, NS, T), np.float32)
    for s in range(NS):
        a = np.asarray(nib.load(os.path.join(work, "s%02d.nii" % s)).dataobj, np.float32)
        data[:, s, :] = a.reshape(-1, T, order="F")
    return data


def pairwise(data):
    """Group medians of the subject x subject correlations (groups of NS/2)."""
    z = data - data.mean(axis=2, keepdims=True)
    z /= np.sqrt((z * z).sum(axis=2, keepdims=True))
    h = NS // 2
    iu = np.triu_indices(h, 1)
    isc = np.empty((data.shape[0], 2), np.float32)
    for b in range(0, data.shape[0], 2048):
        c = np.matmul(z[b:b + 2048], z[b:b + 2048].transpose(0, 2, 1))
        for g in range(2):
            isc[b:b + 2048, g] = np.median(c[:, g * h:(g + 1) * h, g * h:(g + 1) * h][:, iu[0], iu[1]], axis=1)
    return isc


def leave_one_out(data):
    """Group medians of each subject's correlation with the others' mean."""
    loo = np.empty((data.shape[0], NS), np.float32)
    for g in (slice(0, NS // 2), slice(NS // 2, NS)):
        x = data[:, g]
        others = (x.sum(axis=1, keepdims=True) - x) / (x.shape[1] - 1)
        xc = x - x.mean(axis=2, keepdims=True)
        oc = others - others.mean(axis=2, keepdims=True)
        loo[:, g] = (xc * oc).sum(axis=2) / np.sqrt((xc * xc).sum(axis=2) * (oc * oc).sum(axis=2))
    h = NS // 2
    return np.stack([np.median(loo[:, :h], axis=1), np.median(loo[:, h:], axis=1)], axis=1)


def dravik_isc(path):
    """The two groups' ISC bricks (0 and 2) of a Dravik output, voxels x 2."""
    a = np.asarray(nib.load(path).dataobj, np.float32)
    a = a.reshape(int(np.prod(SHAPE)), -1, order="F")
    return a[:, [0, 2]]


def numpy_corr(work, nt):
    """numpy's time for each case, inputs loaded with nibabel inside the
    timing as Dravik reads them inside its own, beside Dravik's time (from
    times.txt) and the largest difference of the two ISC maps."""
    print("numpy BLAS libraries loaded: %s" % (", ".join(blas_in_use()) or "none found"))
    times = {}
    tfile = os.path.join(work, "times.txt")
    if os.path.exists(tfile):
        with open(tfile) as f:
            for line in f:
                name, n, sec = line.split()
                times[(name, n)] = float(sec)
    t0 = time.time()
    data = load_subjects(work)
    t_load = time.time() - t0
    print("numpy loading %d subjects with nibabel: %.2f s" % (NS, t_load))
    for name, fn in (("pairwise", pairwise), ("loo", leave_one_out)):
        t0 = time.time()
        isc = fn(data)
        t_np = t_load + time.time() - t0
        line = "%-9s %s thread(s): numpy %.2f s (%.2f loading)" % (name, nt, t_np, t_load)
        t_d = times.get((name, nt))
        if t_d is not None:
            line += ", Dravik %.2f s, Dravik %.1fx faster" % (t_d, t_np / t_d)
        out = os.path.join(work, "out_%s_%s.nii" % (name, nt))
        if os.path.exists(out):
            d = dravik_isc(out)
            line += ", max |Dravik - numpy| %.2g" % float(np.nanmax(np.abs(d - isc)))
        print(line)
    if ("perm1000", nt) in times:
        print("perm1000  %s thread(s): Dravik %.2f s (pairwise ISC with 1,000 group permutations)"
              % (nt, times[("perm1000", nt)]))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        numpy_corr(sys.argv[2], sys.argv[3])
