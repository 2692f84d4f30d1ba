#!/bin/sh
# Quorrel on series at a raw scanner baseline (10,000, sd 100): the region
# means of an atlas and the sphere means of a searchlight give r as numpy
# gives it from double-precision means (a single-precision sum over a
# region loses the signal's low digits and moves r by 1e-5 to 1e-3).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_raw_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
cd "$W" || exit 1
fail=0

"$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(5)
shape, T, n = (12, 10, 6), 40, 6
atlas = np.zeros(shape, np.int16)
atlas[:6] = 1
atlas[6:] = 2
nib.save(nib.Nifti1Image(atlas, np.eye(4)), "atlas.nii")
mask = np.zeros(shape, np.int16)
mask[4:8, 3:6, 2:4] = 1
nib.save(nib.Nifti1Image(mask, np.eye(4)), "slmask.nii")
shared = rng.standard_normal(T)
rows = ["Subj score InputFile"]
for s, score in enumerate([1.5, 3.0, 2.25, 7.0, 4.5, 5.0]):
    d = 10000.0 + 100.0 * (rng.standard_normal(shape + (T,)) + 0.1 * score * shared)
    nib.save(nib.Nifti1Image(d.astype(np.float32), np.eye(4)), "s%d.nii" % s)
    rows.append("sub%d %g s%d.nii" % (s, score, s))
open("table.txt", "w").write("\n".join(rows) + "\n")
EOF
RUN="-dataTableFile table.txt -model sc score:absdiff -metric pearson -nperm 0 -quiet"
"$BIN" -mask atlas.nii $RUN -prefix roi.nii > out.txt 2> err.txt || { echo "FAIL atlas run"; cat err.txt; fail=1; }
"$BIN" -mask slmask.nii -searchlight 2 $RUN -prefix sl.nii > out.txt 2> err.txt ||
  { echo "FAIL searchlight run"; cat err.txt; fail=1; }

"$PY" - <<'EOF' || fail=1
import numpy as np, nibabel as nib
rows = [l.split() for l in open("table.txt")][1:]
series = [np.asarray(nib.load(r[2]).dataobj, np.float64) for r in rows]
score = np.array([float(r[1]) for r in rows])
iu = np.triu_indices(len(rows), 1)
model = np.abs(score[:, None] - score[None, :])[iu]
def r_of(sel):  # sel: boolean volume of the voxels averaged
    # the means in double, then stored in single precision as the program keeps them
    x = np.array([s[sel].mean(axis=0) for s in series]).astype(np.float32).astype(np.float64)
    return np.corrcoef(np.corrcoef(x)[iu], model)[0, 1]
bad = 0
atlas = np.asarray(nib.load("atlas.nii").dataobj)
got = np.asarray(nib.load("roi.nii").dataobj, np.float64)[..., 0]
for lab in (1, 2):
    want = r_of(atlas == lab)
    if abs(got[atlas == lab][0] - want) > 2e-6:
        print("FAIL region %d: r %.8f, numpy %.8f" % (lab, got[atlas == lab][0], want))
        bad = 1
mask = np.asarray(nib.load("slmask.nii").dataobj) != 0
got = np.asarray(nib.load("sl.nii").dataobj, np.float64)[..., 0]
grid = np.indices(mask.shape).transpose(1, 2, 3, 0)
worst = 0.0
for c in np.argwhere(mask):
    sphere = mask & (np.sum((grid - c) ** 2, axis=-1) <= 4)
    worst = max(worst, abs(got[tuple(c)] - r_of(sphere)))
if worst > 2e-6:
    print("FAIL searchlight: r differs from numpy by up to %.3g" % worst)
    bad = 1
raise SystemExit(bad)
EOF
exit $fail
