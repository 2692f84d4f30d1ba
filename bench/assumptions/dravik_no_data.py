#!/usr/bin/python3
"""Dravik where values hold no data one by one, and where real data only
look as if they did: the designs of docs/methods.md, "Where each subject
has data" (Dravik's shapes, and its false alarms).

  dravik_no_data.py frames_perm BINDIR WORK SEED STUDIES K [KEY=VALUE...]
      -> two groups of 10 between which nothing differs, 100 frames at a
         baseline of 100; K of group A's subjects with bursts=B bursts of
         burst=L volumes given as zeros (whole volumes, as motion
         censoring pads them): the share of tests with p <= 0.05 (standard
         error over the studies), of studies whose smallest family-wise p
         is <= 0.05, and of runs that warned.
  dravik_no_data.py frames_boot BINDIR WORK SEED N K [KEY=VALUE...]
      -> N subjects, K of them with frames=F single zero volumes: per
         estimator the largest difference from numpy's ISC over the values
         with data, the share of voxels (each a study) whose -nboot limits
         held the mean of that ISC, with its standard error and width.
  dravik_no_data.py dropout_boot BINDIR WORK SEED N K [KEY=VALUE...]
      -> -atlas -roi_only, regions of 5 voxels: K of N subjects with span
         of T frames zero at drop of the 5 voxels of every region: as
         frames_boot, each region a study; the truth is the mean ISC of the
         region means over the voxels with data (the whole-data value, of
         the same series without the dropout, is printed beside it).
  dravik_no_data.py dropout_perm BINDIR WORK SEED STUDIES K [KEY=VALUE...]
      -> the same regions, two groups of 10, K of group A's subjects with
         the dropout: -nperm as frames_perm, each region a test.
  dravik_no_data.py short_boot BINDIR WORK SEED N K [KEY=VALUE...]
      -> T frames (15) at a baseline (50), int16 or float values (kind),
         K of N subjects with span (5) zeros at half the voxels: as
         frames_boot at the voxels with the zeros and at the others.
  dravik_no_data.py alarms BINDIR WORK SEED RUNS KIND [KEY=VALUE...]
      -> RUNS runs of 20 subjects x vox voxels of data without any gap
         (KIND ceiling: int16 at a baseline of 1000, s.d. 20, AR(1) 0.9,
         saturated at base + sd; short: int16 of 15 points at 30, s.d.
         0.5; low: int16 at 8, s.d. 3, AR(1) 0.9, floored at 0; drift:
         integers of noise s.d. 0.3 about a linear drift of 6 over 300
         frames; float: floats rounded to 0.1 at 5, s.d. 0.2): the share
         of runs that warned of values or subjects without data, and of
         series the warning counted (series whose values are all equal,
         which no correlation can take, are counted apart).

Subject i at voxel v: base + g_iv a s(t) + e_iv(t), one stimulus s, gains
uniform on 0.25-1.75 and white normal noise drawn anew at every voxel
(dravik_gaps.py), int16 values rounded where kind=int16.

KEYs [defaults]: a [0.8], T [100; 60 dropout; 15 short], vox [50 perm,
2000 boot, 1000 alarms], nperm [500], base [100; 50 short], methods
[pairwise/median,pairwise/fisher_mean,loo/fisher_mean], bursts [4], burst
[3], frames [4], span [20; 5 short], drop [2], kind [float; int16 short]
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
from dravik_sites import dravik

DEFAULTS = dict(a="0.8", T="", vox="", nperm="500", base="", bursts="4", burst="3", frames="4", span="", drop="2",
                kind="", methods="pairwise/median,pairwise/fisher_mean,loo/fisher_mean")
FISH = 0.999999
WARN = re.compile(r"(values without data|had no data|zero throughout the mask)")


def save(path, x, kind):
    img = nib.Nifti1Image(np.asarray(x, np.int16 if kind == "int16" else np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def write(work, x, groups=None, kind="float", shape=None):
    n, vox, T = x.shape
    shape = shape or ((25, vox // 25, 1) if vox % 25 == 0 else (vox, 1, 1))
    rows = ["Subj Group InputFile" if groups is not None else "Subj InputFile"]
    for s in range(n):
        save(os.path.join(work, "s%02d.nii" % s), x[s].reshape(shape + (T,)), kind)
        rows.append("sub%02d %s%s" % (s, (groups[s] + " ") if groups is not None else "", "s%02d.nii" % s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def numpy_isc(y, method, summary):
    y = y.astype(np.float64)
    z = (y - y.mean(1, keepdims=True)) / y.std(1, keepdims=True)
    if method == "pairwise":
        r = (z @ z.T / y.shape[1])[np.triu_indices(len(y), 1)]
    else:
        tot = y.sum(0)
        r = np.array([np.corrcoef(y[i], (tot - y[i]) / (len(y) - 1))[0, 1] for i in range(len(y))])
    return np.median(r) if summary == "median" else np.tanh(np.arctanh(np.clip(r, -FISH, FISH)).mean())


def kept(miss, n, T):
    """The subjects and frames the rule keeps: series with points without
    data leave in the order of those points (most first, then by subject)
    for as long as that keeps more values, subjects times shared frames."""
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


def signal(rng, n, vox, T, c, base, kind):
    x = gap_series(rng, n, vox, T, float(c["a"])) + base
    return np.rint(x) if kind == "int16" else x


def zero_volumes(rng, x, who, bursts, burst):
    """Whole volumes of the subjects who set to zero: bursts of burst frames
    at distinct starts; per subject the set of frames."""
    n, vox, T = x.shape
    miss = [set() for _ in range(n)]
    for s in who:
        while len(miss[s]) < bursts * burst:
            a = int(rng.integers(0, T - burst + 1))
            if any(f in miss[s] for f in range(a - 1, a + burst + 1)):
                continue
            miss[s] |= set(range(a, a + burst))
        x[s][:, sorted(miss[s])] = 0
    return miss


def warned(work):
    lines = coverage.WARNED.pop(work, [])
    return any(WARN.search(ln) for ln in lines)


def perm_report(tag, tally, studies, seed, warns):
    for (method, summary), (h, t, fw) in tally.items():
        p, se = sites.clustered_share(h, t)
        f, fse = sites.share(fw, studies)
        w, _ = sites.share(warns, studies * len(tally))
        print("%s %s/%s: p<=0.05 %.3f (se %.3f)  fwe %.3f (se %.3f)  warned in %.3f of runs [%d studies, seed %d]" %
              (tag, method, summary, p, se, f, fse, w, studies, seed), flush=True)


def frames_perm(bindir, work, seed, studies, k, kv):
    c = sites.options(DEFAULTS, kv)
    T, vox, base = int(c["T"] or 100), int(c["vox"] or 50), float(c["base"] or 100)
    grp = np.array(["A"] * 10 + ["B"] * 10)
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally, warns = {}, 0
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        x = signal(rng, 20, vox, T, c, base, "float")
        zero_volumes(rng, x, range(k), int(c["bursts"]), int(c["burst"]))
        write(work, x, grp)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, 1 + st, ["-nperm", c["nperm"]])
            warns += warned(work)
            t = tally.setdefault((method, summary), [[], [], 0])
            t[0].append(int((out["P_A-B"] <= sites.LEVEL).sum())), t[1].append(vox)
            t[2] += int(np.nanmin(out["PFWE_A-B"]) <= sites.LEVEL)
    perm_report("dravik no-data frames perm k=%d of A, %s bursts of %s zero volumes, T=%d base=%g vox=%d" %
                (k, c["bursts"], c["burst"], T, base, vox), tally, studies, seed, warns)


def boot_report(tag, got, seed, warns, runs):
    for (method, summary), parts in got.items():
        est, lo, hi, ref, sel_all = (np.concatenate(v) for v in parts)
        line = "%s %s/%s:" % (tag, method, summary)
        for name, sel in (("gaps", sel_all), ("full", ~sel_all)):
            if not sel.any():
                continue
            truth = np.nanmean(ref[sel])
            _, held, se, _, _, width, S = coverage.score(est[sel], lo[sel], hi[sel], np.zeros(int(sel.sum()), int),
                                                         truth)
            line += "  %s: est-numpy max %.1e, est %.3f numpy %.3f, held %.3f (se %.3f) width %.2f [%d]" % (
                name, np.nanmax(np.abs(est[sel] - ref[sel])), np.nanmean(est[sel]), truth, held, se, width, S)
        print(line + "  warned in %d of %d runs [seed %d]" % (warns, runs, seed), flush=True)


def frames_boot(bindir, work, seed, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    T, vox, base = int(c["T"] or 100), int(c["vox"] or 2000), float(c["base"] or 100)
    methods = [m.split("/") for m in c["methods"].split(",")]
    rng = np.random.default_rng(seed)
    x = signal(rng, n, vox, T, c, base, "float")
    miss = zero_volumes(rng, x, range(k), int(c["frames"]), 1)
    subj, frames = kept(miss, n, T)
    write(work, x)
    got, warns = {}, 0
    for method, summary in methods:
        out = dravik(bindir, work, method, summary, seed, ["-nboot", c["nperm"]])
        warns += warned(work)
        ref = np.array([numpy_isc(x[subj, v][:, frames], method, summary) for v in range(vox)])
        got[(method, summary)] = [[out["ISC_All"]], [out["BootLo_All"]], [out["BootHi_All"]], [ref],
                                  [np.ones(vox, bool)]]
    boot_report("dravik no-data frames boot n=%d k=%d with %s single zero volumes of T=%d base=%g" %
                (n, k, c["frames"], T, base), got, seed, warns, len(methods))


def dropout_data(rng, n, who, c, nreg):
    """n subjects x (5 nreg voxels) x T; the subjects who hold zeros over
    span frames at drop of every region's 5 voxels; the region means over
    the voxels with data and over all voxels of the same data without the
    dropout."""
    T = int(c["T"] or 60)
    span, drop = int(c["span"] or 20), int(c["drop"])
    base = float(c["base"] or 100)
    # One region's 5 voxels share its signal: a gain per subject and region, noise per voxel.
    stim = np.random.default_rng(17).standard_normal(T)
    stim = (stim - stim.mean()) / stim.std()
    g = rng.uniform(coverage.GAIN[0], coverage.GAIN[1], (n, nreg, 1, 1))
    x = base + g * float(c["a"]) * stim + 1.5 * rng.standard_normal((n, nreg, 5, T))
    clean = x.mean(2)
    for s in who:
        a = int(rng.integers(0, T - span + 1))
        x[s, :, :drop, a:a + span] = 0
    keep = np.ones(x.shape, bool)
    keep[x == 0] = False
    lev = np.where(keep, x, 0).sum(-1, keepdims=True) / keep.sum(-1, keepdims=True)
    means = ((x - lev) * keep).sum(2) / keep.sum(2)
    return x, means, clean, T


def write_regions(work, x, groups=None):
    n, nreg, nv, T = x.shape
    atlas = np.repeat(np.arange(1, nreg + 1), nv).astype(np.int16).reshape(25, nreg * nv // 25, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    write(work, x.reshape(n, nreg * nv, T), groups)


def dropout_boot(bindir, work, seed, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    nreg = int(c["vox"] or 2000) // 5
    methods = [m.split("/") for m in c["methods"].split(",")]
    rng = np.random.default_rng(seed)
    x, means, clean, T = dropout_data(rng, n, range(k), c, nreg)
    write_regions(work, x)
    got, warns = {}, 0
    for method, summary in methods:
        out = dravik(bindir, work, method, summary, seed, ["-nboot", c["nperm"], "-atlas", "atlas.nii", "-roi_only"])
        warns += warned(work)
        est = np.array([out["ISC_All"][(r * 5)] for r in range(nreg)])
        lo = np.array([out["BootLo_All"][(r * 5)] for r in range(nreg)])
        hi = np.array([out["BootHi_All"][(r * 5)] for r in range(nreg)])
        ref = np.array([numpy_isc(means[:, r], method, summary) for r in range(nreg)])
        whole = np.array([numpy_isc(clean[:, r], method, summary) for r in range(nreg)])
        got[(method, summary)] = [[est], [lo], [hi], [ref], [np.ones(nreg, bool)]]
        print("#   %s/%s: the whole-data value %.3f, the voxels with data %.3f" %
              (method, summary, whole.mean(), ref.mean()))
    boot_report("dravik no-data dropout boot -roi_only n=%d k=%d, %s of %d frames zero at %s of 5 voxels" %
                (n, k, c["span"] or 20, T, c["drop"]), got, seed, warns, len(methods))


def dropout_perm(bindir, work, seed, studies, k, kv):
    c = sites.options(DEFAULTS, kv)
    nreg = int(c["vox"] or 250) // 5
    grp = np.array(["A"] * 10 + ["B"] * 10)
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally, warns = {}, 0
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        x, _, _, T = dropout_data(rng, 20, range(k), c, nreg)
        write_regions(work, x, grp)
        for method, summary in methods:
            out = dravik(bindir, work, method, summary, 1 + st,
                         ["-nperm", c["nperm"], "-atlas", "atlas.nii", "-roi_only"])
            warns += warned(work)
            p = np.array([out["P_A-B"][r * 5] for r in range(nreg)])
            pf = np.array([out["PFWE_A-B"][r * 5] for r in range(nreg)])
            t = tally.setdefault((method, summary), [[], [], 0])
            t[0].append(int((p <= sites.LEVEL).sum())), t[1].append(nreg)
            t[2] += int(np.nanmin(pf) <= sites.LEVEL)
    perm_report("dravik no-data dropout perm -roi_only k=%d of A, %s of %d frames zero at %s of 5 voxels, %d regions" %
                (k, c["span"] or 20, T, c["drop"], nreg), tally, studies, seed, warns)


def short_boot(bindir, work, seed, n, k, kv):
    c = sites.options(DEFAULTS, kv)
    T, vox, base = int(c["T"] or 15), int(c["vox"] or 2000), float(c["base"] or 50)
    span, kind = int(c["span"] or 5), c["kind"] or "int16"
    methods = [m.split("/") for m in c["methods"].split(",")]
    rng = np.random.default_rng(seed)
    x = signal(rng, n, vox, T, c, base, kind)
    at = np.arange(vox) < vox // 2
    for s in range(k):
        a = int(rng.integers(0, T - span + 1))
        x[s, at, a:a + span] = 0
    write(work, x, kind=kind)
    got, warns = {}, 0
    for method, summary in methods:
        out = dravik(bindir, work, method, summary, seed, ["-nboot", c["nperm"]])
        warns += warned(work)
        ref = np.empty(vox)
        for v in range(vox):
            zeros = [set(np.flatnonzero(x[s, v] == 0)) if at[v] and s < k else set() for s in range(n)]
            subj, frames = kept(zeros, n, T)
            ref[v] = numpy_isc(x[subj, v][:, frames], method, summary)
        got[(method, summary)] = [[out["ISC_All"]], [out["BootLo_All"]], [out["BootHi_All"]], [ref], [at]]
    boot_report("dravik no-data short boot %s n=%d k=%d, %d of T=%d zero, base=%g" % (kind, n, k, span, T, base), got,
                seed, warns, len(methods))


def alarm_data(rng, kind, n, vox):
    def ar(shape, rho):
        e = rng.standard_normal(shape)
        for t in range(1, shape[-1]):
            e[..., t] = rho * e[..., t - 1] + np.sqrt(1 - rho * rho) * e[..., t]
        return e

    if kind == "ceiling":
        return "int16", np.minimum(np.rint(1000 + 20 * ar((n, vox, 300), 0.9)), 1020)
    if kind == "short":
        return "int16", np.rint(30 + 0.5 * ar((n, vox, 15), 0.5))
    if kind == "low":
        return "int16", np.maximum(np.rint(8 + 3 * ar((n, vox, 300), 0.9)), 0)
    if kind == "drift":
        t = np.linspace(-3, 3, 300)
        return "int16", np.rint(100 + t + 0.3 * ar((n, vox, 300), 0.5))
    if kind == "float":
        return "float", np.rint((5 + 0.2 * ar((n, vox, 300), 0.5)) / 0.1) * 0.1
    raise SystemExit("unknown kind " + kind)


# The warning's sentences (an earlier build's "held a stretch" too, for the figures before).
SAID = re.compile(r"(\d+) subject series held (?:\d+ values without data|a stretch)")
FLAT = re.compile(r"[Aa]t (\d+) of \d+ voxels, (\d+)(?:-(\d+))? subjects? of a condition had no data")


def alarms(bindir, work, seed, runs, kind_no, kv):
    c = sites.options(DEFAULTS, kv)
    kind = ["ceiling", "short", "low", "drift", "float"][kind_no]
    vox, n = int(c["vox"] or 1000), 20
    warn_runs, series, flat_runs = 0, 0, 0
    for r in range(runs):
        rng = np.random.default_rng([seed, r])
        dtype, x = alarm_data(rng, kind, n, vox)
        write(work, x, kind=dtype)
        p = subprocess.run(["nice", "-n", "10", os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix",
                            "out.nii", "-overwrite", "-quiet", "-progress", "off"], cwd=work, capture_output=True,
                           text=True, env=coverage.ENV)
        if p.returncode != 0:
            sys.stderr.write(p.stderr)
            raise SystemExit("FAIL Dravik exited with status %d" % p.returncode)
        said = " ".join(p.stderr.split())
        m = SAID.search(said)
        if m:
            warn_runs += 1
            series += int(m.group(1))
        elif FLAT.search(said):
            flat_runs += 1
    w, wse = sites.share(warn_runs, runs)
    s, sse = sites.share(series, runs * n * vox)
    print("dravik no-data alarms %s: %d subjects x %d voxels: warned of values without data in %.3f of runs (se %.3f), "
          "%d of %d series (%.1e, se %.1e); %d other runs warned only of series without variance [%d runs, seed %d]" %
          (kind, n, vox, w, wse, series, runs * n * vox, s, sse, flat_runs, runs, seed), flush=True)


def main(argv):
    if len(argv) > 6 and argv[1] == "alarms":  # KIND is a word
        argv = argv[:6] + [str(["ceiling", "short", "low", "drift", "float"].index(argv[6]))] + argv[7:]
    sites.run_mode(argv, __doc__, {"frames_perm": (frames_perm, 3), "frames_boot": (frames_boot, 3),
                                   "dropout_boot": (dropout_boot, 3), "dropout_perm": (dropout_perm, 3),
                                   "short_boot": (short_boot, 3), "alarms": (alarms, 3)})


if __name__ == "__main__":
    main(sys.argv)
