#!/usr/bin/python3
"""Values without data judged one by one where Quorrel reads a subject's data
at a location, end to end against numpy on the values that hold data.

Usage: quorrel_values_without_data.py BINDIR WORKDIR CASE
  run_ranks  repeated runs analysed run by run, 12 subjects, 3 runs, a
             -run_model STATE:nn and a -run_model STATE:annak (and, under
             -run_center, the state and trait parts): in ROI 1 subjects 2
             and 7 are flat in run r0.  Each run's effect is the Spearman r
             of its subjects' neural matrix with the run model ranked among
             those subjects alone (numpy), MEAN the mean over the runs of the
             10 subjects with data in every run, each ranked among them
  run_no_test  a run row left with fewer than 6 subjects: effect, p, q,
             pfwe, z and zfwe read NaN, as in its MEAN and contrast rows;
             the other rows' q values are formed over the tested rows alone
  isrsa_gaps  IS-RSA, 20 subjects of 40 time points at a baseline of 50, 3
             ROIs: in ROI 1 the 5 oldest subjects' recordings end early,
             padded with zeros over the last 8 points; in ROI 2 one subject
             holds 0 over 15 of 40 points and another one zero; in ROI 3 five subjects' last 8
             points repeat their last value (under -polort 1 each series
             detrended over its own values with data).  ROI 1 and 3 keep every subject
             and their pairs are formed over the 32 (31: the value repeated
             is the last one recorded) points every subject holds, ROI 2 leaves its subject out (19 subjects of 40 points
             keep more values than 20 of 24), the other's zero leaving every
             series: each r is numpy's over those
             subjects and points, nsubj their count, and the run warns once
             with the counts; under -null timeshift every subject with such
             points leaves instead (nsubj 15, 18 and 15)
  leave_bound  the subjects with values without data leave where that
             keeps more values, never below 6 subjects, not on a tie: 6
             subjects, one holding 3 values with data of 20 (the pairs
             over those 3 points; with 2 it has no data, NaN); 20 subjects of 43 points, 5
             padded over their last 11 (15 x 43 = 645 > 20 x 32 = 640):
             they leave (nsubj 15); 20 of 40 points, 4 padded over their
             last 8 (16 x 40 = 20 x 32): they stay, the pairs over 32 points
  runs_gaps  repeated runs, 12 subjects of 3 runs of 40 points: in ROI 1
             four subjects' run r1 ends early (its last 10 points 0): r1's
             row is numpy's over the 12 subjects and the 30 points they all
             hold in r1 (each run normalised over its values with data),
             the other runs' rows over every point, and the run warns once
             with the counts (110 of the 120 points kept); -run_analysis
             concatenate (the default) over the 110 points every subject
             holds
  classic_partial  classic RSA, 10 subjects of 6 conditions sharing a
             pattern, 3 ROIs of 20 voxels: in ROI 1 six subjects' condition
             0 is zero at 14 of the 20 voxels, in ROI 2 one subject's
             condition 2 at 18: each subject's condition matrix is numpy's
             over its voxels that hold every condition (6 of 20), the one
             left with 2 takes no part (nsubj 9), as does one whose
             condition 0 holds one value in ROI 3; each ROI's r, exact
             sign-flip p, Student t p and -bootstrap limits are those of
             its subjects so formed, and the run warns once with the counts
  classic_integer  classic RSA on integer-valued betas (and on values in
             steps of 0.1) at ROIs of 3 and 5 voxels, where a condition's
             few values are often equal or 0: every subject takes part
             (nsubj 10 everywhere), each r is numpy's over its whole
             patterns, and nothing is said of data left out
  rdm_triangle  IS-RSA -featuretype rdm, 7 subjects of 5 conditions: one
             subject's conditions in ROI 1 are one pattern, the same in each (every
             condition pair alike: a triangle without spread, which
             correlates with nothing): it leaves ROI 1 (nsubj 6), whose r is
             the Spearman r of the 6 others' second-order matrix
  help       each program's -help says how values without data are
             judged and what is formed over the others
The old build ranked a run model over every subject, read an untested run
row as p 1, q 1, pfwe 1, z 0, and took the zeros and padded values as data.  Each fixture is made here; Quorrel runs
with an argument vector.
"""
import os
import subprocess
import sys

import numpy as np
from scipy import stats

from quorrel_left_out import ENV, classic_roi, quorrel, save

TOL = 2e-5


def runs_rows(bindir, work, argv, prefix):
    """The rows of a run-resolved report by (ROI, summary, model)."""
    err, _ = quorrel(bindir, work, argv, prefix)
    with open(os.path.join(work, prefix + ".rsa.1D")) as f:
        lines = f.read().splitlines()
    names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    rows = {}
    for ln in lines:
        if ln.strip() and not ln.startswith("#"):
            v = ln.split()
            rows[int(v[0]), v[3], v[4]] = {nm: v[k] for k, nm in enumerate(names)}
    return err, rows


def runs_fixture(work, n, runs, T, flat, seed):
    """n subjects x runs runs of T points in two ROIs (halves of a 6x5x2
    grid); flat: (ROI, subject, run) whose series holds zeros there.  The
    state column follows the shared signal's gain; returns the state
    values (n x runs) and ROI 1's mean series per (subject, run)."""
    rng = np.random.default_rng(seed)
    shape = (6, 5, 2)
    atlas = np.zeros(shape, np.int16)
    atlas[:3], atlas[3:] = 1, 2
    save(os.path.join(work, "atlas.nii"), atlas)
    state = rng.uniform(1, 9, (n, runs))
    shared = rng.standard_normal((runs, T))
    lines, roi = ["Subj run kind state InputFile"], {}
    for s in range(n):
        for r in range(runs):
            data = rng.standard_normal(shape + (T,)) + 0.15 * state[s, r] * shared[r]
            for lab in (1, 2):
                if (lab, s, r) in flat:
                    data[atlas == lab] = 0.0
            save(os.path.join(work, "s%d_%d.nii" % (s, r)), data)
            lines.append("sub%d r%d %s %.6g s%d_%d.nii" % (s, r, "a" if r == 0 else "b", state[s, r], s, r))
            roi[s, r] = data[atlas == 1].mean(axis=0)
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    state = np.array([[float("%.6g" % v) for v in row] for row in state])
    return state, roi


def model_matrix(values, rule):
    """The model matrix of a run model's values over the subjects given,
    ranked among them: nn 1 - |rank difference| / its largest, annak the
    mean rank of the pair."""
    u = stats.rankdata(values)
    if rule == "nn":
        d = np.abs(u[:, None] - u[None, :])
        return 1.0 - d / d.max()
    return (u[:, None] + u[None, :]) / 2.0


def spearman_run(roi, kept, r, values, rule):
    iu = np.triu_indices(len(kept), 1)
    nv = np.corrcoef([roi[s, r] for s in kept])[iu]
    return stats.spearmanr(nv, model_matrix(values, rule)[iu])[0]


def case_run_ranks(bindir, work):
    n, runs, T = 12, 3, 16
    gone = {(2, 0), (7, 0)}
    state, roi = runs_fixture(work, n, runs, T, {(1, s, r) for s, r in gone}, 71)
    base = ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-run_column", "run", "-run_factor", "kind",
            "-run_contrast", "ab=kind:a-b", "-run_analysis", "separate", "-nperm", "200", "-seed", "5", "-no_dset"]
    bad = 0
    for rule in ("nn", "annak"):
        _, rows = runs_rows(bindir, work, base + ["-run_model", "state:" + rule], "plain_" + rule)
        name = "state_run_" + rule
        every = [s for s in range(n) if all((s, r) not in gone for r in range(runs))]
        for r in range(runs):
            kept = [s for s in range(n) if (s, r) not in gone]
            want = spearman_run(roi, kept, r, state[kept, r], rule)
            got = float(rows[1, "r%d" % r, name]["effect"])
            print("run_ranks %s r%d (%d subjects): %.6f, numpy %.6f" % (rule, r, len(kept), got, want))
            if abs(got - want) > TOL:
                print("FAILED %s r%d is not ranked over its subjects with data" % (rule, r))
                bad += 1
        want = np.mean([spearman_run(roi, every, r, state[every, r], rule) for r in range(runs)])
        got = float(rows[1, "MEAN", name]["effect"])
        print("run_ranks %s MEAN: %.6f, numpy %.6f" % (rule, got, want))
        if abs(got - want) > TOL:
            print("FAILED %s MEAN is not ranked over the subjects with data in every run" % rule)
            bad += 1
    # Centred: each run's state (the value less the subject's mean) and the trait (that mean).
    _, rows = runs_rows(bindir, work, base + ["-run_model", "state:nn", "-run_center", "state", "subject"], "centred")
    trait = state.mean(axis=1)
    for r in range(runs):
        kept = [s for s in range(n) if (s, r) not in gone]
        for name, values in (("state_state_nn", state[kept, r] - trait[kept]), ("state_trait_nn", trait[kept])):
            want, got = spearman_run(roi, kept, r, values, "nn"), float(rows[1, "r%d" % r, name]["effect"])
            print("run_ranks centred %s r%d: %.6f, numpy %.6f" % (name, r, got, want))
            if abs(got - want) > TOL:
                print("FAILED centred %s r%d is not ranked over its subjects with data" % (name, r))
                bad += 1
    return bad


def case_run_no_test(bindir, work):
    n, runs, T = 8, 3, 14
    # ROI 2: subjects 0-2 flat in r1, which keeps 5; ROI 1 holds every subject.
    runs_fixture(work, n, runs, T, {(2, s, 1) for s in range(3)}, 73)
    argv = ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-run_column", "run", "-run_factor", "kind",
            "-run_contrast", "ab=kind:a-b", "-run_analysis", "separate", "-run_model", "state:nn",
            "-nperm", "500", "-seed", "5", "-no_dset"]
    _, rows = runs_rows(bindir, work, argv, "notest")
    bad = 0
    cols = ("effect", "p", "q", "pfwe", "z", "zfwe")
    for summary in ("r1", "MEAN", "ab"):
        v = rows[2, summary, "state_run_nn"]
        if not all(np.isnan(float(v[c])) for c in cols):
            print("FAILED ROI 2 %s has no test but reads" % summary, " ".join(v[c] for c in cols))
            bad += 1
    # The tested rows' q: Benjamini-Hochberg over the run/contrast family's tested rows (r0, r1, r2, ab at ROI 1;
    # r0, r2 at ROI 2).
    tested = [(1, "r0"), (1, "r1"), (1, "r2"), (1, "ab"), (2, "r0"), (2, "r2")]
    p = np.array([float(rows[lab, sm, "state_run_nn"]["p"]) for lab, sm in tested])
    order = np.argsort(p)
    q = np.empty_like(p)
    q[order] = np.minimum.accumulate((p[order] * len(p) / np.arange(1, len(p) + 1))[::-1])[::-1]
    q = np.minimum(q, 1.0)
    for (lab, sm), want in zip(tested, q):
        got = float(rows[lab, sm, "state_run_nn"]["q"])
        if abs(got - want) > 1e-4 * max(1.0, want):
            print("FAILED ROI %d %s: q %g, numpy over the tested rows %g" % (lab, sm, got, want))
            bad += 1
    print("run_no_test: untested rows", [" ".join(rows[2, sm, "state_run_nn"][c] for c in cols) for sm in ("r1", "MEAN", "ab")])
    return bad


def gap_subjects(work, n, T, rois, gaps, seed, score):
    """n subjects of T points at a baseline of 50 in len(rois) ROIs (rows of a
    grid); gaps: ROI label -> list of (subject, points, value) where value
    None repeats the point before the first.  Writes the data table of score
    and returns each subject's ROI mean series per label (and its voxels'
    series under (subject, label, "voxels"))."""
    rng = np.random.default_rng(seed)
    R, V = len(rois), 6
    atlas = np.repeat(np.array(rois, np.int16), V).reshape(R, V, 1)
    save(os.path.join(work, "atlas.nii"), atlas)
    shared = rng.standard_normal((R, T))
    rows, means = ["Subj score InputFile"], {}
    for s in range(n):
        data = 50.0 + rng.standard_normal((R, V, 1, T)) + rng.uniform(0.2, 1.5) * shared[:, None, None, :]
        for k, lab in enumerate(rois):
            for who, points, value in gaps.get(lab, []):
                if who == s:
                    a, b = points[0], points[-1] + 1  # (a range of points)
                    data[k, :, 0, a:b] = data[k, :, 0, a - 1][:, None] if value is None else value
            means[s, lab] = data[k, :, 0, :].astype(np.float32).astype(np.float64).mean(axis=0)  # as stored
            means[s, lab, "voxels"] = data[k, :, 0, :].astype(np.float32).astype(np.float64)
        save(os.path.join(work, "s%02d.nii" % s), data)
        rows.append("sub%02d %.6g s%02d.nii" % (s, score[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return means


def isrsa_r(means, lab, kept, points, score):
    iu = np.triu_indices(len(kept), 1)
    nv = np.corrcoef([means[s, lab][points] for s in kept])[iu]
    return stats.spearmanr(nv, np.abs(score[kept][:, None] - score[kept][None, :])[iu])[0]


def case_isrsa_gaps(bindir, work):
    n, T = 20, 40
    rng = np.random.default_rng(83)
    score = np.round(rng.uniform(20, 70, n), 2)
    oldest = list(np.argsort(score)[-5:])
    end, mid = list(range(T - 8, T)), list(range(10, 25))
    # (in ROI 2 subject 8 also holds one zero: it stays, that point leaving every series)
    gaps = {1: [(s, end, 0.0) for s in oldest], 2: [(3, mid, 0.0), (8, [30], 0.0)],
            3: [(s, end, None) for s in (1, 4, 9, 12, 17)]}
    means = gap_subjects(work, n, T, [1, 2, 3], gaps, 89, score)
    base = ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "age", "score:absdiff", "-seed", "3",
            "-no_dset"]
    err, t = quorrel(bindir, work, base + ["-nperm", "100"], "gaps")
    every, most = list(range(n)), [s for s in range(n) if s != 3]
    # (In ROI 3 the value repeated is the last one recorded: 9 equal points hold no data.)
    want = {1: (every, list(range(T - 8))), 2: (most, [t for t in range(T) if t != 30]), 3: (every, list(range(T - 9)))}
    bad = 0
    for k, lab in enumerate((1, 2, 3)):
        kept, points = want[lab]
        r = isrsa_r(means, lab, kept, points, score)
        print("isrsa_gaps ROI %d: r %.6f (numpy over %d subjects, %d points %.6f), nsubj %g"
              % (lab, t["age_r"][k], len(kept), len(points), r, t["nsubj"][k]))
        if abs(t["age_r"][k] - r) > TOL or t["nsubj"][k] != len(kept):
            print("FAILED ROI %d is not the analysis of the values with data" % lab)
            bad += 1
    said = ("at 3 of 3 ROIs, 12 subject series held 101 values without data",
            "at 1 of them 1 such subject took no part",
            "at 3 of them the others' pairs were formed over the 31 to 39 values (time points)")
    if err.count("values without data\n") != 1 or not all(w in err for w in said) or "some subjects have no data" in err:
        print("FAILED the run's warning:", err)
        bad += 1
    # -polort 1: each series detrended over its own values with data (a line through the time points that hold
    # data), then the pairs over the points every subject holds.
    _, t = quorrel(bindir, work, base + ["-nperm", "100", "-polort", "1"], "polort")
    pts = np.arange(T)

    def detrended(s, lab):
        own = pts[:T - 8] if (s in oldest and lab == 1) else pts
        x = means[s, lab]
        return x - np.polyval(np.polyfit(own, x[own], 1), pts)

    iu = np.triu_indices(n, 1)
    r = stats.spearmanr(np.corrcoef([detrended(s, 1)[:T - 8] for s in range(n)])[iu],
                        np.abs(score[:, None] - score[None, :])[iu])[0]
    if abs(t["age_r"][0] - r) > TOL or t["nsubj"][0] != n:
        print("FAILED -polort 1 ROI 1: r %g, numpy over the detrended values with data %g" % (t["age_r"][0], r))
        bad += 1
    # -featuretype pattern: each voxel's series judged alone, the pairs over the (voxel, time point) values every
    # kept subject holds (here every voxel of a subject shares its gaps).
    _, t = quorrel(bindir, work, base + ["-nperm", "100", "-featuretype", "pattern"], "pattern")
    for k, lab in enumerate((1, 2, 3)):
        kept, points = want[lab]
        iu = np.triu_indices(len(kept), 1)
        nv = np.corrcoef([means[s, lab, "voxels"][:, points].reshape(-1) for s in kept])[iu]
        r = stats.spearmanr(nv, np.abs(score[kept][:, None] - score[kept][None, :])[iu])[0]
        if abs(t["age_r"][k] - r) > TOL or t["nsubj"][k] != len(kept):
            print("FAILED -featuretype pattern ROI %d: r %g (numpy %g), nsubj %g" % (lab, t["age_r"][k], r,
                                                                                      t["nsubj"][k]))
            bad += 1
    # A time shift needs the whole timeline: every subject with such points leaves.
    _, t = quorrel(bindir, work, base + ["-nperm", "100", "-null", "timeshift"], "shift")
    for k, (lab, count) in enumerate(((1, 15), (2, 18), (3, 15))):
        kept = [s for s in range(n) if all(s != g[0] for g in gaps[lab])]
        r = isrsa_r(means, lab, kept, list(range(T)), score)
        if abs(t["age_r"][k] - r) > TOL or t["nsubj"][k] != count:
            print("FAILED -null timeshift ROI %d: r %g (numpy %g), nsubj %g" % (lab, t["age_r"][k], r, t["nsubj"][k]))
            bad += 1
    return bad


def case_leave_bound(bindir, work):
    # 6 subjects, one holding 3 values with data of 20: no subject may leave below 6, so its 3 points are the
    # pairs' points; with 2 it has no data there and the location no test.
    bad = 0
    score6 = np.arange(6) + 20.0
    for keep in (3, 2):
        means = gap_subjects(work, 6, 20, [1], {1: [(0, list(range(1, 21 - keep)), 0.0)]}, 127, score6)
        _, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "age",
                                      "score:absdiff", "-nperm", "100", "-seed", "3", "-no_dset"], "six%d" % keep)
        points = [0] + list(range(21 - keep, 20))
        r = isrsa_r(means, 1, list(range(6)), points, score6) if keep == 3 else np.nan
        print("leave_bound 6 subjects, one with %d values with data: r %g (numpy %g), nsubj %g" % (
            keep, t["age_r"][0], r, t["nsubj"][0]))
        if (keep == 3 and (t["nsubj"][0] != 6 or abs(t["age_r"][0] - r) > TOL)) or (
                keep == 2 and (t["nsubj"][0] != 5 or np.isfinite(t["age_r"][0]))):
            print("FAILED the subject with %d values with data" % keep)
            bad += 1
    n = 20
    rng = np.random.default_rng(109)
    score = rng.permutation(n) + 20.0  # (integers: the model's ties are the same in single precision)
    for T, F, g, kept, points in ((43, 5, 11, range(5, n), range(43)), (40, 4, 8, range(n), range(32))):
        means = gap_subjects(work, n, T, [1], {1: [(s, list(range(T - g, T)), 0.0) for s in range(F)]}, 113 + T, score)
        _, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "age",
                                      "score:absdiff", "-nperm", "100", "-seed", "3", "-no_dset"], "bound%d" % T)
        r = isrsa_r(means, 1, list(kept), list(points), score)
        print("leave_bound T=%d, %d padded over %d: r %.6f (numpy over %d subjects, %d points %.6f), nsubj %g"
              % (T, F, g, t["age_r"][0], len(kept), len(points), r, t["nsubj"][0]))
        if t["nsubj"][0] != len(kept) or abs(t["age_r"][0] - r) > TOL:
            print("FAILED T=%d: the subjects with gaps %s" % (T, "should leave" if len(kept) < n else "should stay"))
            bad += 1
    return bad


def case_runs_gaps(bindir, work):
    n, runs, T = 12, 3, 40
    rng = np.random.default_rng(97)
    atlas = np.zeros((6, 5, 2), np.int16)
    atlas[:3], atlas[3:] = 1, 2
    save(os.path.join(work, "atlas.nii"), atlas)
    age = np.round(rng.uniform(20, 70, n), 2)
    shared = rng.standard_normal((runs, T))
    padded = (0, 5, 6, 11)  # run r1 ends after 30 points in ROI 1
    lines, roi = ["Subj run age InputFile"], {}
    for s in range(n):
        for r in range(runs):
            data = 50.0 + rng.standard_normal(atlas.shape + (T,)) + 0.02 * age[s] * shared[r]
            if r == 1 and s in padded:
                data[atlas == 1, 30:] = 0.0
            save(os.path.join(work, "s%d_%d.nii" % (s, r)), data)
            lines.append("sub%d r%d %.6g s%d_%d.nii" % (s, r, age[s], s, r))
            roi[s, r] = data[atlas == 1].mean(axis=0)
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    base = ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-run_column", "run", "-model", "ag", "age:absdiff",
            "-nperm", "100", "-seed", "5", "-no_dset"]
    err, rows = runs_rows(bindir, work, base + ["-run_analysis", "separate"], "sep")
    iu = np.triu_indices(n, 1)
    model = np.abs(age[:, None] - age[None, :])[iu]
    bad = 0
    for r in range(runs):
        points = list(range(30)) if r == 1 else list(range(T))
        want = stats.spearmanr(np.corrcoef([roi[s, r][points] for s in range(n)])[iu], model)[0]
        got = rows[1, "r%d" % r, "ag"]
        print("runs_gaps r%d: %s (numpy over %d points %.6f), nsubj %s" % (r, got["effect"], len(points), want,
                                                                         got["nsubj"]))
        if abs(float(got["effect"]) - want) > TOL or got["nsubj"] != str(n):
            print("FAILED run r%d is not the analysis of its values with data" % r)
            bad += 1
    said = ("at 1 of 2 ROIs, 4 subject series held 40 values without data",
            "at 1 of them the others' pairs were formed over the 110 values (time points) every subject kept there")
    if err.count("values without data\n") != 1 or not all(w in err for w in said):
        print("FAILED the run's warning:", err)
        bad += 1
    # Concatenated: each subject's runs z-scored over its own values with data, then the 110 points every subject
    # holds.
    z = lambda x: (x - x.mean()) / x.std()
    cat = np.array([np.concatenate([z(roi[s, r][:30]) if r == 1 and s in padded else z(roi[s, r])[:30] if r == 1
                                    else z(roi[s, r]) for r in range(runs)]) for s in range(n)])
    want = stats.spearmanr(np.corrcoef(cat)[iu], model)[0]
    _, t = quorrel(bindir, work, base, "cat")
    print("runs_gaps concatenated: %.6f (numpy %.6f)" % (t["ag_r"][0], want))
    if abs(t["ag_r"][0] - want) > TOL or t["nsubj"][0] != n:
        print("FAILED the concatenated runs are not the analysis of the values with data")
        bad += 1
    return bad


def condition_subjects(work, n, K, V, R, seed, cut=None, step=None, scale=1.0):
    """n subjects' K condition patterns at R ROIs of V voxels (conditions
    sharing a pattern, a category structure); cut: (ROI, subject) ->
    (condition, voxels[, value]) set to 0 (or value); step: values times scale rounded to that
    step.  Writes
    cat.1D, the atlas and table; returns data[s] (R x V x K)."""
    rng = np.random.default_rng(seed)
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    rows, out = ["Subj InputFile"], []
    for s in range(n):
        common = rng.standard_normal((R, V, 1))
        proto = rng.standard_normal((R, 2, V))
        d = 1.5 * common + rng.standard_normal((R, V, K)) + rng.uniform(0.2, 1.0) * np.transpose(
            proto[:, cat.astype(int), :], (0, 2, 1))
        if step is not None:  # betas of a few steps' spread, so a condition's few values are often equal or 0
            d = np.round(d * scale) * step
        for (k, who), (c, vox, *value) in (cut or {}).items():
            if who == s:
                d[k, vox, c] = value[0] if value else 0.0
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
        out.append(d)
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return out, (cat[:, None] == cat[None, :]).astype(float)


def condition_r(pattern, model, pearson=False):
    """The Spearman (or Pearson) r of a subject's condition matrix (V x K
    pattern) with the model; a condition whose few values are all equal
    correlates at r 0, as the program sets an undefined correlation."""
    iu = np.triu_indices(pattern.shape[1], 1)
    with np.errstate(invalid="ignore", divide="ignore"):
        c = np.nan_to_num(np.corrcoef(pattern.T), nan=0.0)
    return stats.pearsonr(c[iu], model[iu])[0] if pearson else stats.spearmanr(c[iu], model[iu])[0]


def case_classic_partial(bindir, work):
    n, K, V, R, B, seed = 10, 6, 20, 3, 400, 7
    cut = {(0, s): (0, list(range(14))) for s in range(6)}
    cut[1, 7] = (2, list(range(18)))
    cut[2, 9] = (0, list(range(V)), 7.5)  # a condition without data: its subject leaves, counted apart
    data, model = condition_subjects(work, n, K, V, R, 101, cut)
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model_mat", "cat", "cat.1D",
            "-seed", str(seed), "-no_dset"]
    err, flips = quorrel(bindir, work, base + ["-nperm", "5000"], "flips")
    _, tt = quorrel(bindir, work, base + ["-nperm", "0", "-bootstrap", str(B)], "limits")
    bad = 0
    for k in range(R):
        kept, rs = [], []
        for s in range(n):
            c, vox, *value = cut.get((k, s), (None, []))
            keep = [v for v in range(V) if v not in vox]
            if len(keep) < 3 or value:
                continue
            kept.append(s)
            rs.append(condition_r(data[s][k, keep, :], model))
        bad += classic_roi("classic_partial", k, kept, np.array(rs), flips, tt, "cat", B, seed)
    said = ("at 2 of 3 ROIs some condition patterns held values without data",
            "6 subjects' patterns there were formed over the voxels that hold every condition\n"
            "       (84 values left out; as few as 6 of 20 voxels kept)",
            "1 subject kept fewer than 3 such voxels and took no part there (at 1 of them)",
            "at 1 of 3 ROIs some subjects have no data", "at 1 of them a subject lacks one condition only")
    if err.count("values without data") != 1 or not all(w in err for w in said):
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def case_classic_integer(bindir, work):
    n, K, R = 10, 6, 2
    bad = 0
    for V, step in ((3, 1.0), (5, 1.0), (5, 0.1), (3, 0.1)):
        # (At 3 voxels a spread of about 2 steps, at 5 of about 1: some condition's values are all equal in most
        # runs, while every subject's conditions still differ from one another.)
        data, model = condition_subjects(work, n, K, V, R, 103 + V, step=step, scale=1.2 if V == 3 else 0.6)
        # (Pearson: integer patterns of few voxels give condition correlations that tie in double precision and
        # may not in the program's single precision, which would move a Spearman r.)
        err, t = quorrel(bindir, work, ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
                                        "-model_mat", "cat", "cat.1D", "-metric", "pearson", "-nperm", "0",
                                        "-no_dset"], "int")
        for k in range(R):
            rs = np.array([condition_r(data[s][k], model, pearson=True) for s in range(n)])
            z = np.arctanh(np.clip(rs, -0.99932897, 0.99932897))
            est = np.tanh(z.mean())
            print("classic_integer %d voxels, step %g, ROI %d: r %.6f (numpy %.6f), nsubj %g"
                  % (V, step, k + 1, t["cat_r"][k], est, t["nsubj"][k]))
            if t["nsubj"][k] != n or abs(t["cat_r"][k] - est) > TOL:
                print("FAILED %d voxels, step %g, ROI %d: a subject with data was left out" % (V, step, k + 1))
                bad += 1
        if "no data" in err or "without data" in err:
            print("FAILED %d voxels, step %g: the run says data were left out:" % (V, step), err)
            bad += 1
    return bad


def case_rdm_triangle(bindir, work):
    rng = np.random.default_rng(107)
    n, K, V = 7, 5, 10
    save(os.path.join(work, "atlas.nii"), np.repeat(np.array([1, 2], np.int16), V).reshape(2, V, 1))
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0, 6.1])
    shared = rng.standard_normal((2, V, K))
    rows, series = ["Subj score InputFile"], []
    for s in range(n):
        d = rng.standard_normal((2, V, K)) + 0.25 * score[s] * shared
        if s == 4:
            d[0] = np.repeat(rng.standard_normal((V, 1)), K, axis=1)
        series.append(d)
        save(os.path.join(work, "s%d.nii" % s), d[:, :, None, :])
        rows.append("sub%d %.4g s%d.nii" % (s, score[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    _, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-featuretype", "rdm",
                                  "-model", "score", "score:absdiff", "-nperm", "100", "-seed", "3", "-no_dset"], "tri")
    kept = [s for s in range(n) if s != 4]
    ik, iu = np.triu_indices(K, 1), np.triu_indices(len(kept), 1)
    tri = np.array([1.0 - np.corrcoef(series[s][0].T)[ik] for s in kept])
    r = stats.spearmanr(np.corrcoef(tri)[iu], np.abs(score[kept][:, None] - score[None, kept])[iu])[0]
    print("rdm_triangle ROI 1: r %.6f (numpy over the 6 others %.6f), nsubj %g" % (t["score_r"][0], r, t["nsubj"][0]))
    return int(t["nsubj"][0] != 6 or abs(t["score_r"][0] - r) > TOL)


def case_help(bindir, work):
    want = {"Quorrel": ["Values without data inside a series (zero-filled or padded volumes, a dropout, a run cut "
                        "short; judged value by value) leave every subject's pairs there (IS-RSA), which are formed "
                        "over the time points every kept subject holds",
                        "a condition's values without data at some voxels take those voxels out of that subject's "
                        "patterns"],
            "Oskern": ["A condition whose values hold no data at some features", "takes those features out of that "
                       "subject's patterns there, every condition's"],
            "Pammick": ["never the zeros of integer maps whose values reach 0, as differences of counts"]}
    bad = 0
    for prog, lines in want.items():
        r = subprocess.run([os.path.join(bindir, prog), "-help"], capture_output=True, text=True, env=ENV)
        text = " ".join(r.stdout.split())
        for w in lines:
            if w not in text:
                print("FAILED %s -help lacks: %s" % (prog, w))
                bad += 1
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = {"run_ranks": case_run_ranks, "run_no_test": case_run_no_test, "isrsa_gaps": case_isrsa_gaps,
             "runs_gaps": case_runs_gaps, "leave_bound": case_leave_bound, "classic_partial": case_classic_partial,
             "classic_integer": case_classic_integer, "rdm_triangle": case_rdm_triangle, "help": case_help}
    bad = cases[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_values_without_data %s: %d failure(s)" % (case, bad))
    print("quorrel_values_without_data %s: passed" % case)
