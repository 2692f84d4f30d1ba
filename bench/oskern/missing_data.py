#!/usr/bin/python3
"""Oskern's windows where some subjects have no data: the model test's
rates on null data and its effect with a true one, at the windows with gaps
and at those without, through the program (and, with --old, through an
older build that counted such subjects as data).

Each study draws new subjects: 8 conditions, 2 trials a condition (2
partitions with crossnobis), 8 windows of 24 features, trial noise sd 1.
Every subject's condition patterns are its own draw of the group's pattern
set plus its own (sd 0.5): with --effect E the group's conditions follow a
two-group model (their patterns a category pattern of sd E and a
condition's own), without it nothing follows the model.  F of the subjects
lack data in one of two shapes:
  ended      their recording ends after window 3: zeros from window 4 on;
  condition  one condition holds 0 from window 4 on (a condition without
             trials there).
Each study runs the default sign flips and the condition null (-nperm 500)
with the model.  Printed per design and build: the share of tests with p <=
0.05 at the windows with gaps (and without), its standard error over the
studies, the share of studies with a family-wise p <= 0.05 at a window with
gaps and at any window, and the mean Effect at the windows with gaps and without (with
--effect), with their standard errors.

Usage: missing_data.py BIN_DIR [--old OLD_BIN_DIR] [--studies N] [--subjects S]
       [--missing F] [--shape ended|condition] [--metric corr|crossnobis]
       [--effect E] [--jobs J] [--seed X]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

LEVEL = 0.05
K, T, F, TRIALS = 8, 8, 24, 2


def write_study(work, rng, a):
    conds = ["c%d" % c for c in range(K)]
    group = np.arange(K) >= K // 2
    os.makedirs(os.path.join(work, "obs"))
    cat = rng.standard_normal((2, T, F)) * a.effect
    rows = ["Subj Observation Condition Partition InputFile"]
    for s in range(a.subjects):
        own = cat[group.astype(int)] + rng.standard_normal((K, T, F)) * 0.5
        for c in range(K):
            for r in range(TRIALS):
                x = own[c] + rng.standard_normal((T, F))
                if s < a.missing:
                    if a.shape == "ended" or c == 0:
                        x[4:] = 0.0
                name = "obs/s%02d_c%d_%d.1D" % (s, c, r)
                np.savetxt(os.path.join(work, name), x, fmt="%.5f")
                rows.append("s%02d o%d_%d %s p%d %s" % (s, c, r, conds[c], r, name))
    files = {
        "table.txt": rows,
        "time.txt": ["time_index time_value time_unit time_label"] + ["%d %d s t%d" % (t, t, t) for t in range(T)],
        "feat.txt": ["feature_label"] + ["f%d" % j for j in range(F)],
        "mcond.txt": ["ConditionIndex Condition"] + ["%d %s" % (c, n) for c, n in enumerate(conds)],
    }
    for name, lines in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(lines) + "\n")
    np.savetxt(os.path.join(work, "model.1D"), (group[:, None] != group[None, :]).astype(float), fmt="%g")


def read_inference(path):
    rows = [ln.split() for ln in open(path) if ln.strip() and not ln.startswith("#")]
    head, body = rows[0], rows[1:]
    return {h: np.array([float(r[i]) for r in body]) for i, h in enumerate(head) if h in ("Effect", "P", "PFWE")}


def study(a, i):
    rng = np.random.default_rng([a.seed, i])
    work = tempfile.mkdtemp(prefix="oskern_gaps_")
    try:
        write_study(work, rng, a)
        out = {}
        for tag, bindir in (("new", a.bin), ("old", a.old)):
            if bindir is None:
                continue
            for null in ("subjects", "conditions"):
                prefix = os.path.join(work, "%s_%s" % (tag, null))
                r = subprocess.run([os.path.join(bindir, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt",
                                    "-feature_axis", "feat.txt", "-metric", a.metric, "-model_mat", "model.1D",
                                    "-model_conditions", "mcond.txt", "-temporal_null", null, "-nperm", "500",
                                    "-seed", str(1 + i), "-subject_matrices", "no", "-quiet", "-prefix", prefix],
                                   cwd=work, capture_output=True, text=True)
                if r.returncode != 0:
                    raise SystemExit("FAIL study %d: %s" % (i, r.stderr))
                out[(tag, null)] = read_inference(prefix + ".trdm.inference.1D")
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


def mean_se(x):
    x = np.asarray(x, float)
    x = x[np.isfinite(x)]
    if len(x) == 0:
        return float("nan"), float("nan")
    return x.mean(), (x.std(ddof=1) / np.sqrt(len(x)) if len(x) > 1 else float("nan"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--old", default=None)
    ap.add_argument("--studies", type=int, default=200)
    ap.add_argument("--subjects", type=int, default=12)
    ap.add_argument("--missing", type=int, default=1)
    ap.add_argument("--shape", choices=("ended", "condition"), default="ended")
    ap.add_argument("--metric", choices=("corr", "crossnobis"), default="corr")
    ap.add_argument("--effect", type=float, default=0.0)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=158)
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    a.old = os.path.abspath(a.old) if a.old else None
    os.environ.update(ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO",
                      ORNU_NUM_THREADS="1")
    with ThreadPoolExecutor(a.jobs) as ex:
        res = list(ex.map(lambda i: study(a, i), range(a.studies)))
    gap = np.arange(T) >= 4  # the windows with gaps

    print("# Oskern -metric %s, %d subjects, %d of them without data (%s), effect %g, %d studies, seed %d" % (
        a.metric, a.subjects, a.missing, a.shape, a.effect, a.studies, a.seed))
    print("build null per_test_gaps se per_test_rest se fwe_gaps se fwe se effect_gaps se effect_rest se")
    for tag in ("new", "old"):
        for null in ("subjects", "conditions"):
            if (tag, null) not in res[0]:
                continue
            v = [r[(tag, null)] for r in res]
            pg = mean_se([np.mean(x["P"][gap] <= LEVEL) for x in v])
            pr = mean_se([np.mean(x["P"][~gap] <= LEVEL) for x in v])
            fw = mean_se([float(np.any(x["PFWE"][gap] <= LEVEL)) for x in v])
            fa = mean_se([float(np.any(x["PFWE"] <= LEVEL)) for x in v])
            eg = mean_se([np.mean(x["Effect"][gap]) for x in v])
            er = mean_se([np.mean(x["Effect"][~gap]) for x in v])
            print("%s %s %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f" % (
                (tag, null) + pg + pr + fw + fa + eg + er))


if __name__ == "__main__":
    sys.exit(main())
