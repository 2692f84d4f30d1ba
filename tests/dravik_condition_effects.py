#!/usr/bin/python3
"""Planted-effect and null-rate checks of Dravik's condition contrast: the
within-subject condition swaps of ISC(C1) - ISC(C2) in one group (the group
permutation is checked in effect_fixtures.py, whose checks these reuse).

Usage: dravik_condition_effects.py BIN WORKDIR
"""
import os
import sys

import nibabel as nib
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import effect_fixtures as ef  # noqa: E402

SHAPE = (4, 3, 2)
PLANT = (slice(0, 2), slice(0, 2), slice(0, 1))    # 4 voxels


def study(work, rng, nsubj, shape, T, synchrony):
    """synchrony[c]: per-voxel amplitude in condition c of one series all
    subjects share in both conditions (the same stimulus in each, so that
    without a difference of amplitude the two conditions of a subject are
    exchangeable, which the swaps assume); a long table of Subj x Condition
    cells."""
    rows = ["Subj Condition InputFile"]
    shared = rng.standard_normal(shape + (T,))
    for c, amp in enumerate(synchrony):
        for s in range(nsubj):
            d = rng.standard_normal(shape + (T,)) + amp[..., None] * shared
            name = "s%02d_c%d.nii" % (s, c + 1)
            ef.save_nifti(os.path.join(work, name), d)
            rows.append("sub%02d C%d %s" % (s, c + 1, name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


# One group, two conditions: ISC and N of C1 and C2 (4), the contrast (1),
# then CP, CZ, CQ, CPFWE, CZFWE, and the contrast's N.
NBRICK, CPFWE = 11, 8


def pfwe(bindir, work, extra):
    ef.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "res.nii", "-quiet",
            "-progress", "off", "-summary", "fisher_mean", "-condition_contrast", "C1", "C2"] + list(extra), work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    d = d.reshape(d.shape[:3] + (-1,))
    if d.shape[3] != NBRICK:
        raise SystemExit("FAIL %d output bricks; expected %d" % (d.shape[3], NBRICK))
    return d[..., CPFWE]


def planted(bindir, work):
    rng = np.random.default_rng(606)
    sync = np.zeros(SHAPE)
    sync[PLANT] = 2.0
    study(work, rng, 10, SHAPE, 30, (sync, np.zeros(SHAPE)))
    # exact: all 1024 swaps of 10 subjects
    return pfwe(bindir, work, ["-condition_exact"]), sync != 0


# Both conditions equally synchronous; 200 sampled swaps of 10 subjects
# with the identity among them: size floor(200 a)/200.
def null(bindir, work, run_no):
    rng = np.random.default_rng(6000 + run_no)
    amp = np.full((2, 2, 1), 0.7)
    study(work, rng, 10, (2, 2, 1), 16, (amp, amp))
    return pfwe(bindir, work, ["-ncondperm", "200", "-seed", str(21 + run_no)])


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    bindir, work = sys.argv[1:]
    ef.PROGRAMS["dravik condition swaps"] = (planted, null, 200)
    fail = ef.check_planted("dravik condition swaps", bindir, os.path.join(work, "planted"))
    fail |= ef.check_null("dravik condition swaps", bindir, os.path.join(work, "null"))
    return fail


if __name__ == "__main__":
    sys.exit(main())
