#!/usr/bin/python3
"""Planted-effect and null-rate checks of the family-wise inference of the
four analysis programs, with the small synthetic studies they run on.

Usage: effect_fixtures.py PROGRAM planted|null BIN WORKDIR
  PROGRAM   pammick | dravik | quorrel | oskern

planted  one study with a strong effect in some locations (voxels, atlas
         regions or time windows) and pure noise elsewhere: every planted
         location must have a family-wise p below 0.05 and at most one other
         location may.
null     many small studies without any effect, each made and analysed at
         its own fixed seed: the number of studies with any location at
         family-wise p <= a must lie inside the central 99.9% binomial interval
         of the test's exact size at a, for a = 0.05 and a = 0.5 (the second
         level catches a correction that is far too conservative, which the
         few rejections expected at 0.05 cannot show).

Each program's part below writes its inputs, runs it with an argument vector
(never a shell) and returns the family-wise p of every location.
Exit status 0 when every check holds.
"""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np
from scipy.stats import binom

ALPHA = 0.05
NULL_LEVELS = (0.05, 0.5)


def save_nifti(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def run(argv, work):
    r = subprocess.run(argv, cwd=work, capture_output=True, text=True)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL %s exited with status %d" % (os.path.basename(argv[0]), r.returncode))
    return r


def fresh(work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return work


# ------------------------------------------------------------------ Pammick
# One-sample sign-flip test of subject volumes; a location is a voxel.
PAMMICK_SHAPE = (5, 4, 3)
PAMMICK_PLANT = (slice(1, 3), slice(1, 3), slice(0, 2))   # 8 voxels


def pammick_study(work, rng, nsubj, shape, effect):
    names = []
    for s in range(nsubj):
        name = "s%02d.nii" % s
        save_nifti(os.path.join(work, name), rng.standard_normal(shape) + effect)
        names.append(name)
    return names


def pammick_pfwe(bindir, work, names, extra):
    run([os.path.join(bindir, "Pammick"), "-conditions", "1", "-stat", "onesample", "-input"] + names
        + list(extra) + ["-prefix", "res.nii"], work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    return d.reshape(d.shape[:3] + (-1,))[..., 3]


def pammick_planted(bindir, work):
    rng = np.random.default_rng(101)
    effect = np.zeros(PAMMICK_SHAPE)
    effect[PAMMICK_PLANT] = 3.0
    names = pammick_study(work, rng, 10, PAMMICK_SHAPE, effect)
    # exact: all 1024 sign flips of 10 subjects
    return pammick_pfwe(bindir, work, names, ["-mode", "exact"]), effect != 0


# Random mode, 199 flips besides the identity: p = k/200, size floor(200 a)/200.
def pammick_null(bindir, work, run_no):
    rng = np.random.default_rng(1000 + run_no)
    names = pammick_study(work, rng, 10, (2, 2, 2), 0.0)
    return pammick_pfwe(bindir, work, names, ["-mode", "random", "-niter", "199", "-seed", str(7 + run_no)])


# ------------------------------------------------------------------- Dravik
# Group permutation of the ISC difference of two groups; a location is a voxel.
DRAVIK_SHAPE = (4, 3, 2)
DRAVIK_PLANT = (slice(0, 2), slice(0, 2), slice(0, 1))    # 4 voxels


def dravik_study(work, rng, groups, shape, T, synchrony):
    """synchrony[g]: per-voxel amplitude in group g of one series that every
    subject shares (both groups see the same stimulus: with a stimulus of
    each group's own, the two groups' ISCs differ with the two series'
    sample variances, so equal amplitudes make no null)."""
    rows = ["Subj Group InputFile"]
    s = 0
    shared = rng.standard_normal(shape + (T,))
    for g, n in enumerate(groups):
        for _ in range(n):
            d = rng.standard_normal(shape + (T,)) + synchrony[g][..., None] * shared
            name = "s%02d.nii" % s
            save_nifti(os.path.join(work, name), d)
            rows.append("sub%02d g%d %s" % (s, g, name))
            s += 1
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def dravik_pfwe(bindir, work, extra):
    run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "res.nii", "-quiet"]
        + list(extra), work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    return d.reshape(d.shape[:3] + (-1,))[..., 8]


def dravik_planted(bindir, work):
    rng = np.random.default_rng(202)
    sync = np.zeros(DRAVIK_SHAPE)
    sync[DRAVIK_PLANT] = 2.0
    dravik_study(work, rng, (8, 8), DRAVIK_SHAPE, 30, (sync, np.zeros(DRAVIK_SHAPE)))
    # Exact: all 12870 assignments of 8 + 8 subjects.  The Fisher mean, not
    # the median: an assignment with 6 of the 8 synchronous subjects in one
    # group has most of its pairs synchronous, so the median over pairs is
    # nearly as large as the observed one and the test has little power.
    return dravik_pfwe(bindir, work, ["-exact", "-summary", "fisher_mean", "-progress", "off"]), sync != 0


# Both groups equally synchronous (no group difference), 200 sampled
# assignments with the identity among them: size floor(200 a)/200.
def dravik_null(bindir, work, run_no):
    rng = np.random.default_rng(2000 + run_no)
    amp = np.full((2, 2, 1), 0.7)
    dravik_study(work, rng, (5, 5), (2, 2, 1), 16, (amp, amp))
    return dravik_pfwe(bindir, work, ["-nperm", "200", "-seed", str(11 + run_no), "-progress", "off"])


# ------------------------------------------------------------------ Quorrel
# Atlas IS-RSA: Mantel test of the subject RDM of each region against the
# score:absdiff model; a location is an atlas region.
QUORREL_PLANT = (1, 4)


def quorrel_atlas(nreg):
    """Regions 1..nreg, each a 1 x 2 x 2 slab along the first axis."""
    atlas = np.zeros((nreg, 2, 2), np.int16)
    for k in range(nreg):
        atlas[k] = k + 1
    return atlas


def quorrel_study(work, rng, nsubj, nreg, T, planted):
    """In a planted region a subject's series mixes two shared series in the
    proportion of its score, so subjects with near scores are alike there."""
    atlas = quorrel_atlas(nreg)
    save_nifti(os.path.join(work, "atlas.nii"), atlas)
    score = rng.uniform(0, 1, nsubj)
    u, v = rng.standard_normal((2, nreg, T))
    rows = ["Subj score InputFile"]
    for s in range(nsubj):
        d = rng.standard_normal(atlas.shape + (T,))
        for lab in planted:
            sig = 2.0 * (score[s] * u[lab - 1] + (1 - score[s]) * v[lab - 1])
            d[atlas == lab] += sig
        name = "s%02d.nii" % s
        save_nifti(os.path.join(work, name), d)
        rows.append("sub%02d %.6f %s" % (s, score[s], name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return atlas


def quorrel_pfwe(bindir, work, nreg, extra):
    run([os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt",
         "-model", "sc", "score:absdiff", "-prefix", "res.nii", "-quiet"] + list(extra), work)
    with open(os.path.join(work, "res.nii.rsa.1D")) as f:
        rows = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
    labels = [int(r[0]) for r in rows]
    if labels != list(range(1, nreg + 1)):
        raise SystemExit("FAIL report rows are regions %r" % labels)
    return np.array([float(r[6]) for r in rows])


def quorrel_planted(bindir, work):
    rng = np.random.default_rng(303)
    nreg = 6
    quorrel_study(work, rng, 10, nreg, 20, QUORREL_PLANT)
    pf = quorrel_pfwe(bindir, work, nreg, ["-nperm", "999", "-seed", "5"])
    return pf, np.isin(np.arange(1, nreg + 1), QUORREL_PLANT)


# 199 sampled subject orders besides the identity: size at most
# floor(200 a)/200 (the rank statistic ties a little below it).
def quorrel_null(bindir, work, run_no):
    rng = np.random.default_rng(3000 + run_no)
    quorrel_study(work, rng, 8, 3, 12, ())
    return quorrel_pfwe(bindir, work, 3, ["-nperm", "199", "-seed", str(13 + run_no)])


# ------------------------------------------------------------------- Oskern
# Subject sign-flip test of each time window's model fit over the family of
# windows; a location is a window.
OSKERN_CONDS = ["a1", "a2", "a3", "b1", "b2", "b3"]


def oskern_study(work, rng, nsubj, T, F, planted, nobs=2):
    """Conditions a* and b* form two categories; in the planted time points
    each subject's patterns carry a subject-specific category prototype."""
    with open(os.path.join(work, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n")
        for t in range(T):
            f.write("%d %.3f s t%02d\n" % (t, 0.1 * t, t))
    with open(os.path.join(work, "feat.txt"), "w") as f:
        f.write("feature_label x\n")
        for k in range(F):
            f.write("F%d %d\n" % (k, k))
    cat = np.array([c[0] == "b" for c in OSKERN_CONDS])
    with open(os.path.join(work, "mcond.txt"), "w") as f:
        f.write("ConditionIndex Condition\n")
        for i, c in enumerate(OSKERN_CONDS):
            f.write("%d %s\n" % (i, c))
    np.savetxt(os.path.join(work, "model.1D"), (cat[:, None] != cat[None, :]).astype(float), fmt="%g")
    os.makedirs(os.path.join(work, "obs"), exist_ok=True)
    rows = ["Subj Observation Condition InputFile"]
    for s in range(nsubj):
        proto = rng.standard_normal((2, F))
        for ci, c in enumerate(OSKERN_CONDS):
            for o in range(nobs):
                m = rng.standard_normal((T, F))
                m[list(planted)] += 1.5 * proto[int(cat[ci])]
                name = "obs/s%02d_%s_%d.1D" % (s, c, o)
                np.savetxt(os.path.join(work, name), m, fmt="%.6f")
                rows.append("s%02d o%s%d %s %s" % (s, c, o, c, name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def oskern_pfwe(bindir, work, nwin, extra):
    os.makedirs(os.path.join(work, "out"), exist_ok=True)
    run([os.path.join(bindir, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt",
         "-feature_axis", "feat.txt", "-metric", "corr", "-model_mat", "model.1D",
         "-model_conditions", "mcond.txt", "-subject_matrices", "no", "-prefix", "out/r", "-quiet",
         "-overwrite"] + list(extra), work)
    with open(os.path.join(work, "out", "r.trdm.inference.1D")) as f:
        rows = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
    if rows and rows[0][0] == "TimeIndex":
        rows = rows[1:]   # the row of column names
    if len(rows) != nwin:
        raise SystemExit("FAIL %d inference rows for %d windows" % (len(rows), nwin))
    return np.array([float(r[-1]) for r in rows])


OSKERN_PLANT = (3, 4, 5)


def oskern_planted(bindir, work):
    rng = np.random.default_rng(404)
    T = 10
    oskern_study(work, rng, 8, T, 18, OSKERN_PLANT)
    # exact: all 256 sign flips of 8 subjects
    pf = oskern_pfwe(bindir, work, T, [])
    return pf, np.isin(np.arange(T), OSKERN_PLANT)


# 199 sign-flip rows of 10 subjects, the identity among them (Oskern counts
# it in -nperm): p = k/199.
def oskern_null(bindir, work, run_no):
    rng = np.random.default_rng(4000 + run_no)
    oskern_study(work, rng, 10, 4, 18, (), nobs=1)
    return oskern_pfwe(bindir, work, 4, ["-nperm", "199", "-seed", str(17 + run_no)])


# ------------------------------------------------------------------ drivers
PROGRAMS = {
    "pammick": (pammick_planted, pammick_null, 200),
    "dravik": (dravik_planted, dravik_null, 200),
    "quorrel": (quorrel_planted, quorrel_null, 200),
    "oskern": (oskern_planted, oskern_null, 199),
}
NULL_RUNS = 100


def check_planted(name, bindir, work):
    pf, plant = PROGRAMS[name][0](bindir, fresh(work))
    pf, plant = np.ravel(pf), np.ravel(plant)
    fail = 0
    if not np.all(pf[plant] < ALPHA):
        print("FAIL %s: planted locations with family-wise p >= %g: %r" % (name, ALPHA, pf[plant]))
        fail = 1
    outside = int(np.sum(pf[~plant] < ALPHA))
    if outside > 1:
        print("FAIL %s: %d of %d locations without an effect have family-wise p < %g"
              % (name, outside, int((~plant).sum()), ALPHA))
        fail = 1
    if not fail:
        print("ok   %s planted effect: %d of %d planted locations found (largest family-wise p %.4g), "
              "%d false positives among %d others" % (name, int(plant.sum()), int(plant.sum()),
                                                      pf[plant].max(), outside, int((~plant).sum())))
    return fail


def check_null(name, bindir, work):
    _, null_run, R = PROGRAMS[name]
    # Three runs at a time, each in a folder of its own; every run has its
    # own seeds, so the order they finish in does not matter.
    def one(k):
        return np.min(null_run(bindir, fresh(os.path.join(work, "run%03d" % k)), k))

    with ThreadPoolExecutor(max_workers=3) as pool:
        minp = np.array(list(pool.map(one, range(NULL_RUNS))))
    fail = 0
    for a in NULL_LEVELS:
        size = np.floor(a * R + 1e-9) / R
        lo, hi = binom.interval(0.999, NULL_RUNS, size)
        hits = int(np.sum(minp <= a + 1e-9))
        verdict = "ok  " if lo <= hits <= hi else "FAIL"
        print("%s %s null: %d of %d runs with family-wise p <= %g (size %.4g, 99.9%% interval %d..%d)"
              % (verdict, name, hits, NULL_RUNS, a, size, lo, hi))
        if verdict == "FAIL":
            fail = 1
    return fail


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in PROGRAMS or sys.argv[2] not in ("planted", "null"):
        raise SystemExit(__doc__)
    name, kind, bindir, work = sys.argv[1:]
    check = check_planted if kind == "planted" else check_null
    return check(name, bindir, work)


if __name__ == "__main__":
    sys.exit(main())
