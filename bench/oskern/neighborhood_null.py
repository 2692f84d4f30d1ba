#!/usr/bin/python3
"""Family-wise false-positive rate of Oskern's subject sign-flip model test on
null data, per neighbourhood size and metric.

Each study draws new subjects whose condition patterns are pure noise (no
condition carries anything), writes one observation table and runs Oskern
once per metric and neighbourhood size on it, with K disjoint neighbourhoods
of that size (or, with --axis, a feature axis of that size and no
neighbourhoods).  A study counts as a family-wise rejection when any cell of
its family has PFWE <= the level; the per-test rate is the share of cells
with P <= the level.  A size holds its level when the family-wise rate is at
most level + 2 standard errors of a binomial share over the studies.  The
figures measured with it stand beside trdm_signflip_min_features
(programs/Oskern/oskern_windows.cpp) and in docs/methods.md (Oskern).

Usage: neighborhood_null.py BIN_DIR [--studies N] [--subjects S]
       [--conditions C] [--windows T] [--neighborhoods K] [--model cat|graded]
       [--compare spearman|pearson] [--sizes 1,2,3] [--metrics corr,euclid]
       [--axis] [--jobs J] [--seed X]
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


def write_study(work, rng, a):
    F = a.neighborhoods * max(a.sizes) if not a.axis else max(a.sizes)
    conds = ["c%d" % i for i in range(a.conditions)]
    os.makedirs(os.path.join(work, "obs"))
    rows = ["Subj Observation Condition Partition InputFile"]
    for s in range(a.subjects):
        for c in conds:
            for p in ("r1", "r2"):
                m = rng.standard_normal((a.windows, F))
                name = "obs/s%02d_%s_%s.1D" % (s, c, p)
                with open(os.path.join(work, name), "w") as f:
                    f.write("\n".join(" ".join("%.5f" % v for v in row) for row in m) + "\n")
                rows.append("s%02d o%s%s %s %s %s" % (s, c, p, c, p, name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(work, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n")
        for t in range(a.windows):
            f.write("%d %d s t%d\n" % (t, t, t))
    with open(os.path.join(work, "mcond.txt"), "w") as f:
        f.write("ConditionIndex Condition\n")
        for i, c in enumerate(conds):
            f.write("%d %s\n" % (i, c))
    idx = np.arange(a.conditions)
    if a.model == "cat":
        g = idx >= a.conditions // 2
        model = (g[:, None] != g[None, :]).astype(float)
    else:
        model = np.abs(idx[:, None] - idx[None, :]).astype(float)
    np.savetxt(os.path.join(work, "model.1D"), model, fmt="%g")
    for m in a.sizes:
        nf = m if a.axis else F
        with open(os.path.join(work, "feat%d.txt" % m), "w") as f:
            f.write("feature_label\n" + "".join("f%d\n" % j for j in range(nf)))
        if not a.axis:
            with open(os.path.join(work, "nb%d.txt" % m), "w") as f:
                f.write("Neighborhood Feature\n")
                for k in range(a.neighborhoods):
                    for j in range(m):
                        f.write("n%d f%d\n" % (k, k * m + j))


def run_one(bindir, work, a, metric, m):
    prefix = "out/%s_%d" % (metric, m)
    argv = [os.path.join(bindir, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt",
            "-feature_axis", "feat%d.txt" % m, "-metric", metric, "-model_mat", "model.1D",
            "-model_conditions", "mcond.txt", "-compare", a.compare, "-subject_matrices", "no",
            "-prefix", prefix, "-quiet", "-overwrite"]
    if not a.axis:
        argv += ["-feature_neighborhoods", "nb%d.txt" % m]
    r = subprocess.run(argv, cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        return None   # refused (or failed): reported as such
    name = prefix + (".trdm.inference.1D" if a.axis else ".trdm.neighborhood_inference.1D")
    with open(os.path.join(work, name)) as f:
        lines = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
    head, body = lines[0], lines[1:]
    p = np.array([float(r[head.index("P")]) for r in body])
    pfwe = np.array([float(r[head.index("PFWE")]) for r in body])
    return bool(np.any(pfwe <= LEVEL)), float(np.mean(p <= LEVEL))


def study(bindir, a, i):
    rng = np.random.default_rng(a.seed + i)
    work = tempfile.mkdtemp(prefix="oskern_nbnull_")
    try:
        write_study(work, rng, a)
        os.makedirs(os.path.join(work, "out"))
        out = {}
        for metric in a.metrics:
            for m in a.sizes:
                if metric != "crossnobis" and m < 2:
                    continue
                out[(metric, m)] = run_one(bindir, work, a, metric, m)
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bindir")
    ap.add_argument("--studies", type=int, default=1000)
    ap.add_argument("--subjects", type=int, default=12)
    ap.add_argument("--conditions", type=int, default=4)
    ap.add_argument("--windows", type=int, default=4)
    ap.add_argument("--neighborhoods", type=int, default=4)
    ap.add_argument("--model", choices=("cat", "graded"), default="cat")
    ap.add_argument("--compare", choices=("spearman", "pearson"), default="spearman")
    ap.add_argument("--sizes", default="1,2,3,4,5,6,8")
    ap.add_argument("--metrics", default="corr,cosine,euclid,crossnobis")
    ap.add_argument("--axis", action="store_true")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=20270101)
    a = ap.parse_args()
    a.bindir = os.path.abspath(a.bindir)
    os.environ.update(ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
    a.sizes = [int(s) for s in a.sizes.split(",")]
    a.metrics = a.metrics.split(",")
    with ThreadPoolExecutor(a.jobs) as ex:
        res = list(ex.map(lambda i: study(a.bindir, a, i), range(a.studies)))
    print("# Oskern subject sign flips on null data: %d studies, %d subjects, %d conditions, %d windows, "
          "%s, model %s, compare %s" % (a.studies, a.subjects, a.conditions, a.windows,
                                        "feature axis only" if a.axis else "%d neighborhoods" % a.neighborhoods,
                                        a.model, a.compare))
    print("# level %.2f; holds: family-wise rate <= level + 2 standard errors (%.4f)"
          % (LEVEL, LEVEL + 2 * np.sqrt(LEVEL * (1 - LEVEL) / a.studies)))
    print("metric size fwe per_test holds")
    for key in sorted(res[0], key=lambda k: (a.metrics.index(k[0]), k[1])):
        vals = [r[key] for r in res]
        if any(v is None for v in vals):
            print("%s %d refused - -" % key)
            continue
        fwe = np.mean([v[0] for v in vals])
        pt = np.mean([v[1] for v in vals])
        lim = LEVEL + 2 * np.sqrt(LEVEL * (1 - LEVEL) / a.studies)
        print("%s %d %.4f %.4f %s" % (key[0], key[1], fwe, pt, "yes" if fwe <= lim else "no"))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
