#!/usr/bin/python3
"""Planted-effect and null-rate checks of Pammick's contrast designs: the
paired sign-flip test of A-B and the two-sample label-shuffle test of two
independent groups (the one-sample test is checked in effect_fixtures.py,
whose checks these reuse).

Usage: pammick_design_effects.py BIN WORKDIR
"""
import os
import sys

import nibabel as nib
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import effect_fixtures as ef  # noqa: E402

SHAPE = (5, 4, 3)
PLANT = (slice(1, 3), slice(1, 3), slice(0, 2))   # 8 voxels


def volumes(work, rng, tag, n, shape, mean):
    names = []
    for s in range(n):
        name = "%s%02d.nii" % (tag, s)
        ef.save_nifti(os.path.join(work, name), rng.standard_normal(shape) + mean)
        names.append(name)
    return names


def pfwe(bindir, work, a, b, design, brick, extra):
    ef.run([os.path.join(bindir, "Pammick"), "-conditions", "2", "-cond_labels", "A", "B",
            "-input"] + a + ["-input"] + b + design + ["-contrast", "A", "B"] + list(extra)
           + ["-prefix", "res.nii"], work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    return d.reshape(d.shape[:3] + (-1,))[..., brick]


# Paired: each subject's B is its A plus noise; the planted voxels add 3 to
# A.  Brick 3 is the p_fwe of A-B.
PAIRED = (["-stat", "paired_ttest"], 3)


def paired_study(work, rng, n, shape, effect):
    base = [rng.standard_normal(shape) for _ in range(n)]
    a, b = [], []
    for s in range(n):
        for tag, names, add in (("a", a, effect), ("b", b, 0.0)):
            name = "%s%02d.nii" % (tag, s)
            ef.save_nifti(os.path.join(work, name), base[s] + rng.standard_normal(shape) + add)
            names.append(name)
    return a, b


def paired_planted(bindir, work):
    rng = np.random.default_rng(303)
    effect = np.zeros(SHAPE)
    effect[PLANT] = 3.0
    a, b = paired_study(work, rng, 10, SHAPE, effect)
    # exact: all 1024 sign flips of 10 differences
    return pfwe(bindir, work, a, b, *PAIRED, ["-mode", "exact"]), effect != 0


# Random mode, 199 flips besides the identity: p = k/200.
def paired_null(bindir, work, run_no):
    rng = np.random.default_rng(3000 + run_no)
    a, b = paired_study(work, rng, 10, (2, 2, 2), 0.0)
    return pfwe(bindir, work, a, b, *PAIRED, ["-mode", "random", "-niter", "199", "-seed", str(5 + run_no)])


# Two-sample: output order A[6], B[6], A-B[6]; brick 15 is the contrast's
# p_fwe.
TWOSAMPLE = (["-stat", "twosample", "-method", "shuffle"], 15)


def twosample_planted(bindir, work):
    rng = np.random.default_rng(505)
    effect = np.zeros(SHAPE)
    effect[PLANT] = 3.0
    a = volumes(work, rng, "a", 8, SHAPE, effect)
    b = volumes(work, rng, "b", 8, SHAPE, 0.0)
    # exact: all 12870 assignments of 8 + 8 datasets
    return pfwe(bindir, work, a, b, *TWOSAMPLE, ["-mode", "exact"]), effect != 0


# 6 + 6 datasets, 199 shuffles besides the identity (924 exist): p = k/200.
def twosample_null(bindir, work, run_no):
    rng = np.random.default_rng(5000 + run_no)
    a = volumes(work, rng, "a", 6, (2, 2, 2), 0.0)
    b = volumes(work, rng, "b", 6, (2, 2, 2), 0.0)
    return pfwe(bindir, work, a, b, *TWOSAMPLE, ["-mode", "random", "-niter", "199", "-seed", str(9 + run_no)])


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    bindir, work = sys.argv[1:]
    ef.PROGRAMS["pammick paired"] = (paired_planted, paired_null, 200)
    ef.PROGRAMS["pammick twosample"] = (twosample_planted, twosample_null, 200)
    fail = 0
    for name in ("pammick paired", "pammick twosample"):
        fail |= ef.check_planted(name, bindir, os.path.join(work, "planted"))
        fail |= ef.check_null(name, bindir, os.path.join(work, "null"))
    return fail


if __name__ == "__main__":
    sys.exit(main())
