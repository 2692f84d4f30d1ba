#!/usr/bin/python3
"""Null rejection rates of Quorrel's contrast of two fitted models
(-model_fit F1=A,B -model_fit F2=C,D -model_contrast F1-F2, -metric pearson)
under -contrast_hypothesis superiority (both models fitted again on every
draw of subjects) and legacy (relabellings with the whole nested fit done
again), run through the real program.

  fitted_null.py cell BIN WORK SEED STUDIES MODE HYP DESIGN FOLDS [NSUBJ NCOND REGIONS NPERM]
    MODE    classic (-mode RSA: each subject's patterns of NCOND conditions)
            or isrsa (each subject's series, subject-indexed models)
    HYP     superiority or legacy
    DESIGN  none: four random model matrices and data of pure noise (no
            model relates to the data);
            equal: the data hold two groups of items (conditions in
            classic RSA, subjects in IS-RSA), each region its own group
            prototypes; A follows the groups (blended with noise), B is
            noise, C and D are A and B with the items of each group
            swapped in pairs, so F1 and F2 fit the data equally well; the
            subjects' noise levels are log-normal (sd 0.5 on the log scale);
            equal_even: the same with every subject's noise level 1
    FOLDS   - (leave one subject out) or a number K of condition folds
            (-fit_condfold, classic RSA: conditions dealt to K folds in
            turn)
  -> one line: the share of tests (each region of each study) with p < 0.05
     and p <= 0.01, and the share of studies whose smallest family-wise p
     is below 0.05.  The standard errors are taken over the studies (the
     regions of a study share its models, so they are not independent
     tests).

Every study draws new models, noise and subjects (the numpy generator of
SEED); Quorrel's own -seed of study s is SEED * 1000 + s.  Defaults: 12
subjects, 8 conditions, 30 regions of 10 voxels, series of 20 points in
IS-RSA, -nperm 199.
"""
import os
import shutil
import subprocess
import sys

import nibabel as nib
import numpy as np

VOX, T = 10, 20


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def random_rdm(rng, n):
    m = rng.uniform(0.2, 2.0, (n, n))
    m = (m + m.T) / 2
    np.fill_diagonal(m, 0.0)
    return m


def models(rng, n, design):
    if design not in ("none", "equal", "equal_even"):
        raise SystemExit("unknown design " + design)
    if design == "none":
        return {name: random_rdm(rng, n) for name in "ABCD"}
    group = np.repeat([0, 1], n // 2)
    truth = (group[:, None] == group[None, :]).astype(float)
    swap = np.arange(n).reshape(-1, 2)[:, ::-1].ravel()
    assert np.all(group[swap] == group)
    a = truth + random_rdm(rng, n)
    np.fill_diagonal(a, 0.0)
    b = random_rdm(rng, n)
    return {"A": a, "B": b, "C": a[np.ix_(swap, swap)], "D": b[np.ix_(swap, swap)]}


def study(work, rng, mode, design, nsubj, ncond, nreg, folds):
    atlas = np.zeros((nreg, VOX, 1), np.int16)
    for k in range(nreg):
        atlas[k] = k + 1
    save(os.path.join(work, "atlas.nii"), atlas)
    n = ncond if mode == "classic" else nsubj
    depth = ncond if mode == "classic" else T
    for name, m in models(rng, n, design).items():
        np.savetxt(os.path.join(work, name + ".1D"), m, fmt="%.6f")
    if folds != "-":
        with open(os.path.join(work, "folds.txt"), "w") as f:
            f.write("".join("f%d\n" % (c % int(folds)) for c in range(ncond)))
    group = np.repeat([0, 1], n // 2)
    proto = rng.standard_normal((nreg, 2, VOX) if mode == "classic" else (nreg, 2, depth))
    level = np.exp(0.5 * rng.standard_normal(nsubj)) if design == "equal" else np.ones(nsubj)
    rows = ["Subj InputFile"]
    for s in range(nsubj):
        d = level[s] * rng.standard_normal(atlas.shape + (depth,))
        if design != "none":
            for k in range(nreg):
                if mode == "classic":
                    d[k, :, 0, :] += proto[k][group].T
                else:
                    d[k, :, 0, :] += proto[k, group[s]][None, :]
        save(os.path.join(work, "s%02d.nii" % s), d)
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def read_contrast(path):
    lines = open(path).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][-1][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    p = np.array([float(r[head.index("F1-F2_cvP")]) for r in rows])
    pf = np.array([float(r[head.index("F1-F2_cvPfwe")]) for r in rows])
    return p, pf


def cell(argv):
    binp, work, seed, studies, mode, hyp, design, folds = argv[:8]
    nsubj, ncond, nreg, nperm = (int(a) for a in (argv[8:12] if len(argv) >= 12 else (12, 8, 30, 199)))
    binp, work = os.path.abspath(binp), os.path.abspath(work)
    seed, studies = int(seed), int(studies)
    rng = np.random.default_rng(seed)
    env = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NUM_THREADS="1")
    rate05, rate01, fwe = [], [], []
    for s in range(studies):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        study(work, rng, mode, design, nsubj, ncond, nreg, folds)
        cmd = [binp, "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-metric", "pearson"]
        if mode == "classic":
            cmd += ["-mode", "RSA"]
        for name in "ABCD":
            cmd += ["-model_mat", name, name + ".1D"]
        cmd += ["-model_fit", "F1=A,B", "-model_fit", "F2=C,D", "-model_contrast", "F1-F2",
                "-contrast_hypothesis", hyp, "-nperm", str(nperm), "-seed", str(seed * 1000 + s),
                "-prefix", "res", "-no_dset", "-quiet", "-overwrite"]
        if folds != "-":
            cmd += ["-fit_condfold", "folds.txt"]
        run = subprocess.run(cmd, cwd=work, capture_output=True, text=True, env=env)
        if run.returncode != 0:
            raise SystemExit("Quorrel failed: %s\n%s" % (" ".join(cmd), run.stderr))
        p, pf = read_contrast(os.path.join(work, "res.rsa.1D"))
        if not np.all(np.isfinite(p)):
            raise SystemExit("Quorrel gave a p that is not a number: %s" % " ".join(cmd))
        rate05.append(np.mean(p < 0.05))
        rate01.append(np.mean(p <= 0.01))
        fwe.append(float(np.min(pf) < 0.05))
    shutil.rmtree(work, ignore_errors=True)
    se = lambda v: np.std(v, ddof=1) / np.sqrt(len(v)) if len(v) > 1 else float("nan")
    print("mode=%s hyp=%s design=%s folds=%s n=%d conds=%d regions=%d nperm=%d seed=%d studies=%d"
          "  p<0.05: %.4f (se %.4f) of %d  p<=0.01: %.4f (se %.4f)  fwe<0.05: %.4f (se %.4f) of %d"
          % (mode, hyp, design, folds, nsubj, ncond, nreg, nperm, seed, studies, np.mean(rate05), se(rate05),
             studies * nreg, np.mean(rate01), se(rate01), np.mean(fwe), se(fwe), studies), flush=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "cell":
        cell(sys.argv[2:])
    else:
        print(__doc__)
