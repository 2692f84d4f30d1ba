"""Null rejection rates of Quorrel's temporal nulls over small studies.

  quorrel_temporal_level.py BINDIR WORK

Every study draws new subjects who see a shared signal at uneven
signal-to-noise (noise levels log-normal), so the subject-by-subject matrix
has row effects that no model holds, and a score b that nothing depends on.
Each cell runs its studies through Quorrel and counts the tests (every
region of every study) with p <= 0.05; the share must lie in the 99.9%
binomial interval of 0.05 widened to 0.03-0.07 (the level a pivotal
statistic holds there, bench/joint_null).  Cells: an AnnaK model under time
shifts, and a contrast of an AnnaK model with a distance model of another
score under phase randomisation.  A raw r compared with the draws' raw r
rejected in about a quarter of these tests.
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np
from scipy.stats import binom

N, T, REGIONS, STUDIES, DRAWS = 8, 60, 40, 30, 100


def series(rng):
    """N x REGIONS x T: a shared AR(1) signal, white noise at log-normal levels."""
    g = np.empty((REGIONS, T))
    e = rng.standard_normal((REGIONS, T))
    g[:, 0] = e[:, 0]
    for t in range(1, T):
        g[:, t] = 0.5 * g[:, t - 1] + np.sqrt(0.75) * e[:, t]
    level = np.exp(0.8 * rng.standard_normal(N))
    return (g[None] + level[:, None, None] * rng.standard_normal((N, REGIONS, T))).astype(np.float32)


def study(bindir, work, seed, args):
    rng = np.random.default_rng(seed)
    os.makedirs(work, exist_ok=True)
    x = series(rng)
    atlas = np.arange(1, REGIONS + 1, dtype=np.int16).reshape(REGIONS, 1, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    rows = ["Subj b b2 InputFile"]
    b, b2 = rng.standard_normal(N), rng.standard_normal(N)
    for s in range(N):
        name = os.path.join(work, "s%d.nii" % s)
        nib.save(nib.Nifti1Image(x[s].reshape(REGIONS, 1, 1, T), np.eye(4)), name)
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
    col = head.index(args[args.index("-model_contrast") + 1] + "_p" if "-model_contrast" in args else "m_p")
    return np.array([float(r[col]) for r in body])


CELLS = [
    ("AnnaK, time shifts", ["-model", "m", "b:annak", "-null", "timeshift"]),
    ("contrast of AnnaK and absdiff, phases",
     ["-model", "ma", "b:annak", "-model", "md", "b2:absdiff", "-model_contrast", "ma-md", "-null", "phase"]),
]


def main():
    bindir, work = sys.argv[1:3]
    fail = 0
    for c, (name, args) in enumerate(CELLS):
        with ThreadPoolExecutor(max_workers=3) as pool:
            ps = list(pool.map(lambda s: study(bindir, os.path.join(work, "c%d_s%02d" % (c, s)), 100 * c + s, args),
                               range(STUDIES)))
        p = np.concatenate(ps)
        hits = int(np.sum(p <= 0.05 + 1e-9))
        lo, hi = binom.ppf(0.0005, len(p), 0.03), binom.isf(0.0005, len(p), 0.07)
        verdict = "ok  " if lo <= hits <= hi else "FAIL"
        print("%s %s: %d of %d tests with p <= 0.05 (%.3f; interval %d..%d)"
              % (verdict, name, hits, len(p), hits / len(p), lo, hi))
        fail |= verdict == "FAIL"
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
