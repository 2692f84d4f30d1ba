#!/usr/bin/python3
"""Dravik where some subjects have no data at half the voxels: their series
there hold zeros (or a constant of their own), as outside a subject's own
brain mask, a cropped field of view or a zero-filled lesion.  How far the
estimate is that of the subjects with data, how often the -nboot limits hold
that value, and whether -nperm holds its level there.

  dravik_gaps.py boot BINDIR WORK SEED N K [KEY=VALUE...]
      -> per estimator, at the voxels where K of the N subjects have no data:
         the largest difference between Dravik's estimate and numpy's ISC of
         the subjects with data, the mean of each, the share of voxels
         (each voxel a study) whose limits held the truth (the mean of
         numpy's ISC of the subjects with data over those voxels) with its
         standard error and the mean width over what is needed (2 x 1.96 x
         the estimate's spread over the studies); then the same at the
         voxels where every subject has data.
  dravik_gaps.py perm BINDIR WORK SEED STUDIES N K [KEY=VALUE...]
      -> per estimator, two groups of N/2 subjects between which nothing
         differs, K subjects without data at half the voxels: the share of
         tests with p <= 0.05 at those voxels and at the others (standard
         errors over the studies), the share of studies whose smallest
         family-wise p is <= 0.05, with its standard error.

Subject i at voxel v: g_iv a s(t) + e_iv(t), one stimulus s (unit variance,
the same at every voxel), gains g uniform on 0.25-1.75 and white normal noise
e, both drawn anew at every voxel, so that every voxel is an independent
study (boot: the voxels of a run are the studies; perm: a run of VOX voxels
is one study, a family).  The first half of the voxels hold the gaps.

KEYs [defaults]:
  a        the stimulus amplitude [0.8]
  T        time points [40]
  vox      voxels of a run [1000 boot, 50 perm]
  runs     boot: runs (each vox studies) [1]
  pattern  same: the same K subjects at every voxel with gaps (the first K
           of group A, or of the table); random: K drawn anew at each
           voxel [same]
  which    perm: A (the subjects without data are group A's) or any (drawn
           from both groups) [A]
  fill     zero, or const (each such series a constant of its own) [zero]
  nperm    perm: relabellings [500]; boot: draws [500]
  methods  estimator/summary pairs
           [pairwise/median,pairwise/fisher_mean,loo/fisher_mean]
"""
import sys

import numpy as np

import sites
import coverage
from dravik_sites import dravik, write

DEFAULTS = dict(a="0.8", T="40", vox="", runs="1", pattern="same", which="A", fill="zero", nperm="500",
                methods="pairwise/median,pairwise/fisher_mean,loo/fisher_mean")
FISH = 0.999999


def series(rng, n, vox, T, a):
    """n x vox x T series (see the top)."""
    stim = np.random.default_rng(17).standard_normal(T)
    stim = (stim - stim.mean()) / stim.std()
    g = rng.uniform(coverage.GAIN[0], coverage.GAIN[1], (n, vox, 1))
    return g * a * stim + rng.standard_normal((n, vox, T))


def gaps(rng, x, k, pool, pattern, fill):
    """Puts no data in k subjects of pool at the first half of the voxels;
    returns a vox x n mask of the subjects with data."""
    n, vox, _ = x.shape
    have = np.ones((vox, n), bool)
    for v in range(vox // 2):
        who = pool[:k] if pattern == "same" else rng.choice(pool, size=k, replace=False)
        have[v, who] = False
        for s in who:
            x[s, v] = 0.0 if fill == "zero" else rng.uniform(-5.0, 5.0)
    return have


def numpy_isc(x, have, method, summary):
    """Per voxel the ISC of the subjects with data (x: n x vox x T)."""
    out = np.full(x.shape[1], np.nan)
    for v in range(x.shape[1]):
        y = x[have[v], v].astype(np.float64)
        z = (y - y.mean(1, keepdims=True)) / y.std(1, keepdims=True)
        if method == "pairwise":
            r = (z @ z.T / y.shape[1])[np.triu_indices(len(y), 1)]
        else:
            tot = y.sum(0)
            r = np.array([np.corrcoef(y[i], (tot - y[i]) / (len(y) - 1))[0, 1] for i in range(len(y))])
        zr = np.arctanh(np.clip(r, -FISH, FISH))
        out[v] = np.median(r) if summary == "median" else np.tanh(zr.mean())
    return out


def boot(bindir, work, seed, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    vox, T, a = int(c["vox"] or 1000), int(c["T"]), float(c["a"])
    methods = [m.split("/") for m in c["methods"].split(",")]
    got = {}
    for run in range(int(c["runs"])):
        rng = np.random.default_rng([seed, run])
        x = series(rng, n, vox, T, a)
        have = gaps(rng, x, k, np.arange(n), c["pattern"], c["fill"])
        write(work, x)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, seed + run, ["-nboot", c["nperm"]])
            g = got.setdefault((method, summary), [[], [], [], [], []])
            g[0].append(out["ISC_All"]), g[1].append(out["BootLo_All"]), g[2].append(out["BootHi_All"])
            g[3].append(numpy_isc(x, have, method, summary)), g[4].append(np.arange(vox) < vox // 2)
    said = sorted(set(coverage.WARNED.get(work, [])))
    for (method, summary), parts in got.items():
        est, lo, hi, ref, gap = (np.concatenate(v) for v in parts)
        line = "dravik gaps boot n=%d k=%d pattern=%s fill=%s a=%s T=%d %s/%s:" % (
            n, k, c["pattern"], c["fill"], c["a"], T, method, summary)
        for name, sel in (("gaps", gap), ("full", ~gap)):
            truth = ref[sel].mean()
            _, held, se, own, above, width, S = coverage.score(est[sel], lo[sel], hi[sel],
                                                               np.zeros(int(sel.sum()), int), truth)
            line += "  %s: est-numpy max %.1e, est %.3f numpy %.3f, held %.3f (se %.3f) width %.2f [%d]" % (
                name, np.nanmax(np.abs(est[sel] - ref[sel])), np.nanmean(est[sel]), truth, held, se, width, S)
        print(line + "  [seed %d]" % seed, flush=True)
    for ln in said:
        print("#   %s" % ln)


def perm(bindir, work, seed, studies, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    vox, T, a = int(c["vox"] or 50), int(c["T"]), float(c["a"])
    grp = np.array(["A"] * (n // 2) + ["B"] * (n - n // 2))
    pool = np.flatnonzero(grp == "A") if c["which"] == "A" else np.arange(n)
    if c["which"] != "A" and c["pattern"] == "same":  # as many from each group as k allows
        pool = np.concatenate([np.arange(0, n // 2)[:(k + 1) // 2], np.arange(n // 2, n)[:k // 2]])
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally = {}
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        x = series(rng, n, vox, T, a)
        gaps(rng, x, k, pool, c["pattern"], c["fill"])
        write(work, x, grp)
        gap = np.arange(vox) < vox // 2
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, 1 + st, ["-nperm", c["nperm"]])
            p, pf = out["P_A-B"], out["PFWE_A-B"]
            t = tally.setdefault((method, summary), [[], [], [], [], 0])
            t[0].append(int((p[gap] <= sites.LEVEL).sum())), t[1].append(int(gap.sum()))
            t[2].append(int((p[~gap] <= sites.LEVEL).sum())), t[3].append(int((~gap).sum()))
            t[4] += int(pf.min() <= sites.LEVEL)
    for (method, summary), (hg, tg, hf, tf, fw) in tally.items():
        pg, sg = sites.clustered_share(hg, tg)
        pfull, sfull = sites.clustered_share(hf, tf)
        f, fse = sites.share(fw, studies)
        print("dravik gaps perm n=%d k=%d which=%s pattern=%s fill=%s a=%s T=%d vox=%d %s/%s: p<=0.05 gaps %.3f "
              "(se %.3f) full %.3f (se %.3f)  fwe %.3f (se %.3f) [%d studies, seed %d]" % (
                  n, k, c["which"], c["pattern"], c["fill"], c["a"], T, vox, method, summary, pg, sg, pfull, sfull,
                  f, fse, studies, seed), flush=True)
    for ln in sorted({ln for ln in coverage.WARNED.get(work, []) if "no data" in ln})[:1]:
        print("#   %s" % ln)


def main(argv):
    sites.run_mode(argv, __doc__, {"boot": (boot, 3), "perm": (perm, 4)})


if __name__ == "__main__":
    main(sys.argv)
