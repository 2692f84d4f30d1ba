#!/usr/bin/python3
"""Data missing in other shapes than a whole flat series, end to end through
Quorrel against numpy on the data that exist.

Usage: quorrel_left_out_shapes.py BINDIR WORKDIR CASE
  condition  classic RSA, 8 subjects, 6 conditions, 3 ROIs: in ROI 1 two
             subjects' condition 2 is all zero, in ROI 2 one subject's
             condition 4 holds one value (7.5) while their other conditions
             hold data: those subjects leave that ROI (nsubj 6 and 7), and
             in ROI 3 one subject whose whole pattern is zero; each ROI's r,
             exact sign-flip p, Student t p and -bootstrap limits are those
             of the others; the run's warning counts the three ROIs and says
             that at two of them a condition alone left subjects out
  condition_rdm  IS-RSA -featuretype rdm, 7 subjects of 5 conditions: one
             subject's condition 1 all zero in ROI 1: ROI 1's r is the
             Spearman r of the 6 others' second-order matrix with the
             model, its p their exact relabelling p (the run's 5040
             relabellings read on them)
  seed_rdm   IS-RSA -featuretype rdm with -seed_mask, 7 subjects of 5
             conditions: one subject's condition 3 all zero in the seed ROI
             alone: that subject leaves every ROI (nsubj 6), each ROI's r is
             that of the same run on the 6 others, and the seed's one warning
             counts it
  runs       repeated runs analysed run by run, 8 subjects, 3 runs: in ROI 1
             subject 3 is flat in run r0 and subject 5 in run r2: each run's
             row equals that run's row of the same analysis of the subjects
             with data in it (its estimate against numpy too), MEAN and the
             run contrast (r0 against r1 and r2) those of the 6 with data in
             all three (MEAN the mean of their three runs' estimates), and
             nsubj gives each row's count (7, 8, 7, 6 and 6); -run_analysis
             mean gives the same MEAN and contrast; one warning names both
             runs
  counts     every judgement at the location's own count: classic RSA, 12
             subjects, ROIs with all 12, 6, 4 and 3 of them with data: the
             -bootstrap size warning quotes the measured row of 3 subjects;
             under the exact sign flips the ROIs of 4 and 3 (whose flips
             cannot reach p 0.05) leave the family-wise maxima, so the
             others' family-wise p are numpy's over those two ROIs alone
             (of 12 and 6 subjects: each against the maxima of its own
             count, oracle_common.count_fwe; the model's and a model
             contrast's), theirs 1, and the run says
             how many; IS-RSA -bootstrap with a
             ROI of 6 of 12 quotes the row of 6
  help       -help's lines on what the tests assume name these shapes and
             the drift every subject shares, as docs/methods.md's list does
The old build counted each of them at r 0 (classic RSA: a condition's cells
at distance 1): the ROIs' values, p and counts differ.  Each fixture is made
here; Quorrel runs with an argument vector.
"""
import itertools
import os
import subprocess
import sys

import numpy as np
from scipy import stats

from oracle_common import count_fwe
from quorrel_left_out import (ENV, classic_roi, first_return, p_bounds, quorrel, save, seed_warned, warned,
                              write_subjects)


def two_rois(work, shape):
    """atlas.nii of two ROIs, the halves of the first axis."""
    atlas = np.zeros(shape, np.int16)
    atlas[0:shape[0] // 2] = 1
    atlas[shape[0] // 2:] = 2
    save(os.path.join(work, "atlas.nii"), atlas)
    return atlas


def case_condition(bindir, work):
    rng = np.random.default_rng(47)
    n, K, V, R, B, seed = 8, 6, 15, 3, 400, 7
    cat = np.arange(K) >= K // 2
    model = (cat[:, None] == cat[None, :]).astype(float)
    np.savetxt(os.path.join(work, "cat.1D"), model, fmt="%g")
    save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    # Per ROI: subject -> its condition without data (None: its whole pattern there).
    gone = {0: {0: 2, 3: 2}, 1: {5: 4}, 2: {6: None}}
    iu = np.triu_indices(K, 1)
    rows, rs, rs2 = ["Subj InputFile"], np.zeros((R, n)), np.zeros((R, n))
    for s in range(n):
        proto = rng.standard_normal((R, 2, V))
        d = rng.standard_normal((R, V, K)) + rng.uniform(0.2, 1.2) * np.transpose(proto[:, cat.astype(int), :], (0, 2, 1))
        for k in range(R):
            if s in gone[k] and gone[k][s] is None:
                d[k] = 0.0
            elif s in gone[k]:
                d[k, :, gone[k][s]] = 0.0 if k == 0 else 7.5
            with np.errstate(invalid="ignore"):  # a flat condition correlates with nothing
                rs[k, s] = stats.spearmanr(np.corrcoef(d[k].T)[iu], model[iu])[0]
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model_mat", "cat", "cat.1D",
            "-seed", str(seed), "-no_dset"]
    err, flips = quorrel(bindir, work, base + ["-nperm", "1000"], "flips")
    _, tt = quorrel(bindir, work, base + ["-nperm", "0", "-bootstrap", str(B)], "limits")
    bad = 0
    for k in range(R):
        kept = [s for s in range(n) if s not in gone[k]]
        bad += classic_roi("condition", k, kept, rs[k, kept], flips, tt, "cat", B, seed)
    if not warned(err, 3, 3, "ROIs", "1 to 2", 8, 0) or "at 2 of them a subject lacks one condition only" not in err:
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def case_condition_rdm(bindir, work):
    rng = np.random.default_rng(53)
    n, K, V = 7, 5, 10
    save(os.path.join(work, "atlas.nii"), np.repeat(np.array([1, 2], np.int16), V).reshape(2, V, 1))
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0, 6.1])
    shared = rng.standard_normal((2, V, K))
    series = []
    for s in range(n):
        d = rng.standard_normal((2, V, K)) + 0.25 * score[s] * shared
        if s == 2:
            d[0, :, 1] = 0.0  # no trials of condition 1 in ROI 1
        series.append(d[:, :, None, :])
    write_subjects(work, score, series)
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-featuretype", "rdm",
                                    "-model", "score", "score:absdiff", "-nperm", "6000", "-seed", "3", "-no_dset"],
                     "rdm")
    model = np.abs(score[:, None] - score[None, :])
    ik = np.triu_indices(K, 1)
    bad = 0
    for k, kept in enumerate(([s for s in range(n) if s != 2], list(range(n)))):
        tri = np.array([1.0 - np.corrcoef(series[s][k, :, 0, :].T)[ik] for s in kept])
        iu = np.triu_indices(len(kept), 1)
        nv, mk = np.corrcoef(tri)[iu], model[np.ix_(kept, kept)]
        r = stats.spearmanr(nv, mk[iu])[0]
        null = []
        for p in itertools.permutations(range(n)):
            q = first_return(p, kept) if len(kept) < n else list(p)
            null.append(stats.spearmanr(nv, mk[np.ix_(q, q)][iu])[0])
        lo, hi = p_bounds(null, r)
        print("condition_rdm ROI %d (%d subjects): r %.6f (numpy %.6f), p %.5f (numpy %.5f-%.5f), nsubj %g"
              % (k + 1, len(kept), t["score_r"][k], r, t["score_p"][k], lo, hi, t["nsubj"][k]))
        if t["nsubj"][k] != len(kept) or abs(t["score_r"][k] - r) > 2e-5 or not lo - 1e-6 <= t["score_p"][k] <= hi + 1e-6:
            print("FAILED ROI %d is not the analysis of its %d subjects with data" % (k + 1, len(kept)))
            bad += 1
    if not warned(err, 1, 2, "ROIs", "1", 7, 0) or "at 1 of them a subject lacks one condition only" not in err:
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def case_seed_rdm(bindir, work):
    rng = np.random.default_rng(61)
    n, K, V = 7, 5, 10
    # Rows 1 and 2 are the ROIs, row 3 the seed (outside the atlas).
    save(os.path.join(work, "atlas.nii"), np.repeat(np.array([1, 2, 0], np.int16), V).reshape(3, V, 1))
    save(os.path.join(work, "seed.nii"), np.repeat(np.array([0, 0, 1], np.int16), V).reshape(3, V, 1))
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0, 6.1])
    shared = rng.standard_normal((3, V, K))
    series = []
    for s in range(n):
        d = rng.standard_normal((3, V, K)) + 0.25 * score[s] * shared
        if s == 4:
            d[2, :, 3] = 0.0  # no trials of condition 3 in the seed; every ROI holds data
        series.append(d[:, :, None, :])
    write_subjects(work, score, series)
    argv = ["-mask", "atlas.nii", "-featuretype", "rdm", "-seed_mask", "seed.nii", "-nperm", "100", "-seed", "3",
            "-no_dset"]
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt"] + argv, "seedrdm")
    with open(os.path.join(work, "table.txt")) as f:
        rows = f.read().splitlines()
    with open(os.path.join(work, "six.txt"), "w") as f:
        f.write("\n".join(rows[:5] + rows[6:]) + "\n")  # the header and every subject but 4
    _, six = quorrel(bindir, work, ["-dataTableFile", "six.txt"] + argv, "six")
    col = [c for c in t if c.endswith("_r")][0]
    bad = 0
    for k in range(2):
        print("seed_rdm ROI %d: r %.6f (the 6 others' run %.6f), nsubj %g" % (k + 1, t[col][k], six[col][k],
                                                                            t["nsubj"][k]))
        if t["nsubj"][k] != 6 or not abs(t[col][k] - six[col][k]) <= 1e-6:
            print("FAILED ROI %d is not the analysis of the 6 subjects with seed data" % (k + 1))
            bad += 1
    if not seed_warned(err, 1, n, 1):
        print("FAILED the seed's warning does not count the subject without one condition:", err)
        bad += 1
    return bad


def runs_fixture(work):
    """8 subjects, 3 runs (kind a: r0; b: r1, r2), 2 ROIs: in ROI 1 subject 3
    flat in r0 and subject 5 in r2, in ROI 2 subjects 0-2 in r1.  The tables
    of every subject and of those without 3, 5 or both; ROI 1's series."""
    rng = np.random.default_rng(59)
    n, runs, T, shape = 8, 3, 12, (6, 5, 2)
    atlas = two_rois(work, shape)
    age = rng.uniform(20, 60, n)
    shared = rng.standard_normal((runs, T))
    gone = {1: {(3, 0), (5, 2)}, 2: {(0, 1), (1, 1), (2, 1)}}  # ROI -> (subject, run) flat there
    lines, roi1 = {}, {}
    for s in range(n):
        for r in range(runs):
            data = rng.standard_normal(shape + (T,)) + 0.04 * age[s] * shared[r]
            for lab in (1, 2):
                if (s, r) in gone[lab]:
                    data[atlas == lab] = 0.0
            save(os.path.join(work, "s%d_%d.nii" % (s, r)), data)
            lines[s, r] = "sub%d r%d %s %.4g s%d_%d.nii" % (s, r, "a" if r == 0 else "b", age[s], s, r)
            roi1[s, r] = data[atlas == 1].mean(axis=0)
    tables = {"all": range(n), "no3": [s for s in range(n) if s != 3], "no5": [s for s in range(n) if s != 5],
              "both": [s for s in range(n) if s not in (3, 5)]}
    for name, who in tables.items():
        with open(os.path.join(work, name + ".txt"), "w") as f:
            f.write("\n".join(["Subj run kind age InputFile"] + [lines[s, r] for s in who for r in range(runs)]) + "\n")
    return age, roi1, gone[1], tables


def runs_table(bindir, work, args, name, analysis="separate"):
    """The warnings and the rows (ROI, summary, model) of a run-resolved analysis of table name."""
    prefix = name + "_" + analysis
    base = ["-mask", "atlas.nii", "-run_column", "run", "-run_factor", "kind", "-run_contrast", "ab=kind:a-b",
            "-nperm", "50000", "-seed", "5", "-no_dset"]
    err, _ = quorrel(bindir, work, base + args + ["-dataTableFile", name + ".txt", "-run_analysis", analysis], prefix)
    with open(os.path.join(work, prefix + ".rsa.1D")) as f:
        out = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
    return err, {(int(v[0]), v[3], v[4]): v for v in out}


def case_runs(bindir, work):
    age, roi1, gone, tables = runs_fixture(work)
    n, runs = 8, 3

    def rows_of(name, analysis="separate"):  # one model: (ROI, summary)
        err, t = runs_table(bindir, work, ["-model", "ag", "age:absdiff"], name, analysis)
        return err, {(k[0], k[1]): v for k, v in t.items()}

    err, got = rows_of("all")
    _, mean_only = rows_of("all", "mean")
    want = {name: rows_of(name)[1] for name in ("no3", "no5", "both")}
    bad = 0
    # ROI 1's rows and the analysis of the subjects with data they are over (effect, p, z).
    rows = {"r0": ("no3", 7), "r1": (None, 8), "r2": ("no5", 7), "ab": ("both", 6), "MEAN": ("both", 6)}
    for summary, (other, count) in rows.items():
        v = got[1, summary]
        if other is not None:
            w = want[other][1, summary]
            print("runs ROI 1 %s: %s; alone: %s" % (summary, " ".join(v[c] for c in (5, 6, 9)),
                                                    " ".join(w[c] for c in (5, 6, 9))))
            if not all(abs(float(v[c]) - float(w[c])) < 2e-5 for c in (5, 6, 9)):
                print("FAILED ROI 1 %s is not the analysis of its subjects with data" % summary)
                bad += 1
        if v[-1] != str(count):
            print("FAILED ROI 1 %s: nsubj %s, not %d" % (summary, v[-1], count))
            bad += 1

    def spearman(kept, r):
        iu = np.triu_indices(len(kept), 1)
        nv = np.corrcoef([roi1[s, r] for s in kept])[iu]
        return stats.spearmanr(nv, np.abs(age[kept][:, None] - age[kept][None, :])[iu])[0]

    for r in range(runs):
        est = spearman([s for s in range(n) if (s, r) not in gone], r)
        if abs(float(got[1, "r%d" % r][5]) - est) > 2e-5:
            print("FAILED ROI 1 r%d estimate %s, numpy %.6f" % (r, got[1, "r%d" % r][5], est))
            bad += 1
    mean = np.mean([spearman(tables["both"], r) for r in range(runs)])
    if abs(float(got[1, "MEAN"][5]) - mean) > 2e-5:
        print("FAILED ROI 1 MEAN %s is not the mean of the 6 subjects' runs, %.6f" % (got[1, "MEAN"][5], mean))
        bad += 1
    for summary in ("MEAN", "ab"):
        if [got[1, summary][c] for c in (5, 6, 9, 11)] != [mean_only[1, summary][c] for c in (5, 6, 9, 11)]:
            print("FAILED -run_analysis mean's %s row differs:" % summary, mean_only[1, summary], got[1, summary])
            bad += 1
    # ROI 2: run r1 keeps 5 subjects, too few: it, MEAN and the contrast have no test there (NaN throughout).
    for summary, count, none in (("r0", 8, 0), ("r1", 5, 1), ("r2", 8, 0), ("MEAN", 5, 1), ("ab", 5, 1)):
        v = got[2, summary]
        if v[-1] != str(count) or none != all(np.isnan(float(v[c])) for c in (5, 6, 7, 8, 9, 10)):
            print("FAILED ROI 2 %s:" % summary, v)
            bad += 1
    said = ["run r0: at 1 of 2 ROIs, 1 subject left out\n", "run r2: at 1 of 2 ROIs, 1 subject left out\n",
            "run r1: at 1 of 2 ROIs, 3 subjects left out (1 with fewer than 6 left: NaN)\n"]
    if err.count("have no data in some runs only") != 1 or not all(w in err for w in said):
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def case_runs_joint(bindir, work):
    """-model_joint with two run contrasts of opposite sense: each run's row
    is the joint analysis of its subjects with data (its p within 0.002:
    the relabellings of 8 that the restriction to 6 turns into the identity
    again, 1 in 720, are refitted with rounding and do not all tie with the
    observed fit), each z that of its p, and the second contrast the first
    negated."""
    runs_fixture(work)
    args = ["-model", "ag", "age:absdiff", "-model", "an", "age:nn", "-model_joint", "-run_contrast", "ba=kind:b-a"]
    _, got = runs_table(bindir, work, args, "all")
    want = {name: runs_table(bindir, work, args, name)[1] for name in ("no3", "no5", "both")}
    bad = 0
    for summary, other in (("r0", "no3"), ("r2", "no5"), ("ab", "both"), ("MEAN", "both")):
        for model in ("ag", "an"):
            v, w = got[1, summary, model], want[other][1, summary, model]
            if not (all(abs(float(v[c]) - float(w[c])) < 2e-5 for c in (5, 6))
                    and abs(float(v[7]) - float(w[7])) < 2e-3):
                print("FAILED ROI 1 %s %s (joint) is not the analysis of its subjects with data:" % (summary, model), v, w)
                bad += 1
    for (lab, key, model), v in got.items():
        b, p, z = float(v[5]), float(v[7]), float(v[10])
        if np.isfinite(b):
            want_z = np.sign(b) * stats.norm.isf(min(max(p, 1e-15), 0.999999999999999) / 2)
            if abs(z - want_z) > 1e-3 * max(1.0, abs(want_z)):
                print("FAILED ROI %d %s: z %g is not that of p %g (%g)" % (lab, key, z, p, want_z))
                bad += 1
        if key == "ab":
            u = got[lab, "ba", model]
            if abs(float(u[5]) + b) > 2e-6 or u[7] != v[7]:
                print("FAILED ROI %d: contrast ba is not ab negated:" % lab, v, u)
                bad += 1
    return bad


def counts_fixture(work, rng, n, K, V, zero, alike):
    """classic_fixture's design of len(zero) ROIs, with the subjects of the
    ROIs in alike sharing one pattern there but for a little noise.  Returns
    each subject's Spearman r with the category model and with the graded
    model of the conditions' order (pos.1D), R x n each."""
    R = len(zero)
    cat = np.arange(K) >= K // 2
    model = (cat[:, None] == cat[None, :]).astype(float)
    np.savetxt(os.path.join(work, "cat.1D"), model, fmt="%g")
    pos = 1.0 - np.abs(np.arange(K)[:, None] - np.arange(K)[None, :]) / K
    np.savetxt(os.path.join(work, "pos.1D"), pos, fmt="%.6f")
    save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    iu = np.triu_indices(K, 1)
    common = rng.standard_normal((R, V, K)) + np.transpose(rng.standard_normal((R, 2, V))[:, cat.astype(int), :],
                                                           (0, 2, 1))
    rows, rs, rs2 = ["Subj InputFile"], np.zeros((R, n)), np.zeros((R, n))
    for s in range(n):
        proto = rng.standard_normal((R, 2, V))
        d = rng.standard_normal((R, V, K)) + rng.uniform(0.2, 1.2) * np.transpose(proto[:, cat.astype(int), :], (0, 2, 1))
        for k in range(R):
            if k in alike:
                d[k] = common[k] + 0.05 * rng.standard_normal((V, K))
            if s in zero[k]:
                d[k] = 0.0
            else:
                rs[k, s] = stats.spearmanr(np.corrcoef(d[k].T)[iu], model[iu])[0]
                rs2[k, s] = stats.spearmanr(np.corrcoef(d[k].T)[iu], pos[iu])[0]
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return rs, rs2


def case_counts(bindir, work):
    rng = np.random.default_rng(61)
    n, K, V = 12, 6, 12
    zero = [[], list(range(6, 12)), list(range(4, 12)), list(range(3, 12))]
    # In the ROIs of 4 and 3 their subjects share nearly one pattern: a group t far above the others'.
    rs, rs2 = counts_fixture(work, rng, n, K, V, zero, alike=(2, 3))
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model_mat", "cat", "cat.1D",
            "-seed", "7", "-no_dset"]
    err, _ = quorrel(bindir, work, base + ["-nperm", "0", "-bootstrap", "100"], "limits")
    bad = 0
    row = ("classic -bootstrap limits of a model's r held the truth in 90% of simulated studies only from 8 subjects;"
           " where subjects without data\n       took no part, a group kept as few as 3 subjects with data (at 3 of 4"
           " ROIs with limits, fewer than 8; at 3 subjects as few as 0.71 held it)")
    if row not in err:
        print("FAILED the classic size warning at the location's count:", err)
        bad += 1
    err, t = quorrel(bindir, work, base + ["-model_mat", "pos", "pos.1D", "-model_contrast", "cat-pos", "-nperm",
                                           "5000"], "flips")
    tstat = lambda v: v.mean() / (v.std(ddof=1) / np.sqrt(v.size))
    clip = lambda r: np.arctanh(np.clip(r, -0.99932897, 0.99932897))
    kept = [[s for s in range(n) if s not in zero[k]] for k in range(len(zero))]
    # The families of the model cat and of the contrast cat-pos (each subject's difference of Fisher z): ROIs 1
    # and 2 (12 and 6 subjects), each read on its subjects with data under every flip of the 12, and each against
    # the maxima of its own count.
    for col, z in (("cat_pfwe", clip(rs)), ("cat-pos_pfwe", clip(rs) - clip(rs2))):
        obs = [tstat(z[k, kept[k]]) for k in range(len(zero))]
        nulls = [[tstat(z[k, kept[k]] * np.array(sg)[kept[k]]) for sg in itertools.product((1, -1), repeat=n)]
                 for k in (0, 1)]
        flo, fhi = count_fwe(nulls, obs[:2], [len(kept[0]), len(kept[1])])
        for k in range(len(zero)):
            lo, hi = (flo[k], fhi[k]) if k < 2 else (1.0, 1.0)
            print("counts ROI %d (%d subjects): %s %.5f (numpy %.5f-%.5f)" % (k + 1, len(kept[k]), col, t[col][k],
                                                                            lo, hi))
            if not lo - 1e-6 <= t[col][k] <= hi + 1e-6:
                print("FAILED ROI %d %s" % (k + 1, col))
                bad += 1
    if ("at 2 of 4 ROIs the subjects with data (3 to 4) are too few for their\n       sign flips to reach p 0.05"
            not in err):
        print("FAILED the sign flips' warning:", err)
        bad += 1
    # IS-RSA: a ROI of 6 of the 12 subjects.
    T, shape = 14, (6, 5, 2)
    atlas = two_rois(work, shape)
    score = rng.uniform(1, 9, n)
    series = []
    for s in range(n):
        data = rng.standard_normal(shape + (T,))
        if s >= 6:
            data[atlas == 2] = 0.0
        series.append(data)
    write_subjects(work, score, series)
    err, _ = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "score",
                                    "score:absdiff", "-nperm", "100", "-bootstrap", "50", "-seed", "3", "-no_dset"],
                     "is")
    row = ("IS-RSA -bootstrap limits of a model's r held the truth in 90% of simulated studies only from 8 subjects;"
           " where subjects without data\n       took no part, a group kept as few as 6 subjects with data (at 1 of 2"
           " ROIs with limits, fewer than 8; at 6 subjects as few as 0.95 held the truth, and the limits were up to"
           " 2.1 times wider than needed)")
    if row not in err or "-model_contrast difference" in err:  # (the run has no contrast)
        print("FAILED the IS-RSA size warning at the location's count:", err)
        bad += 1
    return bad


def case_help(bindir, work):
    r = subprocess.run([os.path.join(bindir, "Quorrel"), "-help"], capture_output=True, text=True, env=ENV)
    text = " ".join(r.stdout.split())
    want = ["a drift or global signal every subject shares leaves the family-wise p far above its level: remove it",
            "or one condition's pattern does (classic RSA, -featuretype rdm)",
            "one whose series holds one value in a run is left out of that run (-run_analysis separate and mean)",
            "a location whose sign flips cannot then reach p 0.05 leaves the family-wise maxima"]
    missing = [w for w in want if w not in text]
    for w in missing:
        print("FAILED -help lacks: %s" % w)
    return len(missing)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = {"condition": case_condition, "condition_rdm": case_condition_rdm, "seed_rdm": case_seed_rdm, "runs": case_runs,
             "runs_joint": case_runs_joint,
             "counts": case_counts, "help": case_help}
    bad = cases[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_left_out_shapes %s: %d failure(s)" % (case, bad))
    print("quorrel_left_out_shapes %s: passed" % case)
