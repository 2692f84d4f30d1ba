"""Null rejection rates of Quorrel's temporal nulls over small studies.

  quorrel_temporal_level.py BINDIR WORK

Every study draws new subjects and a score b that nothing depends on.
Each cell runs its studies through Quorrel and counts the tests (every
region of every study) with p at or below its level, which must lie in the
99.9% binomial interval of the level widened by 30% either way (the spread
bench/joint_null measured), and the studies whose family-wise p over their
regions reaches 0.05, which must lie below the 99.9% binomial bound of
0.05.
Where subjects load unevenly the family-wise p rejects more often than
0.05 (more so over more regions): there the bound is the rate the run's
warning quotes, and every run must warn.  Cells:
  - subjects who see a shared signal at uneven signal-to-noise (noise
    levels log-normal), so the subject-by-subject matrix has row effects no
    model holds: an AnnaK model under time shifts and a contrast of an AnnaK
    model with a distance model of another score under phase randomisation,
    at 0.05 (a raw r compared with the draws' raw r rejected in about a
    quarter of these tests);
  - subjects who load unevenly, with either sign, on a second shared signal,
    so the matrix holds products of their loadings: an nn model under time
    shifts at 0.01 (a statistic that sees only the row effects rejected in
    about twice as many, and family-wise in a third of the studies), the
    same model beside an -ortvec column under phase randomisation and with
    an AnnaK model under -model_joint and time shifts (the nn model's test
    is counted).
"""
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np
from scipy.stats import binom

DRAWS = 100


def ar1(rng, regions, T):
    g = np.empty((regions, T))
    e = rng.standard_normal((regions, T))
    g[:, 0] = e[:, 0]
    for t in range(1, T):
        g[:, t] = 0.5 * g[:, t - 1] + np.sqrt(0.75) * e[:, t]
    return g


def series(rng, design, N, T, regions):
    """N x regions x T: a shared AR(1) signal and white noise at log-normal
    levels (snr), or at equal levels beside a second shared signal with
    loadings of either sign (load)."""
    g = ar1(rng, regions, T)
    if design == "snr":
        level = np.exp(0.8 * rng.standard_normal(N))
        return (g[None] + level[:, None, None] * rng.standard_normal((N, regions, T))).astype(np.float32)
    h = rng.standard_normal((N, regions))
    x = g[None] + 1.2 * h[:, :, None] * ar1(rng, regions, T)[None] + rng.standard_normal((N, regions, T))
    return x.astype(np.float32)


def study(bindir, work, seed, design, N, T, regions, args):
    rng = np.random.default_rng(seed)
    os.makedirs(work, exist_ok=True)
    x = series(rng, design, N, T, regions)
    atlas = np.arange(1, regions + 1, dtype=np.int16).reshape(regions, 1, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    rows = ["Subj b b2 InputFile"]
    b, b2 = rng.standard_normal(N), rng.standard_normal(N)
    for s in range(N):
        name = os.path.join(work, "s%d.nii" % s)
        nib.save(nib.Nifti1Image(x[s].reshape(regions, 1, 1, T), np.eye(4)), name)
        rows.append("sub%d %.6f %.6f %s" % (s, b[s], b2[s], name))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    prefix = os.path.join(work, "res")
    cmd = [os.path.join(bindir, "Quorrel"), "-mask", os.path.join(work, "atlas.nii"), "-dataTableFile",
           os.path.join(work, "table.txt"), "-nperm", str(DRAWS), "-seed", str(seed), "-prefix", prefix, "-no_dset",
           "-quiet", "-overwrite"] + args
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit("Quorrel failed: %s\n%s" % (" ".join(cmd), run.stderr))
    with open(prefix + ".rsa.1D") as f:
        lines = f.read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][-1].lstrip("#").split()
    body = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    name = args[args.index("-model_contrast") + 1] if "-model_contrast" in args else "m"
    p, pf = head.index(name + "_p"), head.index(name + "_pfwe")
    return np.array([float(r[p]) for r in body]), min(float(r[pf]) for r in body), run.stderr


def warned_fwe(err):
    """The family-wise rate the run's warning quotes, or None."""
    m = re.search(r"and ([0-9.]+) of family-wise tests", err)
    return float(m.group(1)) if m and "-null labels" in err else None


CELLS = [  # name, design, subjects, series length, regions, studies, level, options
    ("AnnaK, time shifts", "snr", 8, 60, 40, 30, 0.05, ["-model", "m", "b:annak", "-null", "timeshift"]),
    ("contrast of AnnaK and absdiff, phases", "snr", 8, 60, 40, 30, 0.05,
     ["-model", "ma", "b:annak", "-model", "md", "b2:absdiff", "-model_contrast", "ma-md", "-null", "phase"]),
    ("nn, uneven loadings, time shifts", "load", 12, 200, 150, 60, 0.01, ["-model", "m", "b:nn", "-null", "timeshift"]),
    ("nn beside an -ortvec column, uneven loadings, phases", "load", 12, 200, 150, 60, 0.01,
     ["-model", "m", "b:nn", "-ortvec", "b2", "-null", "phase"]),
    ("-model_joint, uneven loadings, time shifts", "load", 12, 200, 150, 60, 0.01,
     ["-model", "m", "b:nn", "-model", "ma", "b:annak", "-model_joint", "-null", "timeshift"]),
]


def main():
    bindir, work = sys.argv[1:3]
    fail = 0
    for c, (name, design, N, T, regions, studies, level, args) in enumerate(CELLS):
        def one(s):
            return study(bindir, os.path.join(work, "c%d_s%02d" % (c, s)), 100 * c + s, design, N, T, regions, args)

        with ThreadPoolExecutor(max_workers=3) as pool:
            res = list(pool.map(one, range(studies)))
        p = np.concatenate([r[0] for r in res])
        hits = int(np.sum(p <= level + 1e-9))
        lo, hi = binom.ppf(0.0005, len(p), 0.7 * level), binom.isf(0.0005, len(p), 1.3 * level)
        verdict = "ok  " if lo <= hits <= hi else "FAIL"
        print("%s %s: %d of %d tests with p <= %g (%.4f; interval %d..%d)"
              % (verdict, name, hits, len(p), level, hits / len(p), lo, hi))
        fail |= verdict == "FAIL"
        # The family-wise p of each study over its regions, at 0.05: at most the level, or the rate the run
        # warns of where subjects load unevenly.
        warned = warned_fwe(res[0][2])
        bound = warned if design == "load" and warned is not None else 0.05
        fw = int(sum(r[1] <= 0.05 + 1e-9 for r in res))
        fhi = binom.isf(0.0005, studies, bound)
        verdict = "ok  " if fw <= fhi else "FAIL"
        print("%s %s: %d of %d studies with family-wise p <= 0.05 (at most %d, rate %.3f)"
              % (verdict, name, fw, studies, fhi, bound))
        fail |= verdict == "FAIL"
        verdict = "ok  " if warned is not None else "FAIL"
        print("%s %s: the run warns of the measured rates, naming -null labels" % (verdict, name))
        fail |= verdict == "FAIL"
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
