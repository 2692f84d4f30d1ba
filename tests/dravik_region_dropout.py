#!/usr/bin/python3
"""Dravik's region series where a dropout covers part of a region: a
region's mean is formed at each time point over the voxels with data
there, each voxel less its own mean over its points with data (the mean of
all voxels, zeros included, made a step that no rule saw).  A time point
where no voxel of a region holds data is a point without data of that
region's series, judged as a voxel's (its points leave every series there,
or the subject leaves the region where that keeps more values).  The same
under -roi_only (the means formed while the datasets stream) and in the
region table beside a voxelwise run; -save_matrix writes NaN for a pair of
a subject without data in a region.

12 subjects (7 in group A, 5 in B), 60 frames at a baseline of 100, three
regions of 5, 5 and 2 voxels:
  region 1  subjects 0, 1, 7 and 8: 20 frames zero at 2 of its 5 voxels;
  region 2  subject 2: frames 10-15 zero at every voxel (no voxel with data:
            the subject leaves the region, which keeps more values);
  region 3  subject 9 zero throughout (no data there);
  subject 6 holds an all-zero volume at frame 40 (no data at every voxel:
  frame 40 leaves every series of every region).
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np

from dravik_data_subjects import GROUPS, MEMBERS, N, data_draws
from dravik_oracle import boot_limits, group_isc, region_mean, run, write_inputs
from oracle_common import boot_table

SHAPE, T = (4, 3, 1), 60
ATLAS = np.zeros(SHAPE, np.int16)
ATLAS[0, :, 0], ATLAS[1, 0:2, 0] = 1, 1
ATLAS[2, :, 0], ATLAS[3, 0:2, 0] = 2, 2
ATLAS[1, 2, 0], ATLAS[3, 2, 0] = 3, 3
REG1 = [idx for idx in np.ndindex(SHAPE) if ATLAS[idx] == 1]


def make_data(rng):
    shared = rng.standard_normal(SHAPE + (T,))
    data = [(100 + 3 * (0.8 * shared + rng.standard_normal(SHAPE + (T,)))).astype(np.float32) for _ in range(N)]
    none = [np.zeros(SHAPE + (T,), bool) for _ in range(N)]
    for k, s in enumerate((0, 1, 7, 8)):
        a = 5 + 8 * k
        for idx in REG1[:2]:
            data[s][idx + (slice(a, a + 20),)] = 0
            none[s][idx + (slice(a, a + 20),)] = True
    data[2][ATLAS == 2, 10:16] = 0
    none[2][ATLAS == 2, 10:16] = True
    data[9][ATLAS == 3] = 0
    none[9][ATLAS == 3] = True
    data[6][..., 40] = 0
    none[6][..., 40] = True
    return data, none


def region_series(data, none, lab):
    """Each subject's mean over the voxels with data; the subjects without
    data there and the frames the region keeps (a subject leaves where that
    keeps more values than its points leaving every series)."""
    sel = ATLAS == lab
    ser, miss = [], []
    for d, nd in zip(data, none):
        m = region_mean(d[sel], nd[sel])
        ser.append(m)
        miss.append(set(np.flatnonzero(~np.isfinite(m))) if np.isfinite(m).any() else None)
    ser = np.nan_to_num(np.array(ser)).astype(np.float32)
    out = [s for s in range(N) if miss[s] is None]
    cand = sorted((s for s in range(N) if miss[s]), key=lambda s: (-len(miss[s]), s))
    best, best_j = -1, 0
    for j in range(len(cand) + 1):
        gone = set().union(*(miss[s] for s in cand[j:]))
        cells = (N - len(out) - j) * (T - len(gone))
        if cells > best:
            best, best_j = cells, j
    out += cand[:best_j]
    gone = set().union(*(miss[s] for s in cand[best_j:]))
    return ser, sorted(out), [t for t in range(T) if t not in gone]


def check(bin_dir, work):
    data, none = make_data(np.random.default_rng(1652))
    tab = write_inputs(work, data, GROUPS)
    atlas = os.path.join(work, "atlas.nii")
    nib.save(nib.Nifti1Image(ATLAS, np.eye(4)), atlas)
    bad = 0
    seed, B = 23, 200
    draws = boot_table(N, B, seed, [0 if g == "A" else 1 for g in GROUPS])
    # -roi_only: the whole analysis on the region series, -nboot limits of the pairwise median.
    prefix = os.path.join(work, "ro")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-overwrite", "-roi_only", "-atlas", atlas,
                      "-nboot", str(B), "-seed", str(seed)])
    said = " ".join(r.stderr.split())
    for want in ("1 volume of 1 dataset was zero throughout the mask", "at every region",
                 "At 3 of 3 regions, 4 subject series held 9 values without data",
                 "1 such series took no part there, as a subject without data",
                 "at 3 regions their 1 time points left every series there instead",
                 "At 2 of 3 regions, 1 subject of a condition had no data",
                 "In the region means, 15 voxel series held 310 values without data",
                 "each region's mean at a time point was formed over its voxels with data there"):
        if want not in said:
            print("-roi_only: the warning should say '%s':" % want, said[-1500:])
            bad += 1
    head, *rows = [ln.split() for ln in open(prefix + ".roi.1D").read().splitlines()]
    col = {name: k for k, name in enumerate(head)}
    for row in rows:
        lab = int(row[0])
        ser, out, frames = region_series(data, none, lab)
        for g, name in enumerate("AB"):
            mem = [s for s in MEMBERS[g] if s not in out]
            v, n_pairs = group_isc(ser[:, frames], mem, "pairwise", "pearson", "median")
            if len(mem) < len(MEMBERS[g]):
                lo, hi = boot_limits(ser[:, frames], mem, None, "pairwise", "pearson", "median", 0.05,
                                     lists=data_draws(seed, g, mem, B))
            else:
                lo, hi = boot_limits(ser[:, frames], mem, draws, "pairwise", "pearson", "median", 0.05)
            got = [float(row[col[k + "_" + name]]) for k in ("ISC", "N", "BootLo", "BootHi")]
            if abs(got[0] - v) > 3e-5 or got[1] != n_pairs or abs(got[2] - lo) > 5e-5 or abs(got[3] - hi) > 5e-5:
                print("-roi_only region", lab, name, "ISC, N, limits", got, "want", (v, n_pairs, lo, hi))
                bad += 1
        got = float(row[col["ValidTR"]]) if "ValidTR" in col else None
        if got != len(frames):
            print("-roi_only region", lab, "ValidTR", got, "want", len(frames))
            bad += 1
    # The region table beside a voxelwise run, loo and pairwise, and the matrix of -save_matrix.
    for method in ("pairwise", "loo"):
        prefix = os.path.join(work, "vox_" + method)
        mat = os.path.join(work, "mat_%s.txt" % method)
        r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-overwrite", "-atlas", atlas,
                          "-isc_method", method, "-save_matrix", mat])
        said = " ".join(r.stderr.split())
        if "In the region means of the region table, 15 voxel series held 310 values without data" not in said:
            print(method, "the region table's warning:", said[-1500:])
            bad += 1
        for f in [ln.split() for ln in open(prefix + ".roi.1D").read().splitlines()[1:]]:
            lab, g = int(f[1]), "AB".index(f[3])
            ser, out, frames = region_series(data, none, lab)
            mem = [s for s in MEMBERS[g] if s not in out]
            v, n = group_isc(ser[:, frames], mem, method, "pearson", "median")
            if abs(float(f[4]) - v) > 3e-5 or int(f[5]) != n or int(f[6]) != len(frames):
                print(method, "region table row", f[:7], "want", v, n, len(frames))
                bad += 1
        if method != "pairwise":
            continue
        for f in [ln.split() for ln in open(mat).read().splitlines()[1:]]:
            lab, s1, s2 = int(f[1]), int(f[3][3:]), int(f[4][3:])
            ser, out, frames = region_series(data, none, lab)
            want = np.nan if s1 in out or s2 in out else \
                np.corrcoef(ser[s1, frames].astype(np.float64), ser[s2, frames])[0, 1]
            got = float(f[7])
            if not ((np.isnan(want) and np.isnan(got)) or abs(got - want) <= 3e-5):
                print("matrix row", f, "want", want)
                bad += 1
    return bad


def main():
    bin_dir, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    if check(bin_dir, work):
        raise SystemExit("FAIL region series over the voxels with data")


if __name__ == "__main__":
    main()
