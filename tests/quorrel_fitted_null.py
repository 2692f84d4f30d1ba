#!/usr/bin/python3
"""Null rejection rate of Quorrel's fitted-model contrast (-model_fit F1=A,B
-model_fit F2=C,D -model_contrast F1-F2) on studies of 12 subjects and 30
regions where no model is related to the data (or, with SIGNAL > 0, where
the two fitted models perform equally well).

Usage: quorrel_fitted_null.py check MODE BIN WORKDIR
       quorrel_fitted_null.py MODE HYP BIN WORKDIR RUNS [FIRST]
  MODE  classic (-mode RSA: subjects' patterns of 8 conditions) or isrsa
        (subject time series, subject-indexed models)
  HYP   superiority, alignment or legacy (-contrast_hypothesis)
check   20 null studies: the share of (study, region) tests with p < 0.05 under
        superiority is not above the 99.9% binomial interval of 0.05 (fold
        scores resampled without the fits they share reject four to six
        times as often), and under legacy (the relabelling with a complete
        refit) it lies inside it.
The second form prints the share of tests with p < 0.05 and of studies with
any region at family-wise p < 0.05 (JOBS, NPERM and SIGNAL from the
environment).
"""
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy.stats import binom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from effect_fixtures import run, save_nifti  # noqa: E402

NSUBJ, NCOND, NREG, VOX, T = 12, 8, 30, 10, 20


def random_rdm(rng, n):
    m = rng.uniform(0.2, 2.0, (n, n))
    m = (m + m.T) / 2
    np.fill_diagonal(m, 0.0)
    return m


def mirrored_models(rng, n, group, blend):
    """A follows the group structure (blended with noise), B is noise; C and
    D are A and B with the items of each group swapped in pairs.  The data's
    distribution does not change under that swap (items of a group are
    exchangeable), so F1 = (A, B) and F2 = (C, D) perform equally well."""
    truth = (group[:, None] == group[None, :]).astype(float)
    swap = np.arange(n).reshape(-1, 2)[:, ::-1].ravel()
    assert np.all(group[swap] == group)
    u, v = random_rdm(rng, n), random_rdm(rng, n)
    a = truth + blend * u
    np.fill_diagonal(a, 0.0)
    return {"A": a, "B": v, "C": a[np.ix_(swap, swap)], "D": v[np.ix_(swap, swap)]}


def study(work, rng, mode, nreg, signal):
    """nreg regions of VOX voxels each; noise patterns or series, plus (with
    signal > 0) in every region its own group prototypes of the conditions
    or subjects (two groups), which A and C follow equally well."""
    atlas = np.zeros((nreg, VOX, 1), np.int16)
    for k in range(nreg):
        atlas[k] = k + 1
    save_nifti(os.path.join(work, "atlas.nii"), atlas)
    n = NCOND if mode == "classic" else NSUBJ
    depth = NCOND if mode == "classic" else T
    group = np.repeat([0, 1], n // 2)
    if signal > 0:
        mats = mirrored_models(rng, n, group, 1.0)
    else:
        mats = {name: random_rdm(rng, n) for name in "ABCD"}
    for name in "ABCD":
        np.savetxt(os.path.join(work, name + ".1D"), mats[name], fmt="%.6f")
    # Per region: a voxel prototype per condition group (classic) or a time
    # series per subject group (IS-RSA).
    proto = rng.standard_normal((nreg, 2, VOX) if mode == "classic" else (nreg, 2, depth))
    rows = ["Subj InputFile"]
    for s in range(NSUBJ):
        d = rng.standard_normal(atlas.shape + (depth,))
        if signal > 0:
            for k in range(nreg):
                if mode == "classic":
                    d[k, :, 0, :] += signal * proto[k][group].T
                else:
                    d[k, :, 0, :] += signal * proto[k, group[s]][None, :]
        save_nifti(os.path.join(work, "s%02d.nii" % s), d)
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def one_run(mode, hyp, bindir, work, k, nperm, nreg, signal=0.0):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = np.random.default_rng(7100 + k)
    study(work, rng, mode, nreg, signal)
    argv = [os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-metric", "pearson"]
    if mode == "classic":
        argv += ["-mode", "RSA"]
    for name in "ABCD":
        argv += ["-model_mat", name, name + ".1D"]
    argv += ["-model_fit", "F1=A,B", "-model_fit", "F2=C,D", "-model_contrast", "F1-F2", "-contrast_hypothesis", hyp,
             "-nperm", str(nperm), "-seed", str(31 + k), "-prefix", "res.nii", "-no_dset", "-quiet"]
    run(argv, work)
    lines = open(os.path.join(work, "res.nii.rsa.1D")).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][0][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    p = np.array([float(r[head.index("F1-F2_cvP")]) for r in rows])
    pf = np.array([float(r[head.index("F1-F2_cvPfwe")]) for r in rows])
    shutil.rmtree(work, ignore_errors=True)
    return p, pf


def measure(mode, hyp, bindir, work, runs, first=0, nperm=199, nreg=NREG, jobs=3, signal=0.0):
    def one(k):
        return one_run(mode, hyp, bindir, os.path.join(work, "run%03d" % k), k, nperm, nreg, signal)

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        res = list(pool.map(one, range(first, first + runs)))
    p = np.concatenate([r[0] for r in res])
    fwe = np.array([np.min(r[1]) for r in res])
    return p, fwe


def check(mode, bindir, work):
    fail = 0
    for hyp in ("superiority", "legacy"):
        p, _ = measure(mode, hyp, bindir, os.path.join(work, hyp), 20)
        lo, hi = binom.interval(0.999, p.size, 0.05)
        hits = int(np.sum(p < 0.05))
        ok = hits <= hi and (hyp == "superiority" or hits >= lo)
        print("%s %s %s null: %d of %d tests with p < 0.05 (99.9%% interval of 0.05: %d..%d)"
              % ("ok  " if ok else "FAIL", mode, hyp, hits, p.size, lo, hi))
        fail |= not ok
    return int(fail)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "check" and sys.argv[2] in ("classic", "isrsa"):
        return check(*sys.argv[2:])
    if len(sys.argv) not in (6, 7):
        raise SystemExit(__doc__)
    mode, hyp, bindir, work, runs = sys.argv[1:6]
    first = int(sys.argv[6]) if len(sys.argv) == 7 else 0
    runs = int(runs)
    jobs = int(os.environ.get("JOBS", "3"))
    nperm = int(os.environ.get("NPERM", "199"))
    signal = float(os.environ.get("SIGNAL", "0"))
    p, fwe = measure(mode, hyp, bindir, work, runs, first, nperm, NREG, jobs, signal)
    rate, frate = float(np.mean(p < 0.05)), float(np.mean(fwe < 0.05))
    print("%s %s: %d of %d tests with p < 0.05 (%.1f%%); %d of %d runs with family-wise p < 0.05 (%.1f%%)"
          % (mode, hyp, int(np.sum(p < 0.05)), p.size, 100 * rate, int(np.sum(fwe < 0.05)), runs, 100 * frate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
