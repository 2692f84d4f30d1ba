"""Fixture and numpy oracle of quorrel_run_contrast_sense.sh.

  make DIR     8 subjects x 4 runs of one geometry: every subject's series
               mixes two shared time courses by an angle that follows its
               score, so subjects with near scores have alike series (the
               score's nn and absdiff models both match); the runs at level
               hi of the factor cond (r1, r3) hold it with little noise, the
               runs at lo (r2, r4) with much more.  ROI 1 holds it, ROI 2
               noise alone.
  check REPORT KIND METRIC JOINT [MODEL]
               the run contrast HvL = mean(hi) - mean(lo) of model sc
               (score:KIND; or the run model MODEL, score's nn RDM of each
               run) in the report against numpy: the Spearman r of
               each run (with JOINT=1 the standardised coefficient of the
               ranks, the same number for one model) of the run's neural
               matrix (correlations, or Euclidean distances under METRIC
               euclid) with the model, the contrast taken in the neural
               matrices' sense (a model of the other sense enters as -r),
               so ROI 1's contrast is clearly positive, its z too.
"""
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

NSUBJ = 8
SHAPE = (4, 2, 2)
RUNS = ["r1", "r2", "r3", "r4"]
LEVEL = ["hi", "lo", "hi", "lo"]
NOISE = {"hi": 0.5, "lo": 1.6}
L = 24


def atlas():
    a = np.zeros(SHAPE, np.int16)
    a[0:2] = 1
    a[2:4] = 2
    return a


def make(d):
    rng = np.random.default_rng(137)
    at = atlas()
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(d, "atlas.nii"))
    score = np.sort(rng.uniform(0, 1, NSUBJ) ** 1.5)  # unevenly spaced: nn and absdiff differ
    rows = ["Subj run cond score InputFile"]
    for k, run in enumerate(RUNS):
        u, v = rng.standard_normal(L), rng.standard_normal(L)
        for s in range(NSUBJ):
            th = 0.5 * np.pi * score[s]
            sig = np.cos(th) * u + np.sin(th) * v + NOISE[LEVEL[k]] * rng.standard_normal(L)
            data = rng.standard_normal(SHAPE + (L,))
            data[at == 1] = sig + 0.2 * rng.standard_normal((int((at == 1).sum()), L))
            name = "s%d_%s.nii" % (s, run)
            im = nib.Nifti1Image(data.astype(np.float32), np.eye(4))
            im.header.set_slope_inter(1, 0)
            nib.save(im, os.path.join(d, name))
            rows.append("sub%d %s %s %.4f %s" % (s, run, LEVEL[k], score[s], name))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def read_rows(d):
    lines = [ln.split() for ln in open(os.path.join(d, "table.txt")) if ln.strip()]
    return [dict(zip(lines[0], r)) for r in lines[1:]]


def model(kind, score):
    if kind == "absdiff":
        return np.abs(score[:, None] - score[None, :]), True  # a distance
    r = stats.rankdata(score)
    dd = np.abs(r[:, None] - r[None, :])
    return 1 - dd / dd.max(), False  # a similarity


def check(report, kind, metric, joint, name="sc"):
    d = os.path.dirname(report) or "."
    rows = read_rows(d)
    at = atlas()
    score = np.zeros(NSUBJ)
    ser = {lab: np.zeros((len(RUNS), NSUBJ, L)) for lab in (1, 2)}
    for r in rows:
        s, k = int(r["Subj"][3:]), RUNS.index(r["run"])
        score[s] = float(r["score"])
        a = np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64)
        for lab in ser:
            x = a[at == lab].mean(axis=0)
            x = x - x.mean()
            ser[lab][k, s] = x / np.sqrt(np.mean(x * x))  # each run z-scored
    iu = np.triu_indices(NSUBJ, 1)
    m, m_dist = model(kind, score)
    neural_dist = metric == "euclid"
    sense = 1.0 if m_dist == neural_dist else -1.0  # the neural matrices' sense
    w = np.array([0.5 if lv == "hi" else -0.5 for lv in LEVEL])
    lines = open(report).read().splitlines()
    cols = [ln for ln in lines if ln.startswith("#ROI")][-1][1:].split()
    got = {}
    for ln in lines:
        if ln.strip() and not ln.startswith("#"):
            row = dict(zip(cols, ln.split()))
            got[(int(row["ROI"]), row["summary"], row["model"])] = row
    fail = 0
    for lab in (1, 2):
        r = []
        for k in range(len(RUNS)):
            x = ser[lab][k]
            nv = (np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(-1)) if neural_dist else np.corrcoef(x))[iu]
            r.append(stats.spearmanr(nv, m[iu])[0])
        want = sense * float(w @ np.array(r))
        row = got.get((lab, "HvL", name))
        if row is None:
            print("FAIL %s: no HvL row for ROI %d" % (report, lab))
            fail = 1
            continue
        val = float(row["beta" if joint == "1" else "effect"])
        if abs(val - want) > 5e-5:
            print("FAIL %s ROI %d: HvL %.6f, numpy %.6f (run r %s)" % (report, lab, val, want, np.round(r, 4)))
            fail = 1
        if lab == 1 and (want < 0.1 or float(row["z"]) <= 0):
            print("FAIL %s ROI 1: HvL %.6f, z %s; the clearer hi runs should give a positive contrast"
                  % (report, want, row["z"]))
            fail = 1
    return fail


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2])
        return 0
    return check(*sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
