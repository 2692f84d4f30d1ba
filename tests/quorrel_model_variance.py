#!/usr/bin/python3
"""Models without variance at a location, end to end through Quorrel.

Usage: quorrel_model_variance.py BINDIR WORKDIR CASE
  dataset  IS-RSA with a -model_dset whose second modality holds no data in
           two of four ROIs (every voxel 0 in one, 3.0 in the other) beside a
           column model, under the model tests with -bootstrap, a contrast,
           commonality, -loo, a superiority contrast, -model_joint and -null
           timeshift: every statistic the dataset model enters is NaN there
           (never p 1 or limits of 0) and nowhere else, its r elsewhere is
           numpy's Spearman r of the ROI-mean series' correlations, the column
           model keeps the test and limits of a run without the dataset model
           except where a test needs every model, the q values of the other
           ROIs are Benjamini-Hochberg's over the tested ROIs alone, and one
           warning gives the count; a dataset model without variance in every
           ROI is refused
  voxel    classic RSA over ROIs of one voxel: their statistics are NaN and
           one warning gives their count
Each fixture is made here; Quorrel runs with an argument vector.
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy.stats import rankdata

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
N, T, R, V = 8, 30, 4, 5
FLAT = (1, 2)  # the ROIs (0-based) where the second modality holds no data


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def quorrel(bindir, work, argv, prefix="r"):
    r = subprocess.run([os.path.join(bindir, "Quorrel")] + argv + ["-prefix", prefix + ".nii", "-no_dset", "-quiet",
                                                                    "-overwrite"],
                       cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode not in (0, 1) or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)
    table = None
    if r.returncode == 0:
        with open(os.path.join(work, prefix + ".nii.rsa.1D")) as f:
            lines = f.read().splitlines()
        names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
        rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
        table = {nm: np.array([float(v[k]) if v[k] != "-" else np.nan for v in rows]) for k, nm in enumerate(names)}
    return r.returncode, r.stderr, table


def spearman_of_subjects(a, b):
    """Spearman r of the subject-pair correlations of two n x T feature sets."""
    iu = np.triu_indices(a.shape[0], 1)
    x, y = np.corrcoef(a)[iu], np.corrcoef(b)[iu]
    return np.corrcoef(rankdata(x), rankdata(y))[0, 1]


def bh(p):
    p = np.asarray(p, float)
    order = np.argsort(p)
    q = np.empty_like(p)
    run = 1.0
    for i in range(p.size - 1, -1, -1):
        run = min(run, p[order[i]] * p.size / (i + 1))
        q[order[i]] = run
    return q


def dataset_fixture(work, flat_everywhere=False):
    rng = np.random.default_rng(7)
    save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    shared = rng.standard_normal(T)
    age = rng.uniform(20, 60, N)
    rows, neural, other = ["Subj age Other InputFile"], [], []
    for s in range(N):
        d = rng.standard_normal((R, V, 1, T)) + (age[s] / 30.0) * shared
        o = rng.standard_normal((R, V, 1, T)) + rng.uniform(0, 2) * shared
        o[FLAT[0]] = 0.0
        o[FLAT[1]] = 3.0
        if flat_everywhere:
            o[:] = 0.0
        save(os.path.join(work, "s%d.nii" % s), d)
        save(os.path.join(work, "o%d.nii" % s), o)
        rows.append("s%d %.4f o%d.nii s%d.nii" % (s, age[s], s, s))
        neural.append(d.reshape(R, V, T).mean(1))
        other.append(o.reshape(R, V, T).mean(1))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return np.array(neural), np.array(other), age


def case_dataset(bindir, work):
    bad = 0
    neural, other, _ = dataset_fixture(work)
    base = ["-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model_dset", "oth", "Other", "-model", "age",
            "age:nn", "-nperm", "200", "-bootstrap", "100", "-seed", "3"]
    tested = [k for k in range(R) if k not in FLAT]
    alone_runs = {}
    runs = {
        "models": ["-model_contrast", "oth-age", "-model_commonality", "oth,age", "-loo"],
        "superiority": ["-model_contrast", "oth-age", "-contrast_hypothesis", "superiority"],
        "joint": ["-model_joint"],
        "timeshift": ["-null", "timeshift", "-min_shift", "3"],
    }
    for name, extra in runs.items():
        code, err, t = quorrel(bindir, work, base + extra, name)
        if code != 0:
            print("FAILED %s run:" % name, err)
            bad += 1
            continue
        said = [ln for ln in err.splitlines() if "has no variance" in ln]
        if len(said) != 1 or "model 'oth' (-model_dset Other) has no variance at 2 of 4 ROIs" not in said[0]:
            print("FAILED %s: not one warning with the count:" % name, err)
            bad += 1
        # Every statistic the dataset model enters is NaN where it has no variance, and nowhere else.
        every = name in ("joint", "timeshift")  # tests that need every model's matrix
        for col, v in t.items():
            if col in ("ROI", "label", "nvox", "nsubj"):
                continue
            enters = col.startswith(("oth", "uniq", "common", "partialR2")) or every
            if not enters:
                continue
            if not np.all(np.isnan(v[list(FLAT)])):
                print("FAILED %s: %s is %s where the dataset model has no variance" % (name, col, v[list(FLAT)]))
                bad += 1
            if np.any(np.isnan(v[tested])):
                print("FAILED %s: %s is NaN where both models vary: %s" % (name, col, v[tested]))
                bad += 1
        if not every:
            # The column model keeps its test and limits everywhere: those of a run without the dataset model.
            alone = alone_runs.setdefault(name, quorrel(bindir, work, base[:4] + base[7:] + [x for x in extra if "oth" not in x
                                                                                 and x != "-model_contrast"
                                                                                 and x != "-model_commonality"
                                                                                 and x != "-contrast_hypothesis"
                                                                                 and x != "superiority"],
                                                      name + "_alone")[2])
            for col in ("age_r", "age_p", "age_bootLo", "age_bootHi"):
                if not np.allclose(t[col], alone[col], atol=1e-6):
                    print("FAILED %s: %s %s beside the dataset model, %s alone" % (name, col, t[col], alone[col]))
                    bad += 1
        if name == "models":
            want = [spearman_of_subjects(neural[:, k], other[:, k]) for k in tested]
            if not np.allclose(t["oth_r"][tested], want, atol=2e-5):
                print("FAILED oth's r %s where it varies, numpy's %s" % (t["oth_r"][tested], want))
                bad += 1
            # q over the tested ROIs alone; no family-wise p below the ROI's own p.
            if not np.allclose(t["oth_q"][tested], bh(t["oth_p"][tested]), atol=1e-6):
                print("FAILED oth's q %s, Benjamini-Hochberg over the tested ROIs %s"
                      % (t["oth_q"][tested], bh(t["oth_p"][tested])))
                bad += 1
            if np.any(t["oth_pfwe"][tested] < t["oth_p"][tested] - 1e-6):
                print("FAILED oth's family-wise p %s below its p %s" % (t["oth_pfwe"][tested], t["oth_p"][tested]))
                bad += 1
        print("%s: oth_r %s, oth_p %s" % (name, np.round(t[[c for c in t if c.startswith("oth_")][0]], 4),
                                          t[[c for c in t if c.startswith("oth_") and c.endswith("_p")][0]]))
    os.makedirs(os.path.join(work, "flat"))
    dataset_fixture(os.path.join(work, "flat"), flat_everywhere=True)
    code, err, _ = quorrel(bindir, os.path.join(work, "flat"), base[:10] + ["-nperm", "20"])
    if code != 1 or "model 'oth' (-model_dset Other) is constant at every ROI" not in err:
        print("FAILED a dataset model without variance in every ROI is not refused:", code, err)
        bad += 1
    return bad


def case_voxel(bindir, work):
    rng = np.random.default_rng(5)
    K = 6
    atlas = np.array([1, 2, 2, 2, 2, 2, 3, 4, 4, 4], np.int16).reshape(10, 1, 1)
    save(os.path.join(work, "atlas.nii"), atlas)
    rows = ["Subj InputFile"]
    for s in range(8):
        save(os.path.join(work, "c%d.nii" % s), rng.standard_normal((10, 1, 1, K)))
        rows.append("s%d c%d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    np.savetxt(os.path.join(work, "m.1D"), 1 - np.abs(np.subtract.outer(np.arange(K), np.arange(K))) / K, fmt="%.4f")
    code, err, t = quorrel(bindir, work, ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
                                          "-model_mat", "g", "m.1D", "-nperm", "100", "-bootstrap", "50", "-seed", "2"])
    if code != 0:
        print("FAILED classic run:", err)
        return 1
    bad = 0
    said = [ln for ln in err.splitlines() if "one voxel" in ln]
    if len(said) != 1 or "2 of 4 ROIs hold one voxel" not in said[0]:
        print("FAILED not one warning with the count of one-voxel ROIs:", err)
        bad += 1
    for col, v in t.items():
        if col in ("ROI", "label", "nvox", "nsubj"):
            continue
        if not np.all(np.isnan(v[[0, 2]])) or np.any(np.isnan(v[[1, 3]])):
            print("FAILED %s: %s (NaN only in the one-voxel ROIs 1 and 3)" % (col, v))
            bad += 1
    print("voxel: g_r %s" % np.round(t["g_r"], 4))
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    bad = {"dataset": case_dataset, "voxel": case_voxel}[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_model_variance %s: %d failure(s)" % (case, bad))
    print("quorrel_model_variance %s: passed" % case)
