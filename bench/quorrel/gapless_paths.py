#!/usr/bin/python3
"""Quorrel's paths that judge where each subject has data, on data where
every subject has data everywhere: the inputs, and the command lines that
gapless_paths.sh times and compares between two builds.

  gapless_paths.py make WORKDIR     writes the inputs (seeded, fixed)
  gapless_paths.py commands         prints one 'name|arguments' line a run

Runs: IS-RSA over 40 ROIs (two column models, a contrast, commonality,
-bootstrap), its searchlight map, -featuretype rdm over conditions,
repeated runs analysed run by run with a run contrast, classic RSA over 40
ROIs (sign flips, a contrast, commonality, the noise ceiling), its
-bootstrap and -model_joint forms and a classic searchlight map.
"""
import os
import sys

import nibabel as nib
import numpy as np


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def make(d):
    rng = np.random.default_rng(20260)
    os.makedirs(d, exist_ok=True)
    n, T, shape, R = 20, 60, (10, 8, 5), 40
    atlas = (np.arange(np.prod(shape)) % R + 1).reshape(shape).astype(np.int16)
    save(os.path.join(d, "atlas.nii"), atlas)
    save(os.path.join(d, "mask.nii"), np.ones((6, 6, 4), np.int16))
    score, age = rng.uniform(1, 9, n), rng.uniform(20, 60, n)
    shared = rng.standard_normal(T)
    rows = ["Subj score age InputFile"]
    for s in range(n):
        save(os.path.join(d, "t%02d.nii" % s), rng.standard_normal(shape + (T,)) + 0.1 * score[s] * shared)
        rows.append("sub%02d %.4g %.4g t%02d.nii" % (s, score[s], age[s], s))
    open(os.path.join(d, "isrsa.txt"), "w").write("\n".join(rows) + "\n")
    rows = ["Subj score age InputFile"]
    for s in range(n):
        save(os.path.join(d, "l%02d.nii" % s), rng.standard_normal((6, 6, 4, T)) + 0.1 * score[s] * shared)
        rows.append("sub%02d %.4g %.4g l%02d.nii" % (s, score[s], age[s], s))
    open(os.path.join(d, "light.txt"), "w").write("\n".join(rows) + "\n")
    # Conditions: K patterns a subject, a category structure.
    K = 8
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(d, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    lin = -np.abs(np.arange(K)[:, None] - np.arange(K)[None, :]).astype(float)
    np.savetxt(os.path.join(d, "lin.1D"), lin, fmt="%g")
    rows = ["Subj score age InputFile"]
    for s in range(n):
        proto = rng.standard_normal(shape + (2,))
        d_s = rng.standard_normal(shape + (K,)) + rng.uniform(0.2, 1.0) * proto[..., cat.astype(int)]
        save(os.path.join(d, "c%02d.nii" % s), d_s)
        rows.append("sub%02d %.4g %.4g c%02d.nii" % (s, score[s], age[s], s))
    open(os.path.join(d, "classic.txt"), "w").write("\n".join(rows) + "\n")
    rows = ["Subj score age InputFile"]
    for s in range(n):
        proto = rng.standard_normal((6, 6, 4, 2))
        d_s = rng.standard_normal((6, 6, 4, K)) + 0.6 * proto[..., cat.astype(int)]
        save(os.path.join(d, "k%02d.nii" % s), d_s)
        rows.append("sub%02d %.4g %.4g k%02d.nii" % (s, score[s], age[s], s))
    open(os.path.join(d, "classic_light.txt"), "w").write("\n".join(rows) + "\n")
    # Repeated runs: three runs a subject, two of them of one kind.
    rows = ["Subj run kind score InputFile"]
    for s in range(n):
        for r in range(3):
            save(os.path.join(d, "r%02d_%d.nii" % (s, r)),
                 rng.standard_normal(shape + (30,)) + 0.1 * score[s] * shared[r * 15:r * 15 + 30])
            rows.append("sub%02d r%d %s %.4g r%02d_%d.nii" % (s, r, "a" if r < 2 else "b", score[s], s, r))
    open(os.path.join(d, "runs.txt"), "w").write("\n".join(rows) + "\n")


COMMANDS = [
    ("isrsa", "-dataTableFile isrsa.txt -mask atlas.nii -model sc score:absdiff -model ag age:nn "
              "-model_contrast sc-ag -model_commonality sc,ag -bootstrap 100 -nperm 2000 -seed 3 -no_dset"),
    ("isrsa_light", "-dataTableFile light.txt -mask mask.nii -searchlight 2 -model sc score:absdiff "
                    "-model ag age:nn -model_contrast sc-ag -model_commonality sc,ag -nperm 200 -seed 3"),
    ("isrsa_rdm", "-dataTableFile classic.txt -mask atlas.nii -featuretype rdm -model sc score:absdiff "
                  "-nperm 2000 -bootstrap 100 -seed 3 -no_dset"),
    ("runs", "-dataTableFile runs.txt -mask atlas.nii -run_column run -run_analysis separate -run_factor kind "
             "-run_contrast ab=kind:a-b -model sc score:absdiff -nperm 2000 -seed 3 -no_dset"),
    ("runs_mean", "-dataTableFile runs.txt -mask atlas.nii -run_column run -run_analysis mean -run_factor kind "
                  "-run_contrast ab=kind:a-b -model sc score:absdiff -model_joint -model ag score:nn "
                  "-nperm 1000 -seed 3 -no_dset"),
    ("classic", "-mode RSA -dataTableFile classic.txt -mask atlas.nii -model_mat cat cat.1D -model_mat lin lin.1D "
                "-model_contrast cat-lin -model_commonality cat,lin -noise_ceiling -nperm 5000 -seed 3 -no_dset"),
    ("classic_boot", "-mode RSA -dataTableFile classic.txt -mask atlas.nii -model_mat cat cat.1D "
                     "-model_mat lin lin.1D -model_contrast cat-lin -nperm 0 -bootstrap 1000 -seed 3 -no_dset"),
    ("classic_joint", "-mode RSA -dataTableFile classic.txt -mask atlas.nii -model_mat cat cat.1D "
                      "-model_mat lin lin.1D -model_joint -nperm 5000 -bootstrap 200 -seed 3 -no_dset"),
    ("classic_light", "-mode RSA -dataTableFile classic_light.txt -mask mask.nii -searchlight 2 "
                      "-model_mat cat cat.1D -model_mat lin lin.1D -model_contrast cat-lin -model_commonality "
                      "cat,lin -noise_ceiling -nperm 500 -bootstrap 50 -seed 3"),
]

if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == "commands":
        for name, args in COMMANDS:
            print("%s|%s" % (name, args))
    else:
        raise SystemExit(__doc__)
