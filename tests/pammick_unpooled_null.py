#!/usr/bin/python3
"""-unpooled holds its family-wise level where the groups' spreads differ:
over 100 null studies of groups of 6 and 18, and of 5 and 20, whose spreads
are 3 and 1 (the label shuffles of Welch's t it replaced reached a
family-wise p <= 0.05 in most of them), the number of studies with some
voxel at family-wise p <= a lies in the central 99.9% binomial interval of
the test's size, at a = 0.05 and at a = 0.5.

Usage: pammick_unpooled_null.py BINDIR WORKDIR
"""
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np
from scipy.stats import binom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import effect_fixtures as ef  # noqa: E402

SHAPE = (8, 5, 5)
STUDIES = 100
R = 200  # 199 random relabelings and the observed one: p = k/200


def study(bindir, work, k, na, nb):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = np.random.default_rng(7100 + 1000 * na + k)
    for name, n, sd in (("a.nii", na, 3.0), ("b.nii", nb, 1.0)):
        ef.save_nifti(os.path.join(work, name), np.moveaxis(sd * rng.standard_normal((n,) + SHAPE), 0, -1))
    ef.run([os.path.join(bindir, "Pammick"), "-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
            "-stat", "twosample", "-method", "shuffle", "-unpooled", "-contrast", "1", "2", "-mode", "random",
            "-niter", str(R - 1), "-seed", str(31 + k), "-prefix", "res.nii"], work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    return float(d.reshape(-1, d.shape[-1])[:, 15].min())  # the contrast's p_fwe


def main():
    bindir, work = sys.argv[1], sys.argv[2]
    fail = 0
    for na, nb in ((6, 18), (5, 20)):
        with ThreadPoolExecutor(max_workers=3) as pool:
            minp = np.array(list(pool.map(lambda k: study(bindir, os.path.join(work, "s%03d" % k), k, na, nb),
                                          range(STUDIES))))
        for a in (0.05, 0.5):
            size = np.floor(a * R + 1e-9) / R
            lo, hi = binom.interval(0.999, STUDIES, size)
            hits = int(np.sum(minp <= a + 1e-9))
            ok = lo <= hits <= hi
            print("%s -unpooled null, groups of %d and %d with spreads 3 and 1: %d of %d studies with family-wise "
                  "p <= %g (size %.3g, 99.9%% interval %d..%d)"
                  % ("ok  " if ok else "FAIL", na, nb, hits, STUDIES, a, size, lo, hi))
            fail |= not ok
    return int(fail)


if __name__ == "__main__":
    sys.exit(main())
