#!/usr/bin/python3
"""Dravik where a subject's series holds a stretch of equal values inside it
(all-zero volumes over part of the run: a dropout, zero-filled or padded
volumes), and how often its rule takes a stretch of real data for one.

  dravik_stretches.py alarms BINDIR WORK SEED KIND T [KEY=VALUE...]
      -> data without any stretch (KIND int16: scanner integers of a
         baseline, a noise s.d. and an AR(1) coefficient; float: float32
         values, or rounded to a step): the share of subject series in
         which the rule found a stretch without data (false alarms, from
         the run's warning), with its standard error (a 95% upper bound of
         3 / series when none); with len=L one subject's series holds a
         stretch of L zeros at every voxel: the share of voxels where it
         was found.
  dravik_stretches.py boot BINDIR WORK SEED N K [KEY=VALUE...]
      -> per estimator at the voxels where K of the N subjects hold a
         stretch: the largest difference between Dravik's estimate and
         numpy's ISC of the data that remain (the subjects and time points
         the rule keeps), the mean of each, the share of voxels (each voxel
         a study) whose -nboot limits held the truth (the mean of numpy's
         ISC of the data that remain over those voxels) with its standard
         error and the width over what is needed; then the same where
         every subject has data; and how many stretch voxels kept their
         subjects (points dropped) or left them out.
  dravik_stretches.py perm BINDIR WORK SEED STUDIES N K [KEY=VALUE...]
      -> two groups of N/2 between which nothing differs, K of group A's
         subjects with a stretch: the share of tests with p <= 0.05 at the
         voxels with stretches and at the others (standard errors over the
         studies) and of studies whose smallest family-wise p is <= 0.05.

Subject i at voxel v (boot, perm): base + g_iv a s(t) + e_iv(t), one
stimulus s, gains uniform on 0.25-1.75 and white normal noise drawn anew at
every voxel (dravik_gaps.py).  A subject with a stretch holds zeros over
span of its frames, a block starting at a frame drawn for that subject and
study (the same volumes at every voxel with the stretch: where=all every
voxel, where=half the first half).

KEYs [defaults]:
  a, T, vox, runs, nperm, methods   as dravik_gaps.py [0.8, 60, 1000 boot or
           50 perm, 1, 500, pairwise/median,pairwise/fisher_mean,loo/fisher_mean]
  base     the series' baseline [50]
  span     frames of a stretch [T/3]
  where    all or half [all]
  sd, rho, step, subjects, len   alarms: noise s.d. [1], AR(1) coefficient
           [0.5], float rounding step (0: none) [0], subjects [20], the
           inserted stretch (0: none) [0]; vox 20,000
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

import sites
import coverage
from dravik_gaps import series as gap_series
from dravik_sites import dravik, write

DEFAULTS = dict(a="0.8", T="60", vox="", runs="1", nperm="500", base="50", span="", where="all", sd="1", rho="0.5",
                step="0", subjects="20", len="0", methods="pairwise/median,pairwise/fisher_mean,loo/fisher_mean")
FISH = 0.999999
SAID = re.compile(r"[Aa]t (\d+) of (\d+) voxels, (\d+) subject series held \d+ values without data")


def stretched(rng, x, k, pool, span, where):
    """Zeros over span frames of k subjects of pool (a block at a start of
    their own); returns per subject the set of frames without data and the
    mask of voxels with the stretches."""
    n, vox, T = x.shape
    at = np.arange(vox) < (vox // 2 if where == "half" else vox)
    miss = [set() for _ in range(n)]
    for s in pool[:k]:
        a = int(rng.integers(0, T - span + 1))
        x[s, at, a:a + span] = 0.0
        miss[s] = set(range(a, a + span))
    return miss, at


def remaining(miss, n, T):
    """The subjects and frames the rule keeps: the subjects with stretches
    leave in the order of their frames without data (most first, then by
    subject) for as long as that keeps more values, subjects times the
    frames they share."""
    cand = sorted((s for s in range(n) if miss[s]), key=lambda s: (-len(miss[s]), s))
    best, best_j = -1, 0
    for j in range(len(cand) + 1):
        gone = set().union(*(miss[s] for s in cand[j:]))
        cells = (n - j) * (T - len(gone))
        if cells > best:
            best, best_j = cells, j
    out = set(cand[:best_j])
    gone = set().union(*(miss[s] for s in cand[best_j:]))
    return [s for s in range(n) if s not in out], [t for t in range(T) if t not in gone]


def numpy_isc(y, method, summary):
    """The ISC of the rows of y (subjects x frames)."""
    y = y.astype(np.float64)
    z = (y - y.mean(1, keepdims=True)) / y.std(1, keepdims=True)
    if method == "pairwise":
        r = (z @ z.T / y.shape[1])[np.triu_indices(len(y), 1)]
    else:
        tot = y.sum(0)
        r = np.array([np.corrcoef(y[i], (tot - y[i]) / (len(y) - 1))[0, 1] for i in range(len(y))])
    return np.median(r) if summary == "median" else np.tanh(np.arctanh(np.clip(r, -FISH, FISH)).mean())


def make(rng, n, c, vox, pool, k):
    T, span = int(c["T"]), int(c["span"] or int(c["T"]) // 3)
    x = gap_series(rng, n, vox, T, float(c["a"])) + float(c["base"])
    miss, at = stretched(rng, x, k, pool, span, c["where"])
    return x, miss, at, T, span


def boot(bindir, work, seed, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    vox = int(c["vox"] or 1000)
    methods = [m.split("/") for m in c["methods"].split(",")]
    got, kept = {}, [0, 0]
    for run in range(int(c["runs"])):
        rng = np.random.default_rng([seed, run])
        x, miss, at, T, span = make(rng, n, c, vox, np.arange(n), k)
        subj, frames = remaining(miss, n, T)
        kept[0 if len(subj) == n else 1] += 1
        write(work, x)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, seed + run, ["-nboot", c["nperm"]])
            ref = np.array([numpy_isc(x[subj, v][:, frames] if at[v] else x[:, v], method, summary)
                            for v in range(vox)])
            g = got.setdefault((method, summary), [[], [], [], [], []])
            g[0].append(out["ISC_All"]), g[1].append(out["BootLo_All"]), g[2].append(out["BootHi_All"])
            g[3].append(ref), g[4].append(at)
    for (method, summary), parts in got.items():
        est, lo, hi, ref, gap = (np.concatenate(v) for v in parts)
        line = "dravik stretches boot n=%d k=%d span=%s of T=%d where=%s base=%s %s/%s:" % (
            n, k, span, T, c["where"], c["base"], method, summary)
        for name, sel in (("stretches", gap), ("full", ~gap)):
            if not sel.any():
                continue
            truth = ref[sel].mean()
            _, held, se, _, _, width, S = coverage.score(est[sel], lo[sel], hi[sel], np.zeros(int(sel.sum()), int),
                                                         truth)
            line += "  %s: est-numpy max %.1e, est %.3f numpy %.3f, held %.3f (se %.3f) width %.2f [%d]" % (
                name, np.nanmax(np.abs(est[sel] - ref[sel])), np.nanmean(est[sel]), truth, held, se, width, S)
        print(line + "  runs kept their subjects %d, left some out %d  [seed %d]" % (kept[0], kept[1], seed),
              flush=True)
    for ln in sorted({ln for ln in coverage.WARNED.get(work, []) if "stretch" in ln})[:1]:
        print("#   %s" % ln)


def perm(bindir, work, seed, studies, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    vox = int(c["vox"] or 50)
    grp = np.array(["A"] * (n // 2) + ["B"] * (n - n // 2))
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally = {}
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        x, _, gap, T, span = make(rng, n, c, vox, np.flatnonzero(grp == "A"), k)
        write(work, x, grp)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, 1 + st, ["-nperm", c["nperm"]])
            p, pf = out["P_A-B"], out["PFWE_A-B"]
            t = tally.setdefault((method, summary), [[], [], [], [], 0])
            t[0].append(int((p[gap] <= sites.LEVEL).sum())), t[1].append(int(gap.sum()))
            t[2].append(int((p[~gap] <= sites.LEVEL).sum())), t[3].append(int((~gap).sum()))
            t[4] += int(np.nanmin(pf) <= sites.LEVEL)
    for (method, summary), (hg, tg, hf, tf, fw) in tally.items():
        pg, sg = sites.clustered_share(hg, tg)
        full = "full %.3f (se %.3f)" % sites.clustered_share(hf, tf) if sum(tf) else "full -"
        f, fse = sites.share(fw, studies)
        print("dravik stretches perm n=%d k=%d of A span=%d of T=%d where=%s base=%s vox=%d %s/%s: p<=0.05 "
              "stretches %.3f (se %.3f) %s  fwe %.3f (se %.3f) [%d studies, seed %d]" % (
                  n, k, span, T, c["where"], c["base"], vox, method, summary, pg, sg, full, f, fse, studies, seed),
              flush=True)
    for ln in sorted({ln for ln in coverage.WARNED.get(work, []) if "stretch" in ln})[:1]:
        print("#   %s" % ln)


def alarm_series(rng, kind, c, n, vox, T):
    """n x vox x T series without any stretch (see the top)."""
    sd, rho = float(c["sd"]), float(c["rho"])
    e = rng.standard_normal((n, vox, T))
    for t in range(1, T):  # AR(1) of unit variance
        e[:, :, t] = rho * e[:, :, t - 1] + np.sqrt(1 - rho * rho) * e[:, :, t]
    x = float(c["base"]) + sd * e
    if kind == "int16":
        return np.clip(np.rint(x), -32768, 32767).astype(np.int16)
    step = float(c["step"])
    return (np.rint(x / step) * step if step > 0 else x).astype(np.float32)


def alarms(bindir, work, seed, kind, T, kv):
    c = sites.options(DEFAULTS, kv)
    kind = ["int16", "float"][kind]
    n, vox, L = int(c["subjects"]), int(c["vox"] or 20000), int(c["len"])
    rng = np.random.default_rng(seed)
    x = alarm_series(rng, kind, c, n, vox, T)
    if L > 0:  # one subject's stretch of zeros, at a start drawn per voxel
        for v in range(vox):
            a = int(rng.integers(0, T - L + 1))
            x[0, v, a:a + L] = 0
    rows = ["Subj InputFile"]
    for s in range(n):
        nib.save(nib.Nifti1Image(x[s].reshape(vox // 100, 100, 1, T), np.eye(4)), os.path.join(work, "s%02d.nii" % s))
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    r = subprocess.run(["nice", "-n", "10", os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix",
                        "out.nii", "-overwrite", "-quiet", "-progress", "off"], cwd=work, capture_output=True,
                       text=True, env=coverage.ENV)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Dravik exited with status %d" % r.returncode)
    m = SAID.search(" ".join(r.stderr.split()))
    units, found = (int(m.group(1)), int(m.group(3))) if m else (0, 0)
    what = "%s T=%d base=%s sd=%s rho=%s%s" % (kind, T, c["base"], c["sd"], c["rho"],
                                               " step=" + c["step"] if kind == "float" else "")
    if L > 0:
        p, se = sites.share(units, vox)
        print("dravik stretches found %s: a stretch of %d zeros in one of %d subjects found at %.4f of voxels "
              "(se %.4f), %d series in all [%d voxels, seed %d]" % (what, L, n, p, se, found, vox, seed), flush=True)
        return
    N = n * vox
    p, se = sites.share(found, N)
    rate = "%.2e (se %.1e)" % (p, se) if found else "0 (95%% bound %.1e)" % (3.0 / N)
    print("dravik stretches alarms %s: %d of %d series held a stretch by the rule, %s; %d of %d voxels "
          "touched [seed %d]" % (what, found, N, rate, units, vox, seed), flush=True)


def main(argv):
    if len(argv) > 5 and argv[1] == "alarms":  # KIND is a word
        argv = argv[:5] + [str(["int16", "float"].index(argv[5]))] + argv[6:]
    sites.run_mode(argv, __doc__, {"boot": (boot, 3), "perm": (perm, 4), "alarms": (alarms, 3)})


if __name__ == "__main__":
    main(sys.argv)
