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
The old build ranked a run model over every subject and read an untested
run row as p 1, q 1, pfwe 1, z 0.  Each fixture is made here; Quorrel runs
with an argument vector.
"""
import os
import sys

import numpy as np
from scipy import stats

from quorrel_left_out import quorrel, save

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


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = {"run_ranks": case_run_ranks, "run_no_test": case_run_no_test}
    bad = cases[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_values_without_data %s: %d failure(s)" % (case, bad))
    print("quorrel_values_without_data %s: passed" % case)
