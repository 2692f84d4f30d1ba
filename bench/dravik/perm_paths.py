#!/usr/bin/python3
"""Fixtures and the summary of the Dravik group-relabelling comparison.

make WORKDIR: two designs as float32 NIfTI files with their data tables:
  table20.txt  20 subjects x 300 time points x 50,000 voxels (50 x 50 x 20),
               two groups of 10 (the design of run.sh's perm1000);
  table26.txt  26 subjects x 200 time points x 2,000 voxels (20 x 20 x 5),
               two groups of 13.
same A B: exit 0 when the two outputs hold the same values (NaN equal to
NaN), else the largest difference of each sub-brick that differs.
summary WORKDIR: from times.txt (lines "CASE THREADS SIDE SECONDS", the
sides run in turn), per case and thread count the fastest and the median
wall time of each side and each side's fastest over the first side's.
"""
import os
import statistics
import sys

import nibabel as nib
import numpy as np

from dravik_bench import write_subjects


def make(work):
    write_subjects(np.random.default_rng(1), os.path.join(work, "table20.txt"), os.path.join(work, "a%02d.nii"), 20,
                   (50, 50, 20), 300, ["A" if s < 10 else "B" for s in range(20)])
    write_subjects(np.random.default_rng(2), os.path.join(work, "table26.txt"), os.path.join(work, "b%02d.nii"), 26,
                   (20, 20, 5), 200, ["A" if s < 13 else "B" for s in range(26)])


def same(a, b):
    x = np.asarray(nib.load(a).dataobj, np.float32)
    y = np.asarray(nib.load(b).dataobj, np.float32)
    if x.shape != y.shape:
        print("  shapes differ: %s %s" % (x.shape, y.shape))
        return False
    x = x.reshape(-1, x.shape[-1] if x.ndim > 3 else 1, order="F")
    y = y.reshape(x.shape, order="F")
    ok = True
    for k in range(x.shape[1]):
        u, v = x[:, k], y[:, k]
        if u.tobytes() == v.tobytes():
            continue
        ok = False
        both = np.isfinite(u) & np.isfinite(v)
        print("  sub-brick %d: %d values differ, largest |difference| %.3g, finite in one only %d"
              % (k, int((u != v).sum()), float(np.max(np.abs(u[both] - v[both]), initial=0.0)),
                 int((np.isfinite(u) != np.isfinite(v)).sum())))
    return ok


def summary(work):
    runs = {}
    sides = []
    for line in open(os.path.join(work, "times.txt")):
        case, nt, side, sec = line.split()
        runs.setdefault((case, int(nt)), {}).setdefault(side, []).append(float(sec))
        if side not in sides:
            sides.append(side)
    for (case, nt), by in runs.items():
        first = min(by[sides[0]]) if sides[0] in by else None
        cells = []
        for s in sides:
            if s not in by:
                continue
            t = by[s]
            cell = "%s %.2f s (median %.2f, %d runs)" % (s, min(t), statistics.median(t), len(t))
            if first and s != sides[0]:
                cell += " %.2fx" % (min(t) / first)
            cells.append(cell)
        print("%-14s %d thread(s): %s" % (case, nt, "; ".join(cells)))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "same":
        sys.exit(0 if same(sys.argv[2], sys.argv[3]) else 1)
    else:
        summary(sys.argv[2])
