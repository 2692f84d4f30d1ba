#!/usr/bin/python3
"""Quorrel's IS-RSA with subjects in sites that share both a part of their
score and a part of their data: how often its subject relabellings reject
where nothing relates score and data within a site, the same with the
relabellings and bootstrap draws kept within sites (-block SITE), and how
often the -bootstrap limits of the model r hold 0.

  isrsa_sites.py BINDIR WORK SEED STUDIES N SITES [KEY=VALUE...]
      -> per model (nn, annak) and null (subjects relabelled freely, or
         within sites): the share of tests (regions) with p <= 0.05 (its
         standard error over the studies), the share of studies whose
         smallest family-wise p over the regions is <= 0.05, and, where
         bootstrap draws are asked for, the share of the model r's limits
         that held 0 (standard error over the studies), their mean width
         over what is needed (2 x 1.96 x the r's spread over the studies)
         and the mean r.

A study is one group of N new subjects in SITES sites (as equal as N
allows), each subject with one series of T points in every region.  Its
score (an age, say) is its site's mean plus its own part, s_i = m * mu_k +
w_i with mu_k and w_i standard normal; its series in region r is

  x_irt = c_rt + h * g_k * eta_krt + e_irt

with c a stimulus signal every subject carries alike (fixed across
studies), eta_k the site's scanner noise (drawn anew for every site, region
and study; g_k the site's gain on it, uniform on 0.5-1.5, since scanners
differ), and e the subject's own unit noise.  Within a site nothing of x
depends on s: the subject-level null holds.  A site's subjects are more
alike in their data (the scanner) and in their scores (the site's mean
age), so the nn model, whose subjects close in score are expected to be
alike, finds the sites; the annak model (the higher both scores, the more
alike) finds the sites whose scanner noise is weaker or stronger as their
mean score is higher or lower.  The control (h=0 m=0) shares nothing.

Each study runs Quorrel twice on one data table holding the score and the
SITE column: once with the default relabellings, once with -block SITE,
both models in each run, -nperm NPERM, and -bootstrap NBOOT when NBOOT > 0
(the limits then come from draws of subjects, within sites under -block).

KEYs [defaults]:
  h        the scanner noise's standard deviation against the subjects' unit noise [0.5]
  m        the site mean's share of the score, as a standard deviation [1]
  T        series length [40]
  regions  regions of a study (the family of the family-wise p) [20]
  nperm    -nperm [1000]
  nboot    -bootstrap draws; 0 leaves the limits out [0]
"""
import os
import sys

import numpy as np

import sites
import coverage

DEFAULTS = dict(h="0.5", m="1", T="40", regions="20", nperm="1000", nboot="0")
MODELS = ("nn", "annak")


def options(kv):
    return sites.options(DEFAULTS, kv)


def study(work, rng, n, site, R, T, h, m):
    """Writes one study's atlas, series and data table (see the top)."""
    S = site.max() + 1
    signal = np.random.default_rng(17).standard_normal((R, T))
    score = m * rng.standard_normal(S)[site] + rng.standard_normal(n)
    gain = rng.uniform(0.5, 1.5, S)
    scanner = h * gain[:, None, None] * rng.standard_normal((S, R, T))
    x = signal[None] + scanner[site] + rng.standard_normal((n, R, T))
    coverage.save(os.path.join(work, "atlas.nii"), np.arange(1, R + 1, dtype=np.int16).reshape(R, 1, 1))
    rows = ["Subj score SITE InputFile"]
    for s in range(n):
        coverage.save(os.path.join(work, "s%02d.nii" % s), x[s].reshape(R, 1, 1, T))
        rows.append("sub%02d %.6f site%d s%02d.nii" % (s, score[s], site[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def quorrel(bindir, work, seed, c, block):
    argv = [os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-model", "nn", "score:nn", "-model", "annak", "score:annak", "-nperm", c["nperm"],
            "-seed", str(seed), "-prefix", "r", "-no_dset", "-quiet", "-overwrite"]
    if int(c["nboot"]) > 0:
        argv += ["-bootstrap", c["nboot"]]
    if block:
        argv += ["-block", "SITE"]
    coverage.run(argv, work)
    return coverage.read_table(os.path.join(work, "r.rsa.1D"))


def main(argv):
    if len(argv) < 7:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    seed, studies, n, nsites = (int(a) for a in argv[3:7])
    c = options(argv[7:])
    os.makedirs(work, exist_ok=True)
    coverage.ENV = sites.env()
    R, T, h, m = int(c["regions"]), int(c["T"]), float(c["h"]), float(c["m"])
    nboot = int(c["nboot"])
    site = sites.layout(n, nsites)
    tally = {}
    for st in range(studies):
        study(work, np.random.default_rng([seed, st]), n, site, R, T, h, m)
        for null, block in (("relabel", False), ("block", True)):
            t = quorrel(bindir, work, 1 + st, c, block)
            for mod in MODELS:
                g = tally.setdefault((mod, null), dict(hits=[], tests=[], fw=0, held=[], width=[], r=[]))
                p = t[mod + "_p"]
                g["hits"].append(int(np.sum(p <= sites.LEVEL))), g["tests"].append(p.size)
                g["fw"] += int(np.min(t[mod + "_pfwe"]) <= sites.LEVEL)
                g["r"].append(t[mod + "_r"])
                if nboot > 0:
                    lo, hi = t[mod + "_bootLo"], t[mod + "_bootHi"]
                    g["held"].append(int(np.sum((lo <= 0) & (0 <= hi)))), g["width"].append(hi - lo)
    design = "n=%d sites=%d h=%s m=%s T=%d regions=%d" % (n, nsites, c["h"], c["m"], T, R)
    if h == 0 and m == 0:
        design += " (control)"
    for (mod, null), g in tally.items():
        p, se = sites.clustered_share(g["hits"], g["tests"])
        f, fse = sites.share(g["fw"], studies)
        r = np.concatenate(g["r"])
        line = "isrsa %s %s %s: p<=0.05 %.3f (se %.3f)  fwe %.3f (se %.3f)  mean r %.4f" % (
            design, mod, "-block SITE" if null == "block" else "relabel", p, se, f, fse, np.mean(r))
        if nboot > 0:
            hd, hse = sites.clustered_share(g["held"], g["tests"])
            sd = r.std(ddof=1)
            line += "  boot held 0 %.3f (se %.3f) width %.2f" % (hd, hse, np.mean(np.concatenate(g["width"])) /
                                                                  (2 * 1.96 * sd) if sd > 0 else float("nan"))
        print(line + " [%d studies, nperm %s, nboot %d, seed %d]" % (studies, c["nperm"], nboot, seed), flush=True)
    for ln in sorted(set(coverage.WARNED.get(work, [])))[:5]:
        print("#   %s" % ln)


if __name__ == "__main__":
    main(sys.argv)
