#!/usr/bin/python3
"""Values without data inside a subject's data at a location, through
Quorrel, Oskern and Pammick: the shapes the programs now judge value by
value (docs/methods.md, 'Where each subject has data'), on null data and
with an effect, and the designs where a repeated value is data.

  values_without_data.py isrsa    BINDIR WORK SEED N F [KEY=VALUE...]
      IS-RSA over ROI mean series of int16 values at a baseline (base),
      T points, R regions of V voxels a run; every subject carries the
      stimulus at a gain of its own and, with eff > 0, a part that follows
      its score; the F oldest (the highest scores) hold no data over span
      points at every region: kind=padded, the last span points 0 (a
      recording that ended early, padded); kind=last, the same points
      repeating the last value recorded; kind=stretch, span points 0 from
      point T/4 on (a dropout).  The model is score:nn, the test the
      default relabellings (and -bootstrap limits with nboot > 0); zc=1
      adds -zcensor.  -> the estimate against numpy over the values with
      data (the subjects the run reports, the time points they all hold:
      the largest difference), with eff > 0 the share of the limits that
      held the mean of that value over the cell's regions (standard error
      over the runs), with eff = 0 the share of the regions' tests with
      p <= 0.05 and of runs whose smallest family-wise p is <= 0.05, the
      counts the run reported and the runs that warned.
  runs     BINDIR WORK SEED N F [KEY=VALUE...]
      the same design in 3 runs (-run_column, -run_analysis separate): the
      F oldest hold no data over the last span points of run r1 (kind as
      above); the rows of r1 and MEAN.
  classic  BINDIR WORK SEED N F [KEY=VALUE...]
      classic RSA, K conditions whose patterns share one (a common
      response, as of a task against rest), V voxels a region, R regions a
      run; the F first subjects' condition 0 holds 0 at frac of every
      region's voxels (a condition image masked otherwise), no relation to
      the category model (null; condition 0 in a category of the first
      small conditions, so that a condition far from every other reads as
      one of that category's).  -> the share of tests with p <= 0.05 and
      of runs whose smallest family-wise p is <= 0.05 (the default sign
      flips), the subjects' counts, the runs that warned.
  integer  BINDIR WORK SEED N [KEY=VALUE...]
      classic RSA on betas rounded to step (integers at step 1) of about
      one to two steps' spread at regions of V voxels, where a condition's
      few values are often all equal: the share of subject patterns left
      out (of N x R a run), of runs that warned that a subject lacks a
      condition, and of tests with p <= 0.05 (null).
  oskern   BINDIR WORK SEED N F [KEY=VALUE...]
      Oskern -metric corr, C conditions of 2 trials, W windows of one
      sample, P features whose patterns share one; the F first subjects'
      condition 0 holds 0 at frac of the features in every window; a
      two-group model (the first small conditions, condition 0 among them,
      against the others), the default sign flips.  -> the share of windows with p <= 0.05, of runs
      whose smallest family-wise p is <= 0.05, and of runs that warned of
      unequal noise (or signal-to-noise) between the conditions.
  pammick  BINDIR WORK SEED N [KEY=VALUE...]
      Pammick's one-sample sign flips on maps of differences of counts
      (Poisson(lam) less Poisson(lam), integers whose commonest value is
      0), 1,000 voxels: the share of runs whose log warns that subjects
      hold exactly 0, of voxels with p <= 0.05 and of runs whose smallest
      family-wise p is <= 0.05.

Standard errors are over the runs (regions of one run share its subjects)
or binomial where the tests are independent.  Each run has a seed of its
own (SEED, run), printed with the line.

KEYs [defaults]: runs, regions (R), voxels (V), T, base, sd, span, kind,
eff, nperm [500], nboot [0], zc [0]; classic and integer: K, frac, step,
small; oskern: C, W, P, frac, small; pammick: lam.
"""
import os
import sys

import numpy as np
from scipy.stats import rankdata

import sites
import coverage

DEFAULTS = {
    "isrsa": dict(runs="100", regions="10", voxels="4", T="200", base="800", sd="20", span="40", kind="padded",
                  eff="0", nperm="500", nboot="0", zc="0"),
    "runs": dict(runs="100", regions="10", voxels="4", T="60", base="800", sd="20", span="15", kind="padded",
                 eff="0", nperm="500", nboot="0", zc="0"),
    "classic": dict(runs="300", regions="10", voxels="20", K="8", frac="0.7", nperm="1000", small="2"),
    "integer": dict(runs="100", regions="10", voxels="5", K="8", step="1", nperm="0"),
    "oskern": dict(runs="200", C="12", W="4", P="36", frac="0.7", nperm="500", small="2"),
    "pammick": dict(runs="300", lam="2", nperm="500"),
}


def spearman(a, b):
    ra, rb = rankdata(a) - (len(a) + 1) / 2.0, rankdata(b) - (len(b) + 1) / 2.0
    return float(ra @ rb / np.sqrt((ra @ ra) * (rb @ rb)))


def nn_model(score):
    """score:nn over the subjects given: 1 - |rank difference| / its largest."""
    u = rankdata(score)
    d = np.abs(u[:, None] - u[None, :])
    return 1.0 - d / d.max()


def gap_points(kind, T, span):
    return np.arange(T - span, T) if kind in ("padded", "last") else np.arange(T // 4, T // 4 + span)


def fill_gap(x, kind, pts):
    """x (... x T) with no data at pts: 0, or the last value recorded before them repeated."""
    x = x.copy()
    x[..., pts] = x[..., pts[0] - 1][..., None] if kind == "last" else 0.0
    return x


def isrsa_series(rng, n, R, V, T, base, sd, eff, score, stim):
    """int16 data: baseline, the stimulus at a subject's gain, with eff the part that follows the score."""
    out = np.empty((n, R, V, T))
    for s in range(n):
        g = rng.uniform(0.5, 1.5, (R, 1, 1))
        sig = g * (stim[0] + eff * score[s] * stim[1])
        out[s] = np.round(base + sd * (sig + rng.standard_normal((R, V, T))))
    return out


def kept_and_points(mean, F, pts, T):
    """What the program forms at a region: numpy's choice over the values with data, the F subjects
    lacking pts (the values without data) -- they stay, and the others lose pts, where n x (T - span)
    keeps more values than (n - F) x T; else they leave."""
    n = mean.shape[0]
    if F == 0:
        return np.arange(n), np.arange(T)
    if n * (T - len(pts)) >= (n - F) * T:  # on a tie they stay
        return np.arange(n), np.setdiff1d(np.arange(T), pts)
    return np.arange(F, n), np.arange(T)


def isrsa(bindir, work, seed, n, F, c):
    R, V, T, runs = int(c["regions"]), int(c["voxels"]), int(c["T"]), int(c["runs"])
    base, sd, span, eff, kind = float(c["base"]), float(c["sd"]), int(c["span"]), float(c["eff"]), c["kind"]
    pts = gap_points(kind, T, span)
    # (a recording padded with its last value holds one value from that value on: span + 1 points)
    lacks = np.arange(pts[0] - 1, T) if kind == "last" else pts
    atlas = np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1)
    coverage.save(os.path.join(work, "atlas.nii"), atlas)
    diff, hits, tests, fw, held, warned, counts, vals, los, his = 0.0, [], [], 0, [], 0, set(), [], [], []
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        score = rng.uniform(20, 70, n)
        order = np.argsort(-score)  # the F oldest first
        score = score[order]
        stim = np.random.default_rng([seed, 99]).standard_normal((2, 1, 1, T))  # one stimulus for every run
        data = isrsa_series(rng, n, R, V, T, base, sd, eff, score, stim)
        rows = ["Subj score InputFile"]
        for s in range(n):
            d = fill_gap(data[s], kind, pts) if s < F else data[s]
            coverage.save(os.path.join(work, "s%02d.nii" % s), d.astype(np.int16)[:, :, None, :])
            rows.append("sub%02d %.6f s%02d.nii" % (s, score[s], s))
        with open(os.path.join(work, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        argv = [os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model", "m",
                "score:nn", "-nperm", c["nperm"], "-seed", str(seed * 1000 + k), "-prefix", "r", "-no_dset",
                "-overwrite"]
        if int(c["nboot"]) > 0:
            argv += ["-bootstrap", c["nboot"]]
        if c["zc"] == "1":
            argv += ["-zcensor"]
        r = coverage.run(argv, work)
        warned += "values without data" in r.stderr
        t = coverage.read_table(os.path.join(work, "r.rsa.1D"))
        value = np.empty(R)
        for g in range(R):
            mean = data[:, g].mean(1)  # the data without the gaps
            keep, points = kept_and_points(mean, F, lacks, T)
            iu = np.triu_indices(keep.size, 1)
            value[g] = spearman(np.corrcoef(mean[keep][:, points])[iu], nn_model(score[keep])[iu])
        if "nsubj" in t:
            counts.update(int(x) for x in t["nsubj"])
        diff = max(diff, float(np.max(np.abs(t["m_r"] - value))))
        vals.append(value)
        if int(c["nboot"]) > 0:
            los.append(t["m_bootLo"]), his.append(t["m_bootHi"])
        hits.append(int(np.sum(t["m_p"] <= sites.LEVEL))), tests.append(R)
        fw += int(np.min(t["m_pfwe"]) <= sites.LEVEL)
    line = "isrsa n=%d F=%d kind=%s span=%d of T=%d base=%g eff=%g zc=%s: estimate-numpy max %.6f" % (
        n, F, kind, span, T, base, eff, c["zc"], diff)
    if int(c["nboot"]) > 0:
        vals, los, his = np.array(vals), np.array(los), np.array(his)
        truth = vals.mean()
        h = (los <= truth) & (truth <= his)
        cov, cse = sites.clustered_share(h.sum(1), [R] * runs)
        line += "; limits held the value %.3f (se %.3f), truth %.4f" % (cov, cse, truth)
    if eff == 0:
        p, pse = sites.clustered_share(hits, tests)
        f, fse = sites.share(fw, runs)
        line += "; p<=0.05 %.3f (se %.3f) of %d, fwe %.3f (se %.3f) of %d runs" % (p, pse, sum(tests), f, fse, runs)
    print(line + "; nsubj %s; %d of %d runs warned [%d regions of %d voxels, nperm %s, nboot %s, seed %d]" % (
        "/".join(str(x) for x in sorted(counts)) or "-", warned, runs, R, V, c["nperm"], c["nboot"], seed), flush=True)


def runs_mode(bindir, work, seed, n, F, c):
    R, V, T, runs = int(c["regions"]), int(c["voxels"]), int(c["T"]), int(c["runs"])
    base, sd, span, eff, kind = float(c["base"]), float(c["sd"]), int(c["span"]), float(c["eff"]), c["kind"]
    pts = gap_points(kind, T, span)
    lacks = np.arange(pts[0] - 1, T) if kind == "last" else pts
    atlas = np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1)
    coverage.save(os.path.join(work, "atlas.nii"), atlas)
    diff, hits, tests, fw, warned = 0.0, {"r1": [], "MEAN": []}, [], {"runs": 0, "MEAN": 0}, 0
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        score = np.sort(rng.uniform(20, 70, n))[::-1]
        stim = np.random.default_rng([seed, 99]).standard_normal((3, 2, 1, 1, T))
        data = [isrsa_series(rng, n, R, V, T, base, sd, eff, score, stim[q]) for q in range(3)]
        rows = ["Subj run score InputFile"]
        for s in range(n):
            for q in range(3):
                d = fill_gap(data[q][s], kind, pts) if s < F and q == 1 else data[q][s]
                coverage.save(os.path.join(work, "s%02d_%d.nii" % (s, q)), d.astype(np.int16)[:, :, None, :])
                rows.append("sub%02d r%d %.6f s%02d_%d.nii" % (s, q, score[s], s, q))
        with open(os.path.join(work, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        argv = [os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model", "m",
                "score:nn", "-run_column", "run", "-run_analysis", "separate", "-nperm", c["nperm"], "-seed",
                str(seed * 1000 + k), "-prefix", "r", "-no_dset", "-overwrite"]
        r = coverage.run(argv, work)
        warned += "values without data" in r.stderr
        with open(os.path.join(work, "r.rsa.1D")) as f:
            got = {(int(v[0]), v[3]): v for v in (ln.split() for ln in f if ln.strip() and not ln.startswith("#"))}
        for g in range(R):
            mean = data[1][:, g].mean(1)
            keep, points = kept_and_points(mean, F, lacks, T)
            iu = np.triu_indices(keep.size, 1)
            want = spearman(np.corrcoef(mean[keep][:, points])[iu], nn_model(score[keep])[iu])
            diff = max(diff, abs(float(got[g + 1, "r1"][5]) - want))
        for row in ("r1", "MEAN"):
            p = np.array([float(got[g + 1, row][6]) for g in range(R)])
            hits[row].append(int(np.sum(p <= sites.LEVEL)))
        # the family-wise p of the run rows (one family over the runs and regions) and of MEAN
        fw["runs"] += int(min(float(got[g + 1, "r%d" % q][8]) for g in range(R) for q in range(3)) <= sites.LEVEL)
        fw["MEAN"] += int(min(float(got[g + 1, "MEAN"][8]) for g in range(R)) <= sites.LEVEL)
        tests.append(R)
    line = "runs n=%d F=%d kind=%s span=%d of T=%d in r1: r1 estimate-numpy max %.6f" % (n, F, kind, span, T, diff)
    if eff == 0:
        for row, fam in (("r1", "runs"), ("MEAN", "MEAN")):
            p, pse = sites.clustered_share(hits[row], tests)
            f, fse = sites.share(fw[fam], runs)
            line += "; %s p<=0.05 %.3f (se %.3f), fwe (%s) %.3f (se %.3f)" % (row, p, pse, fam, f, fse)
    print(line + "; %d of %d runs warned [%d runs of %d regions, nperm %s, seed %d]" % (
        warned, runs, runs, R, c["nperm"], seed), flush=True)


def classic_data(rng, n, R, V, K, F, frac, step=None, share=1.5):
    """Condition patterns sharing one, no category structure; the F first subjects' condition 0 at 0 at
    frac of every region's voxels."""
    out = np.empty((n, R, V, K))
    for s in range(n):
        common = rng.standard_normal((R, V, 1))
        d = share * common + rng.standard_normal((R, V, K))
        if step is not None:
            d = np.round(d * 0.6) * step
        if s < F:
            cut = int(round(frac * V))
            for g in range(R):
                d[g, rng.choice(V, cut, replace=False), 0] = 0.0
        out[s] = d
    return out


def classic_run(bindir, work, seed, k, data, c, extra=()):
    n, R, V, K = data.shape
    cat = np.arange(K) >= int(c.get("small", K // 2))  # the category of condition 0: the first small conditions
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    coverage.save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    rows = ["Subj InputFile"]
    for s in range(n):
        coverage.save(os.path.join(work, "s%02d.nii" % s), data[s][:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    argv = [os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-model_mat", "m", "cat.1D", "-nperm", c["nperm"], "-seed", str(seed * 1000 + k), "-prefix", "r",
            "-no_dset", "-overwrite"] + list(extra)
    r = coverage.run(argv, work)
    return r.stderr, coverage.read_table(os.path.join(work, "r.rsa.1D"))


def classic(bindir, work, seed, n, F, c):
    R, V, K, runs, frac = int(c["regions"]), int(c["voxels"]), int(c["K"]), int(c["runs"]), float(c["frac"])
    hits, fw, warned, counts = [], 0, 0, set()
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        err, t = classic_run(bindir, work, seed, k, classic_data(rng, n, R, V, K, F, frac), c)
        warned += "values without data" in err or "lacks one condition" in err
        counts.update(int(x) for x in t.get("nsubj", [n]))
        hits.append(int(np.sum(t["m_p"] <= sites.LEVEL)))
        fw += int(np.min(t["m_pfwe"]) <= sites.LEVEL)
    p, pse = sites.share(sum(hits), runs * R)  # the regions are independent studies
    f, fse = sites.share(fw, runs)
    print("classic n=%d F=%d frac=%g of V=%d K=%d: p<=0.05 %.3f (se %.3f) of %d, fwe %.3f (se %.3f) of %d runs; "
          "nsubj %s; %d of %d runs warned [%d regions, nperm %s, seed %d]" % (
              n, F, frac, V, K, p, pse, runs * R, f, fse, runs, "/".join(str(x) for x in sorted(counts)), warned,
              runs, R, c["nperm"], seed), flush=True)


def integer(bindir, work, seed, n, c):
    R, V, K, runs, step = int(c["regions"]), int(c["voxels"]), int(c["K"]), int(c["runs"]), float(c["step"])
    left, lacks, hits, tested = 0, 0, 0, 0
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        err, t = classic_run(bindir, work, seed, k, classic_data(rng, n, R, V, K, 0, 0.0, step=step), c)
        lacks += "lacks one condition" in err
        left += int(np.sum(n - t["nsubj"])) if "nsubj" in t else 0
        ok = np.isfinite(t["m_p"])
        hits += int(np.sum(t["m_p"][ok] <= sites.LEVEL))
        tested += int(ok.sum())
    a, ase = sites.share(left, runs * R * n)
    w, wse = sites.share(lacks, runs)
    p, pse = sites.share(hits, tested)
    print("integer n=%d V=%d K=%d step=%g: subject patterns left out %.5f (se %.5f) of %d; runs warned that a "
          "subject lacks a condition %.3f (se %.3f) of %d; Student t p<=0.05 %.3f (se %.3f) of %d [seed %d]" % (
              n, V, K, step, a, ase, runs * R * n, w, wse, runs, p, pse, tested, seed), flush=True)


def oskern(bindir, work, seed, n, F, c):
    C, W, P, runs, frac = int(c["C"]), int(c["W"]), int(c["P"]), int(c["runs"]), float(c["frac"])
    os.makedirs(os.path.join(work, "obs"), exist_ok=True)
    with open(os.path.join(work, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n" + "".join("%d %d s t%d\n" % (t, t, t) for t in range(W)))
    with open(os.path.join(work, "feat.txt"), "w") as f:
        f.write("feature_label\n" + "".join("f%d\n" % k for k in range(P)))
    half = np.arange(C) < int(c["small"])  # condition 0's group: the first small conditions
    np.savetxt(os.path.join(work, "model.1D"), (half[:, None] != half[None, :]).astype(float), fmt="%g")
    with open(os.path.join(work, "mcond.txt"), "w") as f:
        f.write("ConditionIndex Condition\n" + "".join("%d c%02d\n" % (i, i) for i in range(C)))
    hits, fw, noise, warned = [], 0, 0, 0
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        rows = ["Subj Observation Condition InputFile"]
        for s in range(n):
            common = rng.standard_normal((W, P))
            cut = rng.choice(P, int(round(frac * P)), replace=False)
            for cond in range(C):
                for rep in range(2):
                    m = 1.5 * common + rng.standard_normal((W, P))
                    if s < F and cond == 0:
                        m[:, cut] = 0.0
                    name = "obs/s%02d_c%02d_%d.1D" % (s, cond, rep)
                    np.savetxt(os.path.join(work, name), m, fmt="%.5f")
                    rows.append("s%02d o%02d%d c%02d %s" % (s, cond, rep, cond, name))
        with open(os.path.join(work, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        argv = [os.path.join(bindir, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt", "-feature_axis",
                "feat.txt", "-metric", "corr", "-model_mat", "model.1D", "-model_conditions", "mcond.txt", "-nperm",
                c["nperm"], "-seed", str(seed * 1000 + k), "-prefix", "out/r", "-overwrite", "-subject_matrices", "no"]
        os.makedirs(os.path.join(work, "out"), exist_ok=True)
        r = coverage.run(argv, work)
        noise += "noise differs" in r.stderr or "signal-to-noise differs" in r.stderr
        warned += "without data at some features" in r.stderr
        rows = [ln.split() for ln in open(os.path.join(work, "out", "r.trdm.inference.1D"))
                if ln.strip() and not ln.startswith("#")][1:]
        p = np.array([float(v[-3]) for v in rows])
        pf = np.array([float(v[-1]) for v in rows])
        hits.append(int(np.sum(p <= sites.LEVEL)))
        fw += int(np.nanmin(pf) <= sites.LEVEL) if np.any(np.isfinite(pf)) else 0
    p, pse = sites.clustered_share(hits, [W] * runs)
    f, fse = sites.share(fw, runs)
    q, qse = sites.share(noise, runs)
    print("oskern corr n=%d F=%d frac=%g of P=%d C=%d W=%d: p<=0.05 %.3f (se %.3f) of %d windows, fwe %.3f (se "
          "%.3f) of %d runs; runs warned of unequal noise or signal %.3f (se %.3f); %d runs said features were left "
          "out [nperm %s, seed %d]" % (n, F, frac, P, C, W, p, pse, W * runs, f, fse, runs, q, qse, warned,
                                       c["nperm"], seed), flush=True)


def pammick(bindir, work, seed, n, c):
    import pammick_null as pn
    runs, lam = int(c["runs"]), float(c["lam"])
    warned, hits, tests, fw = 0, 0, 0, 0
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        maps = (rng.poisson(lam, (n,) + pn.SHAPE) - rng.poisson(lam, (n,) + pn.SHAPE)).astype(np.float32)
        pn.save(os.path.join(work, "a.nii"), np.moveaxis(maps, 0, -1))
        d, log = pn.pammick(bindir, work, ["-conditions", "1", "-stat", "onesample", "-brickwise", "-input", "a.nii"],
                            seed * 1000 + k)
        warned += "hold exactly 0 while the others have data" in log
        p, pf = d[:, 2], d[:, 3]
        hits += int(np.sum(p <= sites.LEVEL))
        tests += p.size
        fw += int(np.min(pf) <= sites.LEVEL)
    w, wse = sites.share(warned, runs)
    p, pse = sites.share(hits, tests)
    f, fse = sites.share(fw, runs)
    print("pammick onesample n=%d differences of Poisson(%g) counts: runs warned of subjects at 0 %.3f (se %.3f) of "
          "%d; p<=0.05 %.4f (se %.4f) of %d voxels, fwe %.3f (se %.3f) [%d relabellings, seed %d]" % (
              n, lam, w, wse, runs, p, pse, tests, f, fse, pn.NITER, seed), flush=True)


def main(argv):
    if len(argv) < 5 or argv[1] not in DEFAULTS:
        raise SystemExit(__doc__)
    mode, bindir, work, seed = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3]), int(argv[4])
    counts = 2 if mode in ("isrsa", "runs", "classic", "oskern") else 1
    nums = [int(a) for a in argv[5:5 + counts]]
    c = sites.options(DEFAULTS[mode], argv[5 + counts:])
    os.makedirs(work, exist_ok=True)
    coverage.ENV = sites.env()
    if mode == "isrsa":
        isrsa(bindir, work, seed, nums[0], nums[1], c)
    elif mode == "runs":
        runs_mode(bindir, work, seed, nums[0], nums[1], c)
    elif mode == "classic":
        classic(bindir, work, seed, nums[0], nums[1], c)
    elif mode == "integer":
        integer(bindir, work, seed, nums[0], c)
    elif mode == "oskern":
        oskern(bindir, work, seed, nums[0], nums[1], c)
    else:
        pammick(bindir, work, seed, nums[0], c)


if __name__ == "__main__":
    main(sys.argv)
