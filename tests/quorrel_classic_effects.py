#!/usr/bin/python3
"""Planted-effect and null-rate checks of Quorrel's classic RSA (-mode RSA),
whose family is the atlas regions and whose null flips the signs of the
subjects' model scores.

Usage: quorrel_classic_effects.py planted|null BIN WORKDIR

The studies: each subject has one volume of K condition patterns; in a
planted region the patterns of a condition category share a prototype, so
the subject's condition RDM follows the category model there; elsewhere the
patterns are pure noise.  The correlation neural metric gives a similarity
RDM, so a planted region's score against the category dissimilarity model
is negative; the test is two-sided.  The checks (family-wise p of the planted regions
below 0.05 and at most one false positive; the number of null studies with
any region at family-wise p <= a inside the 99.9% binomial interval of the
test's size) are those of effect_fixtures.py.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import effect_fixtures as ef  # noqa: E402

CATEGORY = np.array([0, 0, 0, 1, 1, 1])  # the six conditions' categories
PLANT = (2, 4)


def study(work, rng, nsubj, nreg, planted, strength):
    """Regions 1..nreg, each a 1 x 5 x 6 slab along the first axis.  Thirty
    voxels a region keep a noise subject's model score close to symmetric
    about 0, which the sign-flip null assumes (with six voxels the skew of
    the score lifts the false-positive rate visibly above its size)."""
    atlas = np.zeros((nreg, 5, 6), np.int16)
    for k in range(nreg):
        atlas[k] = k + 1
    ef.save_nifti(os.path.join(work, "atlas.nii"), atlas)
    model = (CATEGORY[:, None] != CATEGORY[None, :]).astype(float)
    np.savetxt(os.path.join(work, "cat.1D"), model, fmt="%g")
    rows = ["Subj InputFile"]
    K = len(CATEGORY)
    for s in range(nsubj):
        d = rng.standard_normal(atlas.shape + (K,))
        for lab in planted:
            proto = rng.standard_normal((2, int((atlas == lab).sum())))
            for c in range(K):
                d[atlas == lab, c] += strength * proto[CATEGORY[c]]
        name = "s%02d.nii" % s
        ef.save_nifti(os.path.join(work, name), d)
        rows.append("sub%02d %s" % (s, name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def pfwe(bindir, work, nreg, extra):
    ef.run([os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-model_mat", "cat", "cat.1D", "-prefix", "res.nii", "-quiet"] + list(extra), work)
    with open(os.path.join(work, "res.nii.rsa.1D")) as f:
        lines = f.read().splitlines()
    cols = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    if "cat_pfwe" not in cols:
        raise SystemExit("FAIL report has no cat_pfwe column: %r" % cols)
    k = cols.index("cat_pfwe")
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    labels = [int(r[0]) for r in rows]
    if labels != list(range(1, nreg + 1)):
        raise SystemExit("FAIL report rows are regions %r" % labels)
    return np.array([float(r[k]) for r in rows])


def planted(bindir, work):
    rng = np.random.default_rng(404)
    nreg = 6
    study(work, rng, 10, nreg, PLANT, 1.5)
    pf = pfwe(bindir, work, nreg, ["-nperm", "999", "-seed", "7"])
    return pf, np.isin(np.arange(1, nreg + 1), PLANT)


# 199 sampled sign vectors besides the identity: size at most floor(200 a)/200.
def null(bindir, work, run_no):
    rng = np.random.default_rng(5000 + run_no)
    study(work, rng, 8, 3, (), 0.0)
    return pfwe(bindir, work, 3, ["-nperm", "199", "-seed", str(29 + run_no)])


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("planted", "null"):
        raise SystemExit(__doc__)
    kind, bindir, work = sys.argv[1:]
    ef.PROGRAMS["quorrel_classic"] = (planted, null, 200)
    check = ef.check_planted if kind == "planted" else ef.check_null
    return check("quorrel_classic", bindir, work)


if __name__ == "__main__":
    sys.exit(main())
