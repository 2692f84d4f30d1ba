#!/usr/bin/python3
"""Fixtures and the summary of the Dravik store-path comparison.

make WORKDIR: 20 subjects x 300 time points x 51,200 voxels (40 x 40 x 32)
as float32 NIfTI files and a data table (table.txt), a mask of 9,600
voxels (mask9600.nii) and an atlas of 16 labelled slabs (atlas16.nii).
same A B: exit 0 when the two output files hold the same bytes apart from
the run's identity code and dates (IDCODE, IDCODE_DATE, the history stamp).
summary WORKDIR: from times.txt (lines "CASE SIDE SECONDS", the two sides
run in turn), each case's median wall time per side and the median of the
paired ratios today / base.
"""
import os
import re
import statistics
import sys

import nibabel as nib
import numpy as np

from dravik_bench import write_subjects

NS, T, SHAPE = 20, 300, (40, 40, 32)


def make(work):
    write_subjects(np.random.default_rng(7), os.path.join(work, "table.txt"), os.path.join(work, "s%02d.nii"), NS,
                   SHAPE, T)
    # 9,600 voxels: a box of 30 x 20 x 16.
    mask = np.zeros(SHAPE, np.uint8)
    mask[5:35, 10:30, 8:24] = 1
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(work, "mask9600.nii"))
    # 16 labels, slabs of two slices each.
    atlas = np.zeros(SHAPE, np.int16)
    for z in range(SHAPE[2]):
        atlas[:, :, z] = z // 2 + 1
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas16.nii"))


RUN_STAMPS = [
    (re.compile(rb'self_idcode="[^"]*"'), b'self_idcode=""'),
    (re.compile(rb'"[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}"'), b'"DATE"'),
    (re.compile(rb'\[[^\]\n]*: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\]'), b'[STAMP]'),
]


def same(a, b):
    """The bytes of a and b, each with its run stamps blanked."""
    texts = []
    for name in (a, b):
        with open(name, "rb") as f:
            data = f.read()
        for pattern, blank in RUN_STAMPS:
            data = pattern.sub(blank, data)
        texts.append(data)
    return texts[0] == texts[1]


def summary(work):
    runs = {}
    with open(os.path.join(work, "times.txt")) as f:
        for line in f:
            case, side, sec = line.split()
            runs.setdefault(case, {}).setdefault(side, []).append(float(sec))
    print("%-10s %5s %10s %10s %8s" % ("case", "runs", "base (s)", "today (s)", "ratio"))
    for case, sides in runs.items():
        base, today = sides.get("base", []), sides.get("today", [])
        n = min(len(base), len(today))
        if n == 0:
            continue
        ratio = statistics.median(today[k] / base[k] for k in range(n))
        print("%-10s %5d %10.3f %10.3f %8.2f" % (case, n, statistics.median(base), statistics.median(today), ratio))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "same":
        sys.exit(0 if same(sys.argv[2], sys.argv[3]) else 1)
    else:
        summary(sys.argv[2])
