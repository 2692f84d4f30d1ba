#!/usr/bin/python3
"""The result dataset's layout, which scripts that read it rely on: its
sub-brick labels in order, the bricks marked as z, and each centre's value
the report's, for IS-RSA searchlights with and without relabellings (models,
a contrast, commonality) and a classic searchlight (a contrast,
commonality, the noise ceiling, -bootstrap); -no_dset writes none.

Usage: quorrel_result_bricks.py BINDIR WORKDIR
The fixtures are made here; Quorrel runs with an argument vector.
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
MODELS = ["-model", "sc", "score:absdiff", "-model", "ag", "age:nn", "-model_contrast", "sc-ag",
          "-model_commonality", "sc,ag"]
PARTS = ["uniq_sc", "uniq_ag", "common_sc_ag", "partialR2_sc", "partialR2_ag"]
CLASSIC_PARTS = [p.replace("sc", "cat").replace("ag", "lin") for p in PARTS]


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def make(work):
    rng = np.random.default_rng(67)
    n, T, K, shape = 8, 10, 6, (3, 3, 2)
    save(os.path.join(work, "mask.nii"), np.ones(shape, np.int16))
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    np.savetxt(os.path.join(work, "lin.1D"), -np.abs(np.arange(K)[:, None] - np.arange(K)[None, :]), fmt="%g")
    rows, crows = ["Subj score age InputFile"], ["Subj InputFile"]
    shared = rng.standard_normal(T)
    for s in range(n):
        score, age = rng.uniform(1, 9), rng.uniform(20, 60)
        save(os.path.join(work, "t%d.nii" % s), rng.standard_normal(shape + (T,)) + 0.2 * score * shared)
        save(os.path.join(work, "c%d.nii" % s), rng.standard_normal(shape + (K,)) + cat.astype(float))
        rows.append("sub%d %.4g %.4g t%d.nii" % (s, score, age, s))
        crows.append("sub%d c%d.nii" % (s, s))
    for name, lines in (("isrsa.txt", rows), ("classic.txt", crows)):
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(lines) + "\n")


def quorrel(bindir, work, argv, prefix):
    r = subprocess.run([os.path.join(bindir, "Quorrel")] + argv + ["-seed", "3", "-prefix", prefix, "-overwrite"],
                       cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)


def layout(path):
    """The labels, the z-marked bricks and the data of a result dataset."""
    img = nib.load(path)
    text = b"".join(e.get_content() for e in img.header.extensions).decode()
    labels = re.search(r'atr_name="BRICK_LABS" >\s*"([^"]*)"', text).group(1).split("~")
    aux = re.search(r'atr_name="BRICK_STATAUX" >([^<]*)<', text)
    vals = [float(v) for v in aux.group(1).split()] if aux else []
    zs = [int(vals[i]) for i in range(0, len(vals), 3) if vals[i + 1] == 5]
    return labels, zs, np.asarray(img.dataobj).reshape(-1, len(labels), order="F")


def report(path):
    with open(path) as f:
        lines = f.read().splitlines()
    names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    return {nm: np.array([float(v[k]) for v in rows]) for k, nm in enumerate(names) if nm != "label"}


def check(work, prefix, want, want_z, shown):
    labels, zs, data = layout(os.path.join(work, prefix))
    t = report(os.path.join(work, prefix + ".rsa.1D"))
    bad = 0
    if labels != want:
        print("FAILED %s labels:\n  %s\n  wanted %s" % (prefix, labels, want))
        bad += 1
    if zs != [labels.index(w) for w in want_z if w in labels]:
        print("FAILED %s z bricks %s, wanted those of %s" % (prefix, zs, want_z))
        bad += 1
    for brick, column in shown:  # every voxel is a centre, in the report's order
        if brick in labels and not np.allclose(data[:, labels.index(brick)], t[column], atol=2e-6, equal_nan=True):
            print("FAILED %s brick %s is not the report's %s" % (prefix, brick, column))
            bad += 1
    return bad


def main(bindir, work):
    make(work)
    light = ["-dataTableFile", "isrsa.txt", "-mask", "mask.nii", "-searchlight", "1"] + MODELS
    quorrel(bindir, work, light + ["-nperm", "0"], "p0.nii")
    quorrel(bindir, work, light + ["-nperm", "20"], "p20.nii")
    quorrel(bindir, work, ["-mode", "RSA", "-dataTableFile", "classic.txt", "-mask", "mask.nii", "-searchlight", "1",
                           "-model_mat", "cat", "cat.1D", "-model_mat", "lin", "lin.1D", "-model_contrast", "cat-lin",
                           "-model_commonality", "cat,lin", "-noise_ceiling", "-nperm", "20", "-bootstrap", "20"],
            "c20.nii")
    quorrel(bindir, work, light + ["-nperm", "20", "-no_dset"], "none.nii")
    p0 = ["sc_r", "sc_FZ", "ag_r", "ag_FZ", "sc-ag_diff", "sc-ag_FZdiff"]
    p0 += [x for p in PARTS for x in (p, p + "_FZ")] + ["nsubj"]
    p20 = ["sc_r", "sc_Z", "ag_r", "ag_Z", "sc_ZFWE", "ag_ZFWE", "sc-ag_diff", "sc-ag_Zdiff", "sc-ag_ZdiffFWE"]
    p20 += [x for p in PARTS for x in (p, p + "_Z")] + [p + "_ZFWE" for p in PARTS] + ["nsubj"]
    c20 = ["cat_r", "cat_Z", "lin_r", "lin_Z", "cat_ZFWE", "lin_ZFWE", "cat-lin_rDiff", "cat-lin_zDiff",
           "cat-lin_Zstat", "cat-lin_ZdiffFWE"]
    c20 += [x for p in CLASSIC_PARTS for x in (p, p + "_Z")] + [p + "_ZFWE" for p in CLASSIC_PARTS]
    c20 += ["nc_low", "nc_high", "cat_bootLo", "cat_bootHi", "lin_bootLo", "lin_bootHi"]
    c20 += [x for p in CLASSIC_PARTS for x in (p + "_bootLo", p + "_bootHi")]
    c20 += ["cat-lin_zDiff_bootLo", "cat-lin_zDiff_bootHi", "nsubj"]
    isrsa_z = [x for x in p20 if x.endswith(("_Z", "_Zdiff", "FWE"))]
    classic_z = [x for x in c20 if x.endswith(("_Z", "_Zstat", "FWE"))]
    bad = check(work, "p0.nii", p0, [], [("sc_r", "sc_r"), ("uniq_ag", "uniq_ag"), ("nsubj", "nsubj")])
    bad += check(work, "p20.nii", p20, isrsa_z, [("sc_r", "sc_r"), ("sc-ag_diff", "sc-ag_diff"), ("nsubj", "nsubj")])
    bad += check(work, "c20.nii", c20, classic_z, [("cat_r", "cat_r"), ("cat_bootHi", "cat_bootHi")])
    if os.path.exists(os.path.join(work, "none.nii")) or not os.path.exists(os.path.join(work, "none.nii.rsa.1D")):
        print("FAILED -no_dset: a dataset was written, or no report")
        bad += 1
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    failed = main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    if failed:
        raise SystemExit("quorrel_result_bricks: %d failure(s)" % failed)
    print("quorrel_result_bricks: passed")
