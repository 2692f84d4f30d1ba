#!/usr/bin/python3
"""Null rates of Dravik's relabelling tests where subjects or stimuli
differ, counted over small null studies at fixed seeds:

- group: -nperm with 6 against 20 subjects, no ISC anywhere, the small
  group's noise more autocorrelated (AR 0.6-0.9 against 0.2-0.5): the raw
  difference of the two ISCs rejected in 15-19% of such tests;
- condition: -condition_contrast -ncondperm, 20 subjects whose two
  conditions have different stimuli of equal ISC: swapping a subject's two
  series rejected in about 9-10%;
- fresh: the same contrast at 10 subjects of one stimulus whose gains are
  drawn afresh per condition, counted family-wise as well (sign flips of
  the pair values' parts: a family-wise p <= 0.05 in about 0.20 of such
  studies).

Each case counts the tests with p <= 0.05 over its studies and fails when
the count passes the level by more than 2.5 binomial standard errors; the
run's warning gives the family-wise rates measured where the test still
exceeds its level (bench/dravik_null), for each estimator; the condition
test's, at the nearest number of retained time points.

Usage: dravik_relabel_null.py BIN WORKDIR [CASE...]
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
STUDIES, DRAWS = 30, 200


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def ar_noise(rng, phi, T):
    """Unit-variance AR(1) noise, one series per coefficient in phi."""
    e = rng.standard_normal(phi.shape + (T + 50,))
    x = np.zeros_like(e)
    for t in range(1, T + 50):
        x[..., t] = phi * x[..., t - 1] + e[..., t]
    return x[..., 50:] * np.sqrt(1.0 - phi * phi)[..., None]


def unit(x):
    return (x - x.mean(-1, keepdims=True)) / x.std(-1, keepdims=True)


def group_study(rng, work):
    n1, n2, T, VOX = 6, 20, 60, 32
    phi = np.concatenate([rng.uniform(0.6, 0.9, (n1, VOX)), rng.uniform(0.2, 0.5, (n2, VOX))])
    rows = ["Subj Group InputFile"]
    for s in range(n1 + n2):
        save(os.path.join(work, "s%02d.nii" % s), ar_noise(rng, phi[s], T).reshape(VOX, 1, 1, T))
        rows.append("sub%02d %s s%02d.nii" % (s, "A" if s < n1 else "B", s))
    return rows, ["-nperm", str(DRAWS)], "P_A-B", VOX


def condition_study(rng, work):
    n, T, VOX = 20, 60, 32
    stim = unit(rng.standard_normal((2, VOX, T)))   # a stimulus of its own in each condition
    rows = ["Subj Condition InputFile"]
    for s in range(n):
        gain = 0.4 * np.exp(0.5 * rng.standard_normal(VOX))
        for c in range(2):
            d = gain[:, None] * stim[c] + rng.standard_normal((VOX, T))
            save(os.path.join(work, "s%02d_c%d.nii" % (s, c)), d.reshape(VOX, 1, 1, T))
            rows.append("sub%02d C%d s%02d_c%d.nii" % (s, c + 1, s, c))
    return rows, ["-condition_contrast", "C1", "C2", "-ncondperm", str(DRAWS), "-summary", "fisher_mean"], \
        "CP_C1-C2_All", VOX


def fresh_gain_study(rng, work):
    """One stimulus for both conditions, each subject's gain at a voxel drawn
    afresh per condition (nothing differs between the conditions in the
    population, and a subject's two conditions are exchangeable): sign
    flips of the pair values' parts gave a family-wise p <= 0.05 in 0.20 of
    such studies under the pairwise median."""
    n, T, VOX = 10, 100, 32
    stim = unit(rng.standard_normal((VOX, T)))
    rows = ["Subj Condition InputFile"]
    for s in range(n):
        for c in range(2):
            gain = 0.6 * np.exp(0.5 * rng.standard_normal(VOX))
            d = gain[:, None] * stim + rng.standard_normal((VOX, T))
            save(os.path.join(work, "s%02d_c%d.nii" % (s, c)), d.reshape(VOX, 1, 1, T))
            rows.append("sub%02d C%d s%02d_c%d.nii" % (s, c + 1, s, c))
    return rows, ["-condition_contrast", "C1", "C2", "-ncondperm", str(DRAWS), "-summary", "median"], \
        "CP_C1-C2_All", VOX


CASES = {"group": (group_study, 700), "condition": (condition_study, 800), "fresh": (fresh_gain_study, 900)}
# Cases whose studies' family-wise rejections are counted too (the family's
# p at 0.05 over its voxels), with their own number of studies.
FAMILY = {"fresh": 80}
WARNINGS = {
    "group": ("family-wise p was <= 0.05 in up to 0.085 of studies",
              "in up to 0.13 with 40 time points and 0.09 with 100-400 of studies"),
    # 60 time points: the rates measured at 45, the nearest row, for the Fisher mean.
    "condition": ("(10-20 subjects, a stimulus of their own or one for both, gains alike or drawn afresh per "
                  "condition; 300 voxels, 45 time points; this run keeps 60), the condition test's family-wise p was "
                  "<= 0.05 in up to 0.060 of studies (p <= 0.05 in at most 0.053 of tests) under -isc_method pairwise",
                  "(10-20 subjects, a stimulus of their own or one for both, gains alike or drawn afresh per "
                  "condition; 300 voxels, 45 time points; this run keeps 60), the condition test's family-wise p was "
                  "<= 0.05 in up to 0.065 of studies (p <= 0.05 in at most 0.049 of tests) under -isc_method loo"),
}


def condition_rows(bindir, work):
    """The condition test's warning quotes the rates measured at the nearest
    number of retained time points: 200 points, and 180 of them kept by
    -censor (the row of 180 retained of 200)."""
    d = os.path.join(work, "rows")
    os.makedirs(d, exist_ok=True)
    rng = np.random.default_rng(5)
    rows = ["Subj Condition InputFile"]
    for s in range(6):
        for c in range(2):
            save(os.path.join(d, "s%d_c%d.nii" % (s, c)), rng.standard_normal((4, 1, 1, 200)))
            rows.append("sub%d C%d s%d_c%d.nii" % (s, c + 1, s, c))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    keep = np.ones(200, int)
    keep[::11] = 0  # 19 censored, and one more: 180 kept
    keep[1] = 0
    np.savetxt(os.path.join(d, "censor.1D"), keep, fmt="%d")
    args = ["-condition_contrast", "C1", "C2", "-ncondperm", "20", "-summary", "fisher_mean"]
    bad = 0
    for extra, text in (([], "300 voxels, 200 time points; this run keeps 200), the condition test's family-wise p "
                              "was <= 0.05 in up to 0.090 of studies"),
                        (["-censor", "censor.1D"], "300 voxels, 180 of 200 time points retained; this run keeps 180),"
                                                   " the condition test's family-wise p was <= 0.05 in up to 0.050")):
        said = " ".join(run(bindir, d, args + extra, 3).stderr.split())
        if text not in said:
            print("FAIL condition rows: no warning '%s' in: %s" % (text, said))
            bad += 1
    return bad


def brick(path, label, VOX):
    import xml.etree.ElementTree as ET
    img = nib.load(path)
    ext = [e for e in img.header.extensions if e.get_code() == 4][0]
    root = ET.fromstring(ext.get_content().rstrip(b"\0"))
    labs = [a.text.strip().strip('"').split("~") for a in root if a.get("atr_name") == "BRICK_LABS"][0]
    d = np.asarray(img.dataobj, np.float64).reshape(VOX, -1)
    return d[:, labs.index(label)]


def run(bindir, d, args, seed):
    r = subprocess.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "out.nii", "-seed",
                        str(seed), "-quiet", "-progress", "off", "-overwrite"] + args,
                       cwd=d, capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Dravik exited with status %d in %s" % (r.returncode, d))
    return r


def count(bindir, work, name):
    make, seed = CASES[name]
    hits = tests = families = 0
    bad = 0
    studies = FAMILY.get(name, STUDIES)
    for k in range(studies):
        d = os.path.join(work, "%s%02d" % (name, k))
        os.makedirs(d, exist_ok=True)
        rows, args, label, vox = make(np.random.default_rng(seed + k), d)
        with open(os.path.join(d, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        r = run(bindir, d, args, seed + k)
        p = brick(os.path.join(d, "out.nii"), label, vox)
        if name in FAMILY:
            families += int(brick(os.path.join(d, "out.nii"), label.replace("CP_", "CPFWE_"), vox).min() <=
                            0.05 * (1 + 1e-6))
        if k == 0 and name in WARNINGS:
            # the measured rates, said under each estimator
            for method, text in zip(("pairwise", "loo"), WARNINGS[name]):
                said = run(bindir, d, args + ["-isc_method", method], seed).stderr if method == "loo" else r.stderr
                if text not in " ".join(said.split()):
                    print("FAIL %s: no warning '%s' under -isc_method %s" % (name, text, method))
                    bad += 1
        hits += int((p <= 0.05 * (1 + 1e-6)).sum())  # p is stored in single precision: 10/200 reads 0.0500000007
        tests += p.size
    if name == "condition":
        bad += condition_rows(bindir, work)
    most = tests * 0.05 + 2.5 * np.sqrt(tests * 0.05 * 0.95)
    ok = hits <= most
    print("%s %s: p <= 0.05 in %d of %d null tests (%.3f; at most %d)" %
          ("ok" if ok else "FAIL", name, hits, tests, hits / tests, int(most)))
    if name in FAMILY:
        fmost = studies * 0.05 + 2.5 * np.sqrt(studies * 0.05 * 0.95)
        fok = families <= fmost
        print("%s %s: a family-wise p <= 0.05 in %d of %d null studies (%.3f; at most %d)" %
              ("ok" if fok else "FAIL", name, families, studies, families / studies, int(fmost)))
        ok = ok and fok
    return (not ok) or bad > 0


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    names = argv[3:] or list(CASES)
    fail = sum(count(argv[1], argv[2], nm) for nm in names)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
