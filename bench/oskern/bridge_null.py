#!/usr/bin/python3
"""What a window without structure gives in Quorrel, through each of
Oskern's model-series bridges, against a strong fMRI geometry.

Each study draws new subjects.  Their Oskern study (S subjects, six
conditions, two observations each, four windows) holds no structure in any
window but t2, which holds animacy ({face body animal} / {house car tool});
the same subjects' fMRI betas hold animacy strongly in ROI 1 and noise in
ROI 2.  Oskern writes the three bridges (-model_series_out independent,
paired, loo) and classic Quorrel RSA tests every window against the betas:
the independent bridge with its default subject sign flips and with
-classic_null conditions, the paired bridge with sign flips, the loo bridge
with the condition-label null it always takes.  For each bridge the
structureless windows of ROI 1 are summarised over the studies: the share
of windows with family-wise p < 0.05, their effects, the smallest p and
family-wise p, and the effect at t2.  The figures stand in docs/methods.md
(Quorrel, model series from Oskern).

The independent bridge hands every fMRI subject one fixed matrix (the
group mean), so its sign-flip test asks whether the fMRI subjects agree
with that matrix, which they do whenever their geometry is strong, whatever
the matrix holds; the condition-label null, and the paired and loo bridges,
ask whether the window's matrix is nearer the geometry than its relabelled
conditions would be.

Usage: bridge_null.py BIN_DIR [--studies N] [--subjects S] [--nperm P]
       [--jobs J] [--seed X]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np

CONDS = ["animal", "body", "car", "face", "house", "tool"]  # Oskern's order (sorted labels)
ANIMATE = {"face", "body", "animal"}
T, F = 4, 12
SHAPE = (4, 4, 2)
BRIDGES = [("independent", "sign flips", []), ("independent", "conditions", ["-classic_null", "conditions"]),
           ("paired", "sign flips", []), ("loo", "conditions", [])]


def grouped(rng, n, scale):
    proto = {True: rng.normal(size=n), False: rng.normal(size=n)}
    return {c: scale * proto[c in ANIMATE] + rng.normal(size=n) for c in CONDS}


def write_study(d, rng, a):
    subj = ["s%02d" % (s + 1) for s in range(a.subjects)]
    os.makedirs(os.path.join(d, "obs"))
    with open(os.path.join(d, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n")
        f.write("".join("%d %.2f s t%d\n" % (t, 0.1 * t, t) for t in range(T)))
    with open(os.path.join(d, "feat.txt"), "w") as f:
        f.write("feature_label\n" + "".join("F%d\n" % k for k in range(F)))
    rows = ["Subj Observation Condition InputFile"]
    for s in subj:
        anim = grouped(rng, F, 2.0)
        for c in CONDS:
            for e in range(2):
                x = rng.normal(size=(T, F))
                x[2] += anim[c]
                name = "obs/%s_%s_%d.1D" % (s, c, e)
                np.savetxt(os.path.join(d, name), x, fmt="%.6f")
                rows.append("%s e%s%d %s %s" % (s, c, e, c, name))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    at = np.zeros(SHAPE, np.int16)
    at[:, :, 0], at[:, :, 1] = 1, 2
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(d, "atlas.nii"))
    n1 = int((at == 1).sum())
    wide = ["Subj InputFile"]
    for s in subj:
        anim = grouped(rng, n1, 2.0)  # a strong geometry: every subject's r near the same
        vol = rng.normal(size=SHAPE + (len(CONDS),)).astype(np.float32)
        for k, c in enumerate(CONDS):
            vol[at == 1, k] = anim[c]
        nib.save(nib.Nifti1Image(vol, np.eye(4)), os.path.join(d, "%s.nii" % s))
        wide.append("%s %s.nii" % (s, s))
    with open(os.path.join(d, "wide.txt"), "w") as f:
        f.write("\n".join(wide) + "\n")


def report_rows(path):
    lines = open(path).read().splitlines()
    cols = [ln for ln in lines if ln.startswith("#ROI")][-1][1:].split()
    return [dict(zip(cols, ln.split())) for ln in lines if ln.strip() and not ln.startswith("#")]


def study(k, a, seed):
    rng = np.random.default_rng(seed)
    d = tempfile.mkdtemp(prefix="bridge_null_")
    env = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NUM_THREADS="1")
    try:
        write_study(d, rng, a)
        out = {}
        for mode in ("independent", "paired", "loo"):
            subprocess.run([os.path.join(a.bin, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt",
                            "-feature_axis", "feat.txt", "-metric", "corr", "-prefix", "osk_" + mode,
                            "-model_series_out", mode, "-quiet"], cwd=d, env=env, check=True)
        manifest = {"independent": "osk_independent.model_series.1D", "paired": "osk_paired.paired_model_series.1D",
                    "loo": "osk_loo.loo_model_series.1D"}
        for j, (mode, null, extra) in enumerate(BRIDGES):
            series = ["-model_series"] if mode == "independent" else ["-model_series_subjects", mode]
            prefix = "q%d" % j
            subprocess.run([os.path.join(a.bin, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile",
                            "wide.txt"] + series + [manifest[mode], "-nperm", str(a.nperm), "-seed", str(seed + j),
                                                    "-no_dset", "-quiet", "-prefix", prefix] + extra,
                           cwd=d, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out[j] = [(r["time_label"], float(r["effect"]), float(r["p"]), float(r["pfwe"]))
                      for r in report_rows(os.path.join(d, prefix + ".rsa.1D")) if r["ROI"] == "1"]
        return out
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--studies", type=int, default=20)
    ap.add_argument("--subjects", type=int, default=12)
    ap.add_argument("--nperm", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=9137)
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    with ThreadPoolExecutor(a.jobs) as ex:
        res = list(ex.map(lambda k: study(k, a, a.seed + 101 * k), range(a.studies)))
    print("# %d studies of %d subjects; six conditions, windows t0 t1 t3 without structure, t2 animacy; "
          "ROI 1 holds animacy strongly; -nperm %d" % (a.studies, a.subjects, a.nperm))
    # windows: share of structureless windows with pfwe < 0.05; studies: share of
    # studies in which any of them has it (a family-wise error of the study).
    print("%-12s %-11s %8s %8s %22s %9s %9s %15s" % ("bridge", "null", "windows", "studies", "effect (min..max)",
                                                     "min p", "min pfwe", "t2 effect"))
    for j, (mode, null, _) in enumerate(BRIDGES):
        flat = [c for r in res for c in r[j] if c[0] != "t2"]
        eff = np.array([c[1] for c in flat])
        sig = np.mean([c[3] < 0.05 for c in flat])
        fw = np.mean([any(c[3] < 0.05 for c in r[j] if c[0] != "t2") for r in res])
        t2 = np.array([c[1] for r in res for c in r[j] if c[0] == "t2"])
        print("%-12s %-11s %8.3f %8.3f %10.2f..%-10.2f %9.3f %9.3f %7.2f..%-6.2f" % (
            mode, null, sig, fw, eff.min(), eff.max(), min(c[2] for c in flat), min(c[3] for c in flat), t2.min(),
            t2.max()))
    # One study in full: the structureless window with the largest |effect|.
    first = res[0]
    w = max((c for c in first[0] if c[0] != "t2"), key=lambda c: abs(c[1]))[0]
    print("# study 1, window %s (ROI 1): " % w + "; ".join(
        "%s/%s effect %.2f p %.3f pfwe %.3f" % ((m, n) + next(c for c in first[j] if c[0] == w)[1:])
        for j, (m, n, _) in enumerate(BRIDGES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
