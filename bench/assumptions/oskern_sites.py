#!/usr/bin/python3
"""Oskern's subject sign flips (the default -temporal_null subjects) with
subjects in sites that share a condition pattern, and the remedy: each
site's observations pooled as one subject (the site's label in the Subj
column), so that the sign flips flip whole sites.

  oskern_sites.py BINDIR WORK SEED STUDIES N SITES [KEY=VALUE...]
      -> the share of tests (windows) with P <= 0.05 (standard error over
         the studies) and the share of studies whose smallest PFWE over the
         windows is <= 0.05.

Every study draws new subjects: C conditions (a category model, the first
half against the second), two observations of each, W windows of one
sample and F features; each observation is standard normal noise, plus the
site's pattern, h times a standard normal value per condition, window and
feature, drawn anew for every site and study (a site's own stimulus set,
a family's shared response).  Nothing follows the model.  The run is
bench/oskern/neighborhood_null.py's (-metric corr, -compare spearman, the
feature axis only), its results read by that bench's reader.

KEYs [defaults]:
  h       the site pattern's standard deviation [0.7]
  C, W, F conditions, windows, features [6, 16, 24]
  means   1: the remedy, a site's observations as one subject's [0]
Oskern's default -nperm (10000; the exact group when it is smaller) and
seed.
"""
import argparse
import os
import shutil
import sys

import numpy as np

import sites

sys.path.insert(0, os.path.join(sites.HERE, "..", "oskern"))
import neighborhood_null  # noqa: E402

DEFAULTS = dict(h="0.7", C="6", W="16", F="24", means="0")


def write_study(work, rng, n, site, C, W, F, h, means):
    conds = ["c%d" % i for i in range(C)]
    os.makedirs(os.path.join(work, "obs"))
    share = h * rng.standard_normal((site.max() + 1, C, W, F))
    rows = ["Subj Observation Condition InputFile"]
    for s in range(n):
        subj = "site%02d" % site[s] if means else "s%02d" % s
        for i, c in enumerate(conds):
            for p in ("r1", "r2"):
                m = rng.standard_normal((W, F)) + share[site[s], i]
                name = "obs/s%02d_%s_%s.1D" % (s, c, p)
                np.savetxt(os.path.join(work, name), m, fmt="%.5f")
                rows.append("%s o%02d%s%s %s %s" % (subj, s, c, p, c, name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(work, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n")
        f.write("".join("%d %d s t%d\n" % (t, t, t) for t in range(W)))
    with open(os.path.join(work, "mcond.txt"), "w") as f:
        f.write("ConditionIndex Condition\n" + "".join("%d %s\n" % (i, c) for i, c in enumerate(conds)))
    g = np.arange(C) >= C // 2
    np.savetxt(os.path.join(work, "model.1D"), (g[:, None] != g[None, :]).astype(float), fmt="%g")
    with open(os.path.join(work, "feat%d.txt" % F), "w") as f:
        f.write("feature_label\n" + "".join("f%d\n" % j for j in range(F)))


def main(argv):
    if len(argv) < 7:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    seed, studies, n, nsites = (int(v) for v in argv[3:7])
    c = dict(DEFAULTS)
    for item in argv[7:]:
        k, _, v = item.partition("=")
        if k not in c:
            raise SystemExit("unknown key " + k)
        c[k] = v
    C, W, F, h, means = int(c["C"]), int(c["W"]), int(c["F"]), float(c["h"]), c["means"] == "1"
    os.environ.update(sites.env())
    site = sites.layout(n, nsites)
    a = argparse.Namespace(compare="spearman", axis=True)
    hits, fw = [], 0
    for st in range(studies):
        w = os.path.join(work, "study")
        shutil.rmtree(w, ignore_errors=True)
        os.makedirs(os.path.join(w, "out"))
        write_study(w, np.random.default_rng([seed, st]), n, site, C, W, F, h, means)
        got = neighborhood_null.run_one(bindir, w, a, "corr", F)
        if got is None:
            raise SystemExit("Oskern refused the study in %s" % w)
        fw += int(got[0])
        hits.append(got[1] * W)
    p, se = sites.clustered_share(hits, [W] * studies)
    f, fse = sites.share(fw, studies)
    print("oskern signflip n=%d sites=%d %s h=%s C=%d W=%d F=%d: P<=0.05 %.3f (se %.3f)  fwe %.3f (se %.3f) "
          "[%d studies, seed %d]" % (n, nsites, "site-pooled subjects" if means else "subjects", c["h"], C, W, F, p,
                                     se, f, fse, studies, seed), flush=True)
    shutil.rmtree(os.path.join(work, "study"), ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
