#!/usr/bin/python3
"""Pammick on null data where some subjects hold exactly 0 in part of the
mask (outside their own masks, a cropped field of view, a zero-filled
lesion) and the others have data there: how often its tests reject at those
voxels and at the others, and how often it warns.

  zero_subjects.py cell BINDIR WORKDIR SEED STUDIES DESIGN...
  zero_subjects.py summary RESULTS...     (one or more runs' lines)

DESIGN is one of
  signflip N K          one-sample sign flips (2sided) of N subjects, K of
                        which hold 0 at every voxel of the slices z < 5 (half
                        the volume)
  pooled N1 N2 K        -stat twosample (label shuffles of the pooled t),
                        K subjects of the first group hold 0 there
  unpooled N1 N2 K      the same with -unpooled

Each study: 1,000 independent normal voxels (10 x 10 x 10), no effect
anywhere, 499 random relabelings besides the observed one (p = k/500), a
seed of its own.  A cell's line gives, for the zero half (z < 5) and the
other half, the share of voxels with p_unc <= 0.05 and the share of
studies with some voxel of that half at p_fwe <= 0.05, each with its
standard error over the studies (the voxels of one study share their
relabelings, so the study is the unit), the share of studies with a
family-wise p <= 0.05 anywhere, and the share in which Pammick warned of
the zeros.  K = 0 gives the halves' rates where every subject has data.
summary turns such lines into the rows of programs/Pammick/
pammick_zero_rows.inc.
"""
import math
import os
import shutil
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pammick_null as pn  # noqa: E402

LEVEL = 0.05
HALF = pn.SHAPE[2] // 2
WARNING = "hold exactly 0"


def study(bindir, work, rng, seed, design):
    kind = design[0]
    if kind == "signflip":
        n, k = int(design[1]), int(design[2])
        x = rng.standard_normal((n,) + pn.SHAPE)
        x[:k, :, :, :HALF] = 0.0
        pn.save(os.path.join(work, "a.nii"), np.moveaxis(x, 0, -1))
        d, log = pn.pammick(bindir, work, ["-conditions", "1", "-stat", "onesample", "-brickwise", "-input",
                                           "a.nii"], seed)
        return d[:, 2], d[:, 3], log
    n1, n2, k = int(design[1]), int(design[2]), int(design[3])
    a = rng.standard_normal((n1,) + pn.SHAPE)
    b = rng.standard_normal((n2,) + pn.SHAPE)
    a[:k, :, :, :HALF] = 0.0
    pn.save(os.path.join(work, "a.nii"), np.moveaxis(a, 0, -1))
    pn.save(os.path.join(work, "b.nii"), np.moveaxis(b, 0, -1))
    d, log = pn.pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
                                       "-stat", "twosample", "-method", "shuffle", "-contrast", "1", "2"]
                        + (["-unpooled"] if kind == "unpooled" else []), seed)
    return d[:, 14], d[:, 15], log  # the contrast's family


def mean_se(v):
    v = np.asarray(v, np.float64)
    return v.mean(), v.std(ddof=1) / math.sqrt(len(v)) if len(v) > 1 else 0.0


def cell(bindir, work, seed, studies, design):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = np.random.default_rng(seed)
    zero = np.zeros(pn.SHAPE, bool)
    zero[:, :, :HALF] = True
    zero = zero.reshape(-1)  # as pammick_null.pammick flattens the result's voxels
    per_z, per_f, fw_z, fw_f, fw, warned = [], [], [], [], [], 0
    for s in range(studies):
        pu, pf, log = study(bindir, work, rng, seed * 100003 + s, design)
        hit = pu <= LEVEL + 1e-9
        fhit = pf <= LEVEL + 1e-9
        per_z.append(hit[zero].mean())
        per_f.append(hit[~zero].mean())
        fw_z.append(float(fhit[zero].any()))
        fw_f.append(float(fhit[~zero].any()))
        fw.append(float(fhit.any()))
        warned += int(WARNING in log)
    out = [mean_se(v) for v in (per_z, per_f, fw_z, fw_f, fw)]
    print("%-22s zero %.4f (se %.4f)  full %.4f (se %.4f)  fwe_zero %.4f (se %.4f)  fwe_full %.4f (se %.4f)  "
          "fwe %.4f (se %.4f)  warned %.2f  studies %d  seed %d"
          % ((" ".join(design),) + tuple(x for m in out for x in m) + (warned / studies, studies, seed)), flush=True)
    shutil.rmtree(work, ignore_errors=True)


KIND_CODES = {"signflip": 0, "pooled": 1, "unpooled": 2}


def summary(files):
    """Rows {kind, n1, n2, k, zero, full, fwe_zero, fwe_full, fwe, studies}:
    n2 is 0 for sign flips; a design's lines of several runs are pooled by
    their studies."""
    pooled = {}
    for name in files:
        for line in open(name):
            w = line.split()
            if not w or w[0] not in KIND_CODES:
                continue
            key = tuple(w[:w.index("zero")])
            vals = dict(zip(w, w[1:]))
            st = int(vals["studies"])
            acc = pooled.setdefault(key, [0.0] * 5 + [0])
            for i, f in enumerate(("zero", "full", "fwe_zero", "fwe_full", "fwe")):
                acc[i] += st * float(vals[f])
            acc[5] += st
    rows = []
    for key, acc in pooled.items():
        st = acc[5]
        if key[0] == "signflip":
            n1, n2, k = int(key[1]), 0, int(key[2])
        else:
            n1, n2, k = int(key[1]), int(key[2]), int(key[3])
        rows.append("    {%d, %d, %d, %d, %.4f, %.4f, %.4f, %.4f, %.4f, %d},  // %s"
                    % ((KIND_CODES[key[0]], n1, n2, k) + tuple(a / st for a in acc[:5]) + (st, " ".join(key))))
    print("// Generated by bench/pammick_null/zero_subjects.sh (zero_subjects.py summary): one row per design.")
    print("\n".join(sorted(rows, key=lambda r: r.split("//")[0])))


if __name__ == "__main__":
    if len(sys.argv) >= 7 and sys.argv[1] == "cell":
        cell(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]),
             sys.argv[6:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "summary":
        summary(sys.argv[2:])
    else:
        raise SystemExit(__doc__)
