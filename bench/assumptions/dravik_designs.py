#!/usr/bin/python3
"""Two designs whose subjects are independent but whose data break what a
Dravik test or interval is taken to answer: a drift or global signal that
every subject shares, and a group made of two halves that differ by design.

  dravik_designs.py drift BINDIR WORK SEED STUDIES N [KEY=VALUE...]
      -> per null and estimator: the mean ISC over the tests, the share of
         tests with a temporal p <= 0.05 and the share of studies whose
         smallest family-wise p is <= 0.05, with standard errors.
  dravik_designs.py halves BINDIR WORK SEED N [KEY=VALUE...]
      -> per estimator: the share of studies (voxels) whose -nboot limits
         held the truth (the mean estimate over the studies), its standard
         error and the mean width over what is needed (2 x 1.96 x the
         estimate's spread over the studies).

drift: subject i at voxel v, g_iv a s_v(t) + b d(t) + e_iv(t): a stimulus of
each voxel's own (unit variance) with gains uniform on 0.25-1.75, one drift
d (a random walk of unit variance, the same in every subject and voxel of a
study: a scanner drift or a global signal), white normal noise; every study
draws all three anew; 32 voxels a study, one family.  remove=gsr takes each
subject's mean series over the voxels out of each of its series by
regression (global signal regression) before the run.
halves: a group of N, its first half with gain 1 and its second with gain
1/3 on one stimulus (pairwise ISC within the halves 0.5 and 0.1, between
them 0.22), white normal noise; every voxel a study with new noise (the
halves are fixed by the design: every study has N/2 of each).

KEYs [defaults]:
  a        drift: the stimulus amplitude [0.5]
  b        drift: the drift's amplitude (0: none) [1]
  T        time points [100 drift, 40 halves]
  vox      voxels of a study (drift) or of a run (halves) [32, 1000]
  runs     halves: runs [1]
  remove   drift: none or gsr [none]
  nnull    drift: temporal draws [200]
  nboot    halves: draws [500]
  methods  estimator/summary pairs
           [pairwise/median,pairwise/fisher_mean,loo/fisher_mean]
"""
import sys

import numpy as np

import sites
import coverage
from dravik_sites import dravik, write

DEFAULTS = dict(a="0.5", b="1", T="", vox="", runs="1", remove="none", nnull="200", nboot="500",
                methods="pairwise/median,pairwise/fisher_mean,loo/fisher_mean")


def unit(x):
    x = x - x.mean(-1, keepdims=True)
    return x / x.std(-1, keepdims=True)


def drift(bindir, work, seed, studies, n, kv):
    c = sites.options(DEFAULTS, kv)
    vox, T, a, b = int(c["vox"] or 32), int(c["T"] or 100), float(c["a"]), float(c["b"])
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally = {}
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        stim = unit(rng.standard_normal((vox, T)))
        d = unit(np.cumsum(rng.standard_normal(T)))
        g = rng.uniform(coverage.GAIN[0], coverage.GAIN[1], (n, vox, 1))
        x = g * a * stim + b * d + rng.standard_normal((n, vox, T))
        if c["remove"] == "gsr":
            gs = x.mean(1, keepdims=True)  # each subject's global signal
            gs = gs - gs.mean(-1, keepdims=True)
            xc = x - x.mean(-1, keepdims=True)
            x = xc - (xc * gs).sum(-1, keepdims=True) / (gs * gs).sum(-1, keepdims=True) * gs
        write(work, x)
        for null in ("phase", "timeshift"):
            for method, summary in methods:
                out = dravik(bindir, work, method, summary, 1 + st, ["-temporal_null", null, "-nnull", c["nnull"]])
                t = tally.setdefault((null, method, summary), [[], [], 0, []])
                p = out["TP_All"]
                t[0].append(int((p <= sites.LEVEL).sum())), t[1].append(p.size)
                t[2] += int(out["TPFWE_All"].min() <= sites.LEVEL)
                t[3].append(np.nanmean(out["ISC_All"]))
    for (null, method, summary), (hits, tests, fw, isc) in tally.items():
        p, se = sites.clustered_share(hits, tests)
        f, fse = sites.share(fw, studies)
        print("dravik drift n=%d a=%s b=%s remove=%s T=%d vox=%d %s %s/%s: isc %.3f  p<=0.05 %.3f (se %.3f)  "
              "fwe %.3f (se %.3f) [%d studies, seed %d]" % (n, c["a"], c["b"], c["remove"], T, vox, null, method,
                                                            summary, np.mean(isc), p, se, f, fse, studies, seed),
              flush=True)


def halves(bindir, work, seed, n, kv):
    c = sites.options(DEFAULTS, kv)
    vox, T = int(c["vox"] or 1000), int(c["T"] or 40)
    gain = np.where(np.arange(n) < n // 2, 1.0, 1.0 / 3.0)[:, None, None]
    methods = [m.split("/") for m in c["methods"].split(",")]
    got = {}
    for run in range(int(c["runs"])):
        rng = np.random.default_rng([seed, run])
        stim = unit(np.random.default_rng(17).standard_normal(T))
        x = gain * stim + rng.standard_normal((n, vox, T))
        write(work, x)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, seed + run, ["-nboot", c["nboot"]])
            g = got.setdefault((method, summary), [[], [], []])
            g[0].append(out["ISC_All"]), g[1].append(out["BootLo_All"]), g[2].append(out["BootHi_All"])
    for (method, summary), (est, lo, hi) in got.items():
        est, lo, hi = (np.concatenate(v) for v in (est, lo, hi))
        truth, held, se, own, above, width, S = coverage.score(est, lo, hi, np.zeros(est.size, int))
        print("dravik halves n=%d T=%d %s/%s: held %.3f (se %.3f) width %.2f truth %.3f [%d studies, seed %d]" % (
            n, T, method, summary, held, se, width, truth, S, seed), flush=True)


def main(argv):
    sites.run_mode(argv, __doc__, {"drift": (drift, 3), "halves": (halves, 2)})


if __name__ == "__main__":
    main(sys.argv)
