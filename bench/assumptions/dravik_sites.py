#!/usr/bin/python3
"""Dravik with subjects in sites that share a noise series: how far its
bootstrap limits hold the truth and its group relabelling its level, and
the same for the remedy, the site means analysed as the subjects.

  dravik_sites.py boot BINDIR WORK SEED N SITES [KEY=VALUE...]
      -> per estimator: the share of studies whose -nboot limits held the
         truth, its standard error, the mean width over what is needed
         (2 x 1.96 x the estimate's spread over the studies), the studies.
  dravik_sites.py perm BINDIR WORK SEED STUDIES N SITES [KEY=VALUE...]
      -> per estimator: the share of tests with -nperm p <= 0.05 and the
         share of studies whose smallest family-wise p is <= 0.05, each
         with its standard error.

Subject i of site k at voxel v: g_iv a s_v(t) + sqrt(1-c) e_iv(t) +
sqrt(c) u_kv(t): a shared stimulus s (unit variance), gains g uniform on
0.25-1.75, the subject's noise e and the site's noise u, white and normal,
u drawn anew at every voxel, so that every voxel is an independent study
(boot: the voxels of one run are the studies; perm: a run of VOX voxels is
one study, a family).  A site's subjects share u: a scanner's own drift, or
a family's shared response.  The truth of a limit is the mean estimate over
the studies (the design's population value: sites are drawn anew in every
study, as a new sample's would be).

KEYs [defaults]:
  a       the stimulus amplitude [0.8]
  c       the share of the noise variance the site holds [0.2]
  T       time points [100]
  vox     voxels of a run [1000 boot, 50 perm]
  runs    boot: runs (each vox studies) [1]
  groups  perm: mixed (every site half in each group) or opposite (the
          first half of the sites in group A, the rest in B) [mixed]
  means   1: the remedy, each site's (or site and group's) mean series as
          one subject [0]
  nperm   perm: relabellings [500]; boot: draws [500]
  share   perm: the share of each site's stimulus variance that all sites
          share (1: one stimulus; 0: each site a stimulus of its own, as
          when sites show other movies or start them at other times) [1]
  methods estimator/summary pairs
          [pairwise/median,pairwise/fisher_mean,loo/fisher_mean]
"""
import os
import sys

import numpy as np

import sites
import coverage
import dravik_null

DEFAULTS = dict(a="0.8", c="0.2", T="100", vox="", runs="1", groups="mixed", means="0", nperm="500", share="1",
                methods="pairwise/median,pairwise/fisher_mean,loo/fisher_mean")


def options(kv):
    return sites.options(DEFAULTS, kv)


def series(rng, n, site, vox, T, a, c, share=1.0):
    """n x vox x T series of subjects in sites (see the top)."""
    stim = np.random.default_rng(17).standard_normal(T)
    stim = (stim - stim.mean()) / stim.std()
    g = rng.uniform(coverage.GAIN[0], coverage.GAIN[1], (n, vox, 1))
    u = rng.standard_normal((site.max() + 1, vox, T))
    e = rng.standard_normal((n, vox, T))
    if share < 1:  # each site's stimulus: the shared one and one of its own (new in every study and voxel)
        own = rng.standard_normal((site.max() + 1, vox, T))
        own = (own - own.mean(-1, keepdims=True)) / own.std(-1, keepdims=True)
        stim = (np.sqrt(share) * stim + np.sqrt(1 - share) * own)[site]
    return g * a * stim + np.sqrt(1 - c) * e + np.sqrt(c) * u[site]


def write(work, x, groups=None):
    """The subjects' datasets (25 x vox/25 x 1 x T, or vox x 1 x 1 x T) and
    the table; groups: a label per subject, or None for one group."""
    n, vox, T = x.shape
    shape = (25, vox // 25, 1) if vox % 25 == 0 else (vox, 1, 1)
    rows = ["Subj Group InputFile" if groups is not None else "Subj InputFile"]
    for s in range(n):
        coverage.save(os.path.join(work, "s%02d.nii" % s), x[s].reshape(shape + (T,)))
        rows.append("sub%02d %s%s" % (s, (groups[s] + " ") if groups is not None else "", "s%02d.nii" % s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def dravik(bindir, work, method, summary, seed, extra):
    coverage.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-isc_method", method, "-summary",
                  summary, "-seed", str(seed), "-prefix", "out.nii", "-quiet", "-progress", "off", "-overwrite"]
                 + extra, work)
    return dravik_null.read_out(os.path.join(work, "out.nii"))


def boot(bindir, work, seed, n, nsites, kv):
    c = options(kv)
    vox, T, a, sc = int(c["vox"] or 1000), int(c["T"]), float(c["a"]), float(c["c"])
    site = sites.layout(n, nsites)
    methods = [m.split("/") for m in c["methods"].split(",")]
    got = {}
    for k in range(int(c["runs"])):
        rng = np.random.default_rng([seed, k])
        x = series(rng, n, site, vox, T, a, sc)
        if c["means"] == "1":
            x = sites.site_means(x, site)
        write(work, x)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, seed + k, ["-nboot", c["nperm"]])
            g = got.setdefault((method, summary), [[], [], []])
            g[0].append(out["ISC_All"]), g[1].append(out["BootLo_All"]), g[2].append(out["BootHi_All"])
    said = sorted(set(coverage.WARNED.get(work, [])))
    unit = "site means" if c["means"] == "1" else "subjects"
    for (method, summary), (est, lo, hi) in got.items():
        est, lo, hi = (np.concatenate(v) for v in (est, lo, hi))
        truth, held, se, own, above, width, S = coverage.score(est, lo, hi, np.zeros(est.size, int))
        print("dravik boot n=%d sites=%d %s a=%s c=%s T=%d %s/%s: held %.3f (se %.3f) width %.2f truth %.3f "
              "own %.3f [%d studies, seed %d]" % (n, nsites, unit, c["a"], c["c"], T, method, summary, held, se,
                                                 width, truth, own, S, seed), flush=True)
    for ln in said:
        print("#   %s" % ln)


def perm(bindir, work, seed, studies, n, nsites, kv):
    c = options(kv)
    vox, T, a, sc = int(c["vox"] or 50), int(c["T"]), float(c["a"]), float(c["c"])
    site = sites.layout(n, nsites)
    if c["groups"] == "opposite":
        grp = np.where(site < nsites // 2, "A", "B")
    else:  # every site's subjects alternate between the groups
        grp = np.array(["A" if (np.sum(site[:s] == site[s]) % 2 == 0) else "B" for s in range(n)])
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally = {}
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        x = series(rng, n, site, vox, T, a, sc, float(c["share"]))
        g = grp
        if c["means"] == "1":  # one mean series per site and group
            cells = sorted({(site[s], grp[s]) for s in range(n)})
            x = np.stack([x[(site == k) & (grp == h)].mean(0) for k, h in cells])
            g = np.array([h for _, h in cells])
        write(work, x, g)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, 1 + st, ["-nperm", c["nperm"]])
            p, pf = out["P_A-B"], out["PFWE_A-B"]
            t = tally.setdefault((method, summary), [[], [], 0])
            t[0].append(int((p <= sites.LEVEL).sum())), t[1].append(p.size)
            t[2] += int(pf.min() <= sites.LEVEL)
    unit = "site-group means" if c["means"] == "1" else "subjects"
    for (method, summary), (hits, tests, fw) in tally.items():
        p, se = sites.clustered_share(hits, tests)
        f, fse = sites.share(fw, studies)
        shared = "" if c["share"] == "1" else " share=%s" % c["share"]
        print("dravik perm n=%d sites=%d groups=%s %s a=%s c=%s%s T=%d vox=%d %s/%s: p<=0.05 %.3f (se %.3f)  "
              "fwe %.3f (se %.3f) [%d studies, seed %d]" % (n, nsites, c["groups"], unit, c["a"], c["c"], shared, T,
                                                           vox, method, summary, p, se, f, fse, studies, seed),
              flush=True)


def main(argv):
    sites.run_mode(argv, __doc__, {"boot": (boot, 3), "perm": (perm, 4)})


if __name__ == "__main__":
    main(sys.argv)
