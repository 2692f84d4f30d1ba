#!/usr/bin/python3
"""Per-subject maps that share subjects: each subject's leave-one-out ISC
within its own group (the correlation of its series with the mean of the
other members' series, as Dravik's -isc_method loo forms it), as a Fisher z
map per subject, fed to Pammick's two-sample test; and the remedies: the
same maps against the mean of all the other subjects, both groups
together, and Dravik's own group relabelling (-nperm) of the series.

  shared_maps.py BINDIR WORK SEED STUDIES N [KEY=VALUE...]
      -> per test: the share of voxels with p <= 0.05 (standard error over
         the studies) and the share of studies with a family-wise p <= 0.05.

Every study draws two groups of N subjects from one population: at every
voxel a shared signal (standard normal over T points, anew per voxel and
study) that each subject carries at a loading (0.7 for everyone, or its own
from 0.2 to 1.2 per voxel), plus white noise; 1,000 independent voxels (10
x 10 x 10, bench/pammick_null's grid).  The groups do not differ.  The
first study's within-group maps are checked against Dravik's leave-one-out
Fisher mean ISC of each group (the bench stops when they differ by more
than 1e-5).

KEYs [defaults]:
  T        time points [100]
  loading  equal or own [equal]
  maps     within (each group's own mean), all (the mean of every other
           subject) or dravik (no maps: Dravik -nperm on the series, loo
           and pairwise Fisher means) [within]
  nperm    Dravik -nperm [500]
"""
import os
import shutil
import sys

import numpy as np

import sites
import coverage
import dravik_null
import pammick_null

DEFAULTS = dict(T="100", loading="equal", maps="within", nperm="500")


def loo_z(x, members, others):
    """Fisher z of each member's correlation with the mean of the others in
    'others' (itself left out), over the last axis; x in float32 as the
    datasets hold it, sums in double."""
    x = x.astype(np.float32).astype(np.float64)
    out = []
    for i in members:
        rest = [j for j in others if j != i]
        m = x[rest].mean(0).astype(np.float32).astype(np.float64)
        a = x[i] - x[i].mean(-1, keepdims=True)
        b = m - m.mean(-1, keepdims=True)
        r = (a * b).sum(-1) / np.sqrt((a * a).sum(-1) * (b * b).sum(-1))
        out.append(np.arctanh(r))
    return np.array(out)


def write_series(work, x, groups):
    rows = ["Subj Group InputFile"]
    for s in range(x.shape[0]):
        coverage.save(os.path.join(work, "s%02d.nii" % s), x[s])
        rows.append("sub%02d %s s%02d.nii" % (s, groups[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def dravik(bindir, work, method, seed, extra):
    coverage.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-isc_method", method, "-summary",
                  "fisher_mean", "-seed", str(seed), "-prefix", "out.nii", "-quiet", "-progress", "off",
                  "-overwrite"] + extra, work)
    return dravik_null.read_out(os.path.join(work, "out.nii"))


def check(bindir, work, x, n, groups):
    """The within-group maps' Fisher means equal Dravik's loo ISC per group."""
    write_series(work, x, groups)
    out = dravik(bindir, work, "loo", 1, [])
    for g, mem in (("A", range(n)), ("B", range(n, 2 * n))):
        mine = np.tanh(loo_z(x, list(mem), list(mem)).mean(0)).reshape(-1)
        theirs = out["ISC_" + g]
        if np.max(np.abs(mine - theirs)) > 1e-5:
            raise SystemExit("FAIL the within-group maps of %s differ from Dravik's loo ISC by %.3g"
                             % (g, np.max(np.abs(mine - theirs))))
        print("#   group %s: within-group maps' Fisher mean matches Dravik's loo ISC within %.1e" % (
            g, np.max(np.abs(mine - theirs))))


def main(argv):
    if len(argv) < 6:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    seed, studies, n = (int(v) for v in argv[3:6])
    o = dict(DEFAULTS)
    for item in argv[6:]:
        k, _, v = item.partition("=")
        if k not in o:
            raise SystemExit("unknown key " + k)
        o[k] = v
    T = int(o["T"])
    coverage.ENV = sites.env()
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    groups = ["A"] * n + ["B"] * n
    A, B, ALL = list(range(n)), list(range(n, 2 * n)), list(range(2 * n))
    tests = ("pooled", "unpooled") if o["maps"] != "dravik" else ("dravik loo", "dravik pairwise")
    tally = {t: [[], [], 0] for t in tests}
    shape = pammick_null.SHAPE
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        shared = rng.standard_normal(shape + (T,))
        load = np.full((2 * n,) + shape + (1,), 0.7) if o["loading"] == "equal" else \
            rng.uniform(0.2, 1.2, (2 * n,) + shape + (1,))
        x = (load * shared + rng.standard_normal((2 * n,) + shape + (T,))).astype(np.float32)
        if st == 0:
            check(bindir, work, x, n, groups)
        res = {}
        if o["maps"] == "dravik":
            write_series(work, x, groups)
            for method in ("loo", "pairwise"):
                out = dravik(bindir, work, method, 1 + st, ["-nperm", o["nperm"]])
                res["dravik " + method] = (out["P_A-B"], out["PFWE_A-B"])
        else:
            za = loo_z(x, A, A if o["maps"] == "within" else ALL)
            zb = loo_z(x, B, B if o["maps"] == "within" else ALL)
            pammick_null.save(os.path.join(work, "a.nii"), np.moveaxis(za, 0, -1))
            pammick_null.save(os.path.join(work, "b.nii"), np.moveaxis(zb, 0, -1))
            for t in tests:
                d, _ = pammick_null.pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii",
                                                           "-input", "b.nii", "-stat", "twosample", "-method",
                                                           "shuffle", "-contrast", "1", "2"]
                                            + (["-unpooled"] if t == "unpooled" else []), seed * 100003 + st)
                res[t] = (d[:, 14], d[:, 15])  # the contrast's p and family-wise p
        for t, (p, pf) in res.items():
            tally[t][0].append(int(np.sum(p <= sites.LEVEL))), tally[t][1].append(p.size)
            tally[t][2] += int(np.min(pf) <= sites.LEVEL)
    for t, (hits, tests_, fw) in tally.items():
        p, se = sites.clustered_share(hits, tests_)
        f, fse = sites.share(fw, studies)
        print("shared maps %s n=%d+%d T=%d loading=%s %s: p<=0.05 %.3f (se %.4f)  fwe %.3f (se %.3f) "
              "[%d studies, seed %d]" % (o["maps"], n, n, T, o["loading"], t, p, se, f, fse, studies, seed),
              flush=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
