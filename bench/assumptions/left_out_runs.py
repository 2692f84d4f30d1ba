#!/usr/bin/python3
"""Quorrel's repeated runs analysed run by run (-run_analysis separate)
where some subjects have no data in one run: F of N subjects hold zeros in
run r0 (the even ones among them) or r2 (the odd ones) at half of the
regions, and have data in the other runs and everywhere else.

  left_out_runs.py BINDIR WORK SEED N F [KEY=VALUE...]
      -> one line per cell (BINDIR may be a build from before each run was
         judged over its own subjects: its line shows what counting them
         did): at the regions with gaps, each row's estimate against numpy
         on the subjects with data in that run (r0, r1, r2), MEAN (the mean
         of the three) and the run contrast against numpy over the subjects
         with data in all three runs (the largest difference, the
         ratio of means and, for the contrast, the share of regions where
         its sign is the truth's); without an effect (eff=0) the share of
         tests with p <= 0.05 there (each run row with gaps, MEAN, the
         contrast) and of runs whose smallest family-wise p of the
         run/contrast family, and of MEAN, is <= 0.05 (standard errors over
         the runs), with the counts of subjects the rows report.

Three runs of T=16 points at V=10 voxels a region; subject i carries
g eff_k (s_i u_k + (1 - s_i) v_k) + 0.7 w_i + noise, s_i uniform on 0-1 (the
score), u_k and v_k run k's fixed patterns, w_i the subject's own series
(the same in every run, so that a run's subject matrix follows the
others'), eff_k eff in the clear runs r0 and r2 and eff/4 in r1; the model
is score:absdiff, the run factor kind (clear: r0, r2; other: r1), the
contrast clear-other, the test the default relabellings.  A run's regions
share its subjects, so its standard errors are taken over the runs.

KEYs [defaults]: eff [3], regions [20], runs [30], nperm [1000].
"""
import os
import sys

import numpy as np

import sites  # puts the coverage bench on the path
import coverage
from left_out import spearman_rows

V, T, RUNS = 10, 16, 3
DEFAULTS = dict(eff="3", regions="20", runs="30", nperm="1000")


def gone_run(s):
    """The run in which flat subject s has no data."""
    return 0 if s % 2 == 0 else 2


def make_run(work, rng, n, F, R, eff):
    """One run's files; per region the numpy values of each row and the
    subjects each is over."""
    fixed = np.random.default_rng(23)
    u, v = fixed.standard_normal((2, RUNS, V, T))
    coverage.save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    score = rng.uniform(0, 1, n)
    gain = [eff, eff / 4, eff]
    roi = np.empty((n, RUNS, R, T))
    rows = ["Subj run kind score InputFile"]
    for s in range(n):
        g = rng.uniform(0.25, 1.75, (R, 1, 1))
        own = rng.standard_normal((R, V, T))
        for k in range(RUNS):
            d = g * gain[k] * (score[s] * u[k] + (1 - score[s]) * v[k]) + 0.7 * own + rng.standard_normal((R, V, T))
            roi[s, k] = d.mean(1)
            if s < F and gone_run(s) == k:
                d[:R // 2] = 0.0
            coverage.save(os.path.join(work, "s%02d_%d.nii" % (s, k)), d[:, :, None, :])
            rows.append("sub%02d r%d %s %.6f s%02d_%d.nii" % (s, k, "other" if k == 1 else "clear", score[s], s, k))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")

    def r_over(keep, k, r):
        iu = np.triu_indices(keep.size, 1)
        neural = np.corrcoef(roi[keep, k, r])[iu]
        return spearman_rows(neural[None], np.abs(score[keep, None] - score[None, keep])[iu])[0]

    want = {}
    for r in range(R):
        with_k = [np.array([s for s in range(n) if not (r < R // 2 and s < F and gone_run(s) == k)])
                  for k in range(RUNS)]
        both = np.array(sorted(set.intersection(*(set(w) for w in with_k))))
        runs = [r_over(with_k[k], k, r) for k in range(RUNS)]
        # absdiff is a distance against neural similarities: the contrast enters negated.
        con = -(0.5 * r_over(both, 0, r) + 0.5 * r_over(both, 2, r) - r_over(both, 1, r)) if both.size >= 6 else np.nan
        want[r] = dict(r0=(runs[0], with_k[0].size), r1=(runs[1], with_k[1].size), r2=(runs[2], with_k[2].size),
                       MEAN=(np.mean([r_over(both, k, r) for k in range(RUNS)]) if both.size >= 6 else np.nan,
                             both.size), cl=(con, both.size))
    return want


def read_rows(path):
    """(region, summary) -> (effect, p, pfwe, nsubj) of the run-resolved table."""
    out = {}
    with open(path) as f:
        for ln in f:
            if ln.startswith("#") or not ln.strip():
                continue
            v = ln.split()
            out[int(v[0]) - 1, v[3]] = (float(v[5]), float(v[6]), float(v[8]), int(v[-1]))
    return out


def main(argv):
    if len(argv) < 6:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    seed, n, F = (int(a) for a in argv[3:6])
    c = sites.options(DEFAULTS, argv[6:])
    os.makedirs(work, exist_ok=True)
    coverage.ENV = sites.env()
    R, runs, eff = int(c["regions"]), int(c["runs"]), float(c["eff"])
    gaps = range(R // 2) if F > 0 else range(R)
    names = ("r0", "r1", "r2", "MEAN", "cl")
    diff = dict.fromkeys(names, 0.0)
    est, val, hits, sign = ({k: [] for k in names} for _ in range(4))
    fw = fwm = 0
    counts = {k: set() for k in names}
    for i in range(runs):
        rng = np.random.default_rng([seed, i])
        want = make_run(work, rng, n, F, R, eff)
        coverage.run([os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt",
                      "-run_column", "run", "-run_analysis", "separate", "-run_factor", "kind", "-run_contrast",
                      "cl=kind:clear-other", "-model", "m", "score:absdiff", "-nperm", c["nperm"],
                      "-seed", str(seed * 1000 + i), "-prefix", "r", "-no_dset", "-quiet", "-overwrite"], work)
        t = read_rows(os.path.join(work, "r.rsa.1D"))
        for k in names:
            hit = 0
            for r in gaps:
                e, p, _, m = t[r, k]
                w, cnt = want[r][k]
                counts[k].add(m)
                if np.isfinite(w):
                    diff[k] = max(diff[k], abs(e - w))
                    est[k].append(e), val[k].append(w)
                    sign[k].append(np.sign(e) == np.sign(w))
                hit += p <= sites.LEVEL
            hits[k].append(hit)
        fw += min(t[r, k][2] for r in range(R) for k in ("r0", "r1", "r2", "cl")) <= sites.LEVEL
        fwm += min(t[r, "MEAN"][2] for r in range(R)) <= sites.LEVEL
    line = "left_out_runs n=%d flat=%d eff=%s:" % (n, F, c["eff"])
    for k in names:
        ratio = np.mean(est[k]) / np.mean(val[k]) if est[k] and np.mean(val[k]) != 0 else float("nan")
        line += " %s max %.6f ratio %.3f" % (k, diff[k], ratio)
        if val[k] and eff != 0:
            line += " (value %.3f)" % np.mean(val[k])
        if k == "cl" and sign[k]:
            line += " sign %.3f" % np.mean(sign[k])
        line += " nsubj %s;" % "/".join(str(x) for x in sorted(counts[k]))
    if eff == 0:
        for k in names:
            p, pse = sites.clustered_share(hits[k], [len(gaps)] * runs)
            line += " %s p<=0.05 %.3f (se %.3f)" % (k, p, pse)
        f, fse = sites.share(fw, runs)
        fm, fmse = sites.share(fwm, runs)
        line += "; fwe runs/contrast %.3f (se %.3f), MEAN %.3f (se %.3f) of %d runs" % (f, fse, fm, fmse, runs)
    print(line + " [%d runs of %d regions, nperm %s, seed %d]" % (runs, R, c["nperm"], seed), flush=True)
    said = []
    for ln in coverage.WARNED.get(work, []):
        if ln not in said:
            said.append(ln)
    for ln in said[:12]:
        print("#   %s" % ln)


if __name__ == "__main__":
    main(sys.argv)
