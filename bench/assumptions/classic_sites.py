#!/usr/bin/python3
"""Quorrel's classic RSA with subjects in sites that share a condition
pattern: how far its -bootstrap limits hold the truth and its default sign
flips their level, and the same for the remedy, each site's mean betas
analysed as one subject.

  classic_sites.py boot BINDIR WORK SEED N SITES [KEY=VALUE...]
      -> per interval (model r, -model_contrast _zDiff, -model_joint b, the
         unique part and partial R2 of -model_commonality): the share of
         studies whose limits held the truth, its standard error, the mean
         width over what is needed (2 x 1.96 x the estimate's spread over
         the studies), the studies.
  classic_sites.py null BINDIR WORK SEED STUDIES N SITES [KEY=VALUE...]
      -> per model: the share of tests (regions) with p < 0.05 (standard
         error over the studies) and the share of studies whose smallest
         family-wise p over the regions is < 0.05; with the category model
         also the mean skewness over the subjects (the tested units) of
         their Fisher z, which the sign flips assume symmetric.

The design is bench/coverage's classic RSA design (8 conditions in two
categories, 20 voxels a region, each subject's gain uniform on 0.25-1.75,
new category prototypes for every subject and region, a graded component
fixed across studies, unit noise) with one addition: the subjects of a site
share a condition pattern, h times a standard normal value per voxel and
condition, drawn anew for every site and region (a site's own stimulus set
or presentation, a family's shared geometry).  Every region is a study
(boot) or a test (null); the sites' patterns are independent between
regions.  The models are the category model cat and the graded model pos.
The truth of a limit is the mean estimate over the studies.

KEYs [defaults]:
  h       the site pattern's standard deviation [0.3]
  a, b    the category and graded effects [0.3, 0.2 boot; 0, 0 null]
  regions regions of a run [1000 boot, 30 null]
  runs    boot: runs [1]
  means   1: the remedy, each site's mean betas as one subject [0]
  nboot   -bootstrap draws [500]
  nperm   null: -nperm [5000; the exact group when it is smaller]
"""
import os
import sys

import numpy as np
import scipy.stats

import sites
import coverage

DEFAULTS = dict(h="0.3", a="", b="", regions="", runs="1", means="0", nboot="500", nperm="5000")
K, V = coverage.CLASSIC_K, coverage.CLASSIC_VOX


def options(kv):
    return sites.options(DEFAULTS, kv)


def betas(rng, n, site, R, a, b, h):
    """n x R x V x K betas (see the top)."""
    cat = np.arange(K) >= K // 2
    grad = np.repeat(np.random.default_rng(17).standard_normal((1, V)), R, axis=0)
    share = h * rng.standard_normal((site.max() + 1, R, V, K))
    d = rng.standard_normal((n, R, V, K)) + share[site]
    g = rng.uniform(coverage.GAIN[0], coverage.GAIN[1], (n, R, 1))
    for s in range(n):
        proto = rng.standard_normal((R, 2, V))
        for c in range(K):
            d[s, :, :, c] += g[s] * a * proto[:, int(cat[c]), :] + b * (c / K) * grad
    return d


def write(work, d):
    n, R = d.shape[:2]
    atlas = np.zeros((R, V, 1), np.int16)
    for k in range(R):
        atlas[k] = k + 1
    coverage.save(os.path.join(work, "atlas.nii"), atlas)
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    pos = np.arange(K, dtype=float)
    np.savetxt(os.path.join(work, "pos.1D"), 1.0 - np.abs(pos[:, None] - pos[None, :]) / K, fmt="%.6f")
    rows = ["Subj InputFile"]
    for s in range(n):
        coverage.save(os.path.join(work, "s%02d.nii" % s), d[s][:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def quorrel(bindir, work, seed, extra):
    coverage.run([os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile",
                  "table.txt", "-model_mat", "cat", "cat.1D", "-model_mat", "pos", "pos.1D", "-seed", str(seed),
                  "-prefix", "r.nii", "-no_dset", "-quiet", "-overwrite"] + extra, work)
    return coverage.read_table(os.path.join(work, "r.nii.rsa.1D"))


INTERVALS = [("classic", "model_r cat", "cat_r", "cat_boot"), ("classic", "model_r pos", "pos_r", "pos_boot"),
             ("classic", "zDiff cat-pos", "cat-pos_zDiff", "cat-pos_zDiff_boot"),
             ("classic", "unique cat", "uniq_cat", "uniq_cat_boot"),
             ("classic", "partialR2 cat", "partialR2_cat", "partialR2_cat_boot"),
             ("joint", "joint_b cat", "cat_b", "cat_boot"), ("joint", "joint_b pos", "pos_b", "pos_boot")]


def boot(bindir, work, seed, n, nsites, kv):
    c = options(kv)
    R, h = int(c["regions"] or 1000), float(c["h"])
    a, b = float(c["a"] or 0.3), float(c["b"] or 0.2)
    site = sites.layout(n, nsites)
    got = {}
    for k in range(int(c["runs"])):
        rng = np.random.default_rng([seed, k])
        d = betas(rng, n, site, R, a, b, h)
        if c["means"] == "1":
            d = sites.site_means(d, site)
        write(work, d)
        nb = ["-nperm", "0", "-bootstrap", c["nboot"]]
        t = {"classic": quorrel(bindir, work, seed + k, nb + ["-model_contrast", "cat-pos", "-model_commonality",
                                                              "cat,pos"]),
             "joint": quorrel(bindir, work, seed + k, nb + ["-model_joint"])}
        for run, lab, e, bt in INTERVALS:
            g = got.setdefault(lab, [[], [], []])
            g[0].append(t[run][e]), g[1].append(t[run][bt + "Lo"]), g[2].append(t[run][bt + "Hi"])
    unit = "site means" if c["means"] == "1" else "subjects"
    for _, lab, _, _ in INTERVALS:
        est, lo, hi = (np.concatenate(v) for v in got[lab])
        truth, held, se, own, above, width, S = coverage.score(est, lo, hi, np.zeros(est.size, int))
        print("classic boot n=%d sites=%d %s h=%s a=%g b=%g %s: held %.3f (se %.3f) width %.2f truth %.3f own %.3f "
              "[%d studies, seed %d]" % (n, nsites, unit, c["h"], a, b, lab, held, se, width, truth, own, S, seed),
              flush=True)
    for ln in sorted(set(coverage.WARNED.get(work, []))):
        print("#   %s" % ln)


def null(bindir, work, seed, studies, n, nsites, kv):
    c = options(kv)
    R, h = int(c["regions"] or 30), float(c["h"])
    a, b = float(c["a"] or 0), float(c["b"] or 0)
    site = sites.layout(n, nsites)
    tally, skew = {}, []
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        d = betas(rng, n, site, R, a, b, h)
        if c["means"] == "1":
            d = sites.site_means(d, site)
        write(work, d)
        # the skewness over the subjects of their Fisher z with the category model, per region
        z = np.arctanh(np.stack([coverage.subject_cat_r(d[s], np.arange(K) >= K // 2) for s in range(d.shape[0])]))
        skew.append(scipy.stats.skew(z, axis=0).mean())
        t = quorrel(bindir, work, 1 + st, ["-nperm", c["nperm"]])
        for m in ("cat", "pos"):
            p, pf = t[m + "_p"], t[m + "_pfwe"]
            g = tally.setdefault(m, [[], [], 0])
            g[0].append(int(np.sum(p < 0.05))), g[1].append(p.size)
            g[2] += int(np.min(pf) < 0.05)
    unit = "site means" if c["means"] == "1" else "subjects"
    for m, (hits, tests, fw) in tally.items():
        p, se = sites.clustered_share(hits, tests)
        f, fse = sites.share(fw, studies)
        print("classic signflip n=%d sites=%d %s h=%s regions=%d model %s: p<0.05 %.3f (se %.3f)  fwe %.3f (se %.3f) "
              "[%d studies, seed %d]%s" % (n, nsites, unit, c["h"], R, m, p, se, f, fse, studies, seed,
                                           "  cat z skewness %.2f" % np.nanmean(skew) if m == "cat" else ""), flush=True)
    for ln in sorted(set(coverage.WARNED.get(work, [])))[:5]:
        print("#   %s" % ln)


def main(argv):
    if len(argv) >= 7 and argv[1] == "boot":
        bindir, work = os.path.abspath(argv[2]), os.path.abspath(argv[3])
        os.makedirs(work, exist_ok=True)
        coverage.ENV = sites.env()
        boot(bindir, work, int(argv[4]), int(argv[5]), int(argv[6]), argv[7:])
    elif len(argv) >= 8 and argv[1] == "null":
        bindir, work = os.path.abspath(argv[2]), os.path.abspath(argv[3])
        os.makedirs(work, exist_ok=True)
        coverage.ENV = sites.env()
        null(bindir, work, int(argv[4]), int(argv[5]), int(argv[6]), int(argv[7]), argv[8:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
