#!/usr/bin/python3
"""Coverage of Quorrel's IS-RSA -bootstrap limits where subjects differ and
effects come near the bound, by simulation through the program.

A study is one Quorrel run: n new subjects with their scores (uniform on
0-1, two columns: score and s2), whose regions carry one series of T points
each.  Region r of subject i carries

  nn designs     g_ir a (score_i u + (1 - score_i) v) + b (s2_i u2 + (1 - s2_i) v2) + sigma_i e_irt
  annak designs  g_ir c + exp(-a (score_i - 0.5)) sigma_i e_irt

(u, v, u2, v2, c fixed patterns: the same stimulus in every study), and
the models are score:nn and s2:nn, or score:annak and s2:annak (s2 without
an effect there).  The subjects differ by variant:

  alike    gains g = 1, sigma = 1, normal noise
  lognorm  gains log-normal (sd 0.5 of log g), anew in every region
  snr      sigma_i log-uniform on 0.5-2 (one per subject)
  t3       noise t with 3 degrees of freedom (unit variance)
  skew     noise a centred chi-square with 2 degrees of freedom (skewness 2, unit variance)
  outlier  one subject with 5 times the noise
  shared   s2 = (score + w) / 2 with w uniform (s2 correlated 0.71 with
           score), so the two models share a part

Each run asks for the model r, the contrast score-s2, the two-model
commonality and, in a second run on the same data, the -model_joint
coefficients, all with -bootstrap NBOOT.  The regions of a run share its
subjects and scores, so the runs are the clusters of the standard errors.

Two truths are scored.  The r of a model that ranks the subjects (nn,
annak) grows with the group, as a leave-one-out accuracy does (a group's
ranks are a noisy copy of the population's order): "held" scores the
limits against the mean estimate of the cell's studies, the value of a
group of that size; after "|" against the population value (the mean
estimate of runs of POP_N subjects).

Usage: isrsa_subjects.py BINDIR WORKDIR [DESIGN ...] [-jobs J] [-runs R] [-sizes 6,8,...] [-seed K]
       isrsa_subjects.py -summary OUTPUT   (the figures of docs/methods.md from a run's output)
  DESIGN  a rule and a variant, e.g. nn_alike annak_t3, or a rule (nn, annak)
          for all its variants; all when none is named
  -runs   studies per cell (RUNS, each of REGIONS regions)
  -sizes  group sizes (SIZES; the variants other than alike and lognorm
          take those of SHORT_SIZES among them)
  -seed   K > 0 draws other studies (a fresh measurement of every cell)
Prints one line per interval and cell:
  design interval n effect truth held(se) own above width studies | population held(se)
where "own" is the share of studies whose limits held their own estimate,
"above" the share of misses with the truth above the upper limit and
"width" the mean width over 2 x 1.96 x the estimate's spread across studies.
"""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from coverage import read_table, save

NBOOT = 400
REGIONS = 5
T = 16
RUNS = 160
POP_N, POP_RUNS = 300, 4
SIZES = (6, 8, 12, 16, 20, 30, 40)
SHORT_SIZES = (6, 8, 12, 30, 40)  # the variants other than alike and lognorm
VARIANTS = ("alike", "lognorm", "snr", "t3", "skew", "outlier", "shared")
# Effects (a, b) of each rule: the full range for alike subjects and
# log-normal gains, a null, a moderate and a strong effect for the others.
EFFECTS = {
    "nn": ((0.0, 0.0), (1.0, 0.0), (2.0, 0.0), (4.0, 0.0), (16.0, 0.0), (2.0, 1.5)),
    "annak": ((0.0, 0.0), (1.0, 0.0), (2.0, 0.0), (4.0, 0.0)),
}
SHORT = {"nn": (0, 2, 4), "annak": (0, 2, 3)}
ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
# One fixed stimulus: the same patterns in every region and study.
U, V, U2, V2, COMMON = np.random.default_rng(17).standard_normal((5, T))


def noise(rng, variant, shape):
    if variant == "t3":
        return rng.standard_t(3, shape) / np.sqrt(3.0)
    if variant == "skew":
        return (rng.chisquare(2, shape) - 2.0) / 2.0
    return rng.standard_normal(shape)


def study_data(work, rng, n, rule, variant, a, b):
    os.makedirs(work, exist_ok=True)
    atlas = np.arange(1, REGIONS + 1, dtype=np.int16).reshape(REGIONS, 1, 1)
    save(os.path.join(work, "atlas.nii"), atlas)
    sc, s2 = rng.uniform(0, 1, n), rng.uniform(0, 1, n)
    if variant == "shared":
        s2 = 0.5 * (sc + s2)
    sigma = np.exp(rng.uniform(np.log(0.5), np.log(2.0), n)) if variant == "snr" else np.ones(n)
    if variant == "outlier":
        sigma[rng.integers(n)] = 5.0
    rows = ["Subj score s2 InputFile"]
    for s in range(n):
        g = np.exp(0.5 * rng.standard_normal((REGIONS, 1))) if variant == "lognorm" else np.ones((REGIONS, 1))
        e = sigma[s] * noise(rng, variant, (REGIONS, T))
        if rule == "annak":
            d = g * COMMON + np.exp(-a * (sc[s] - 0.5)) * e
        else:
            d = g * a * (sc[s] * U + (1 - sc[s]) * V) + b * (s2[s] * U2 + (1 - s2[s]) * V2) + e
        save(os.path.join(work, "s%02d.nii" % s), d.reshape(REGIONS, 1, 1, T))
        rows.append("sub%02d %.6f %.6f s%02d.nii" % (s, sc[s], s2[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def quorrel(bindir, work, prefix, args, seed, nboot):
    argv = ["nice", "-n", "10", os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-nperm", "0", "-seed", str(seed), "-prefix", prefix, "-no_dset", "-quiet", "-overwrite"]
    if nboot > 0:
        argv += ["-bootstrap", str(nboot)]
    r = subprocess.run(argv + args, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Quorrel exited with status %d in %s" % (r.returncode, work))
    return read_table(os.path.join(work, prefix + ".rsa.1D"))


def labels(rule):
    m1, m2 = ("sc", "s2") if rule == "nn" else ("ak", "a2")
    return m1, m2


def one_run(bindir, work, n, rule, variant, eff, seed, nboot):
    """{interval: (estimates, lower, upper)} of one study."""
    study_data(work, np.random.default_rng(seed), n, rule, variant, *eff)
    m1, m2 = labels(rule)
    models = ["-model", m1, "score:" + rule, "-model", m2, "s2:" + rule]
    t = quorrel(bindir, work, "r", models + ["-model_contrast", "%s-%s" % (m1, m2), "-contrast_hypothesis",
                                             "alignment", "-model_commonality", "%s,%s" % (m1, m2)], seed, nboot)
    j = quorrel(bindir, work, "j", models + ["-model_joint"], seed, nboot)
    names = [("r_" + m1, t, m1 + "_r", m1 + "_boot"), ("r_" + m2, t, m2 + "_r", m2 + "_boot"),
             ("contrast", t, "%s-%s_diff" % (m1, m2), "%s-%s_boot" % (m1, m2)),
             ("uniq_" + m1, t, "uniq_" + m1, "uniq_%s_boot" % m1), ("uniq_" + m2, t, "uniq_" + m2, "uniq_%s_boot" % m2),
             ("common", t, "common_%s_%s" % (m1, m2), "common_%s_%s_boot" % (m1, m2)),
             ("partialR2_" + m1, t, "partialR2_" + m1, "partialR2_%s_boot" % m1),
             ("partialR2_" + m2, t, "partialR2_" + m2, "partialR2_%s_boot" % m2),
             ("joint_b_" + m1, j, m1 + "_b", m1 + "_boot"), ("joint_b_" + m2, j, m2 + "_b", m2 + "_boot")]
    out = {}
    for lab, tab, e, bt in names:
        none = np.full(tab[e].size, np.nan)
        out[lab] = (tab[e], tab.get(bt + "Lo", none), tab.get(bt + "Hi", none))
    shutil.rmtree(work, ignore_errors=True)
    return out


def score(est, lo, hi, cluster, truth):
    ok = np.isfinite(est) & np.isfinite(lo) & np.isfinite(hi)
    est, lo, hi, cluster = est[ok], lo[ok], hi[ok], cluster[ok]
    held = (lo <= truth) & (truth <= hi)
    own = np.mean((lo <= est) & (est <= hi))
    above = np.sum(truth > hi) / max(1, np.sum(~held))
    ids = np.unique(cluster)
    m = np.array([held[cluster == c].mean() for c in ids])
    se = m.std(ddof=1) / np.sqrt(ids.size) if ids.size > 1 else np.nan
    sd = est.std(ddof=1)
    width = np.mean(hi - lo) / (2 * 1.96 * sd) if sd > 0 else np.nan
    return held.mean(), se, own, above, width, est.size


def cell(pool, bindir, work, n, rule, variant, eff, seed, runs, nboot):
    futs = [pool.submit(one_run, bindir, os.path.join(work, "run%04d" % k), n, rule, variant, eff,
                        seed * 10007 + k, nboot) for k in range(runs)]
    got = {}
    for k, f in enumerate(futs):
        for lab, (e, lo, hi) in f.result().items():
            g = got.setdefault(lab, [[], [], [], []])
            g[0].append(e), g[1].append(lo), g[2].append(hi), g[3].append(np.full(e.size, k))
    return {lab: [np.concatenate(x) for x in g] for lab, g in got.items()}


def effect_of(lab, eff):
    """Whether the interval's quantity has an effect in the design: the
    first model's parts and coefficient when a > 0, the second's when b > 0."""
    a, b = eff
    second = lab.endswith(("_s2", "_a2"))
    return (b > 0) if second else (a > 0)


GROUPS = (("model r", lambda lab, e: lab.startswith("r_")),
          ("contrast", lambda lab, e: lab == "contrast"),
          ("joint b", lambda lab, e: lab.startswith("joint_b_")),
          ("unique part and partial R2 of a model with an effect",
           lambda lab, e: lab.startswith(("uniq_", "partialR2_")) and effect_of(lab, e)),
          ("unique part and partial R2 of a model without one",
           lambda lab, e: lab.startswith(("uniq_", "partialR2_")) and not effect_of(lab, e)),
          ("common part", lambda lab, e: lab == "common"))


def summary(path):
    """Per group of intervals and group size: the range of the estimates'
    means, of "held", of the widths, the smallest "own", and the range of
    the population's "held" (the rows of docs/methods.md)."""
    rows = []
    for ln in open(path):
        w = ln.split()
        if not w or w[0].startswith("#"):
            continue
        eff = tuple(float(x) for x in w[3].split(","))
        held = float(w[5].split("(")[0])
        rows.append((w[0], w[1], int(w[2]), eff, float(w[4]), held, float(w[6]), float(w[8]), float(w[12].split("(")[0])))
    sizes = sorted({r[2] for r in rows})
    for name, pick in GROUPS:
        sel = [r for r in rows if pick(r[1], r[3])]
        if not sel:
            continue
        est = [r[4] for r in sel]
        print("%s: estimates %.2f-%.2f, widths %.2f-%.2f, own >= %.3f" % (
            name, min(est), max(est), min(r[7] for r in sel), max(r[7] for r in sel), min(r[6] for r in sel)))
        for n in sizes:
            at = [r for r in sel if r[2] == n]
            lowest = min(at, key=lambda r: r[5])
            plow = min(at, key=lambda r: r[8])
            print("  n %2d held %.3f-%.3f (lowest %s %s %g,%g)  population %.3f-%.3f (lowest %s %s %g,%g)" % (
                n, lowest[5], max(r[5] for r in at), lowest[0], lowest[1], *lowest[3], plow[8],
                max(r[8] for r in at), plow[0], plow[1], *plow[3]))


def main(argv):
    if len(argv) == 3 and argv[1] == "-summary":
        summary(argv[2])
        return
    jobs, runs, base, names, sizes = 6, RUNS, 0, [], SIZES
    it = iter(argv[3:])
    for a in it:
        if a == "-jobs":
            jobs = int(next(it))
        elif a == "-runs":
            runs = int(next(it))
        elif a == "-seed":
            base = 1000003 * int(next(it))
        elif a == "-sizes":
            sizes = tuple(int(v) for v in next(it).split(","))
        elif a in EFFECTS:
            names += ["%s_%s" % (a, v) for v in VARIANTS]
        elif "_" in a and a.split("_")[0] in EFFECTS and a.split("_", 1)[1] in VARIANTS:
            names.append(a)
        else:
            raise SystemExit(__doc__)
    if len(argv) < 3:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    names = names or ["%s_%s" % (r, v) for r in EFFECTS for v in VARIANTS]
    print("# design interval n effect truth held(se) own above width studies | population held(se)", flush=True)
    with ThreadPoolExecutor(jobs) as pool:
        for d in names:
            rule, variant = d.split("_", 1)
            effects = EFFECTS[rule]
            chosen = range(len(effects)) if variant in ("alike", "lognorm") else SHORT[rule]
            cell_sizes = sizes if variant in ("alike", "lognorm") else [n for n in sizes if n in SHORT_SIZES]
            for j in chosen:
                eff = effects[j]
                dseed = base + 7919 * (1 + list(EFFECTS).index(rule)) + 613 * VARIANTS.index(variant) + 31 * j
                pop = cell(pool, bindir, os.path.join(work, "%s_pop_e%d" % (d, j)), POP_N, rule, variant, eff, dseed,
                           POP_RUNS, 0)
                for n in cell_sizes:
                    res = cell(pool, bindir, os.path.join(work, "%s_n%d_e%d" % (d, n, j)), n, rule, variant, eff,
                               dseed + 101 * n, runs, NBOOT)
                    for lab, (est, lo, hi, cl) in res.items():
                        truth = float(np.nanmean(est))
                        held, se, own, above, width, S = score(est, lo, hi, cl, truth)
                        ptruth = float(np.nanmean(pop[lab][0]))
                        pheld, pse = score(est, lo, hi, cl, ptruth)[:2]
                        print("%-14s %-16s %2d %-10s %7.3f %.3f(%.3f) %.3f %.2f %.2f %d | %7.3f %.3f(%.3f)" % (
                            d, lab, n, "%g,%g" % eff, truth, held, se, own, above, width, S, ptruth, pheld, pse),
                            flush=True)


if __name__ == "__main__":
    main(sys.argv)
