#!/bin/sh
# NaN and infinities in NIfTI inputs reach each volume program's own
# policy: Pammick leaves such voxels out and counts them, Dravik's
# "-missing error" stops naming the time point (counted from 1) and
# "-missing common" drops it and reports the count of time points used, and
# Quorrel refuses non-finite data in its locations.  Integer atlas labels
# that float cannot hold (above 2^24) are refused naming the value instead
# of merging two regions.  Fixtures are written with nibabel.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}/tests
W=$(mktemp -d /tmp/nifti_nonfinite_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0

# ---------------------------------------------------------------- Pammick
mkdir "$W/p" && cd "$W/p" && "$PY" "$SRC/pammick_oracle.py" make "$W/p" >/dev/null || exit 1
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
for src, dst, ijk, val in (('s2_a.nii', 'nan_a.nii', (3, 2, 1), np.nan), ('s3_a.nii', 'inf_a.nii', (1, 1, 1), np.inf)):
    img = nib.load(src)
    d = np.asarray(img.get_fdata(dtype=np.float32))
    d[ijk] = val
    nib.save(nib.Nifti1Image(d.astype(np.float32), img.affine, img.header), dst)
PY
N="s0_a.nii s1_a.nii nan_a.nii inf_a.nii s4_a.nii s5_a.nii"
"$ORNU_BIN/Pammick" -conditions 1 -stat onesample -input $N -prefix nan_out.nii > nan.log 2>&1 ||
  { echo "FAIL Pammick run with non-finite NIfTI inputs"; cat nan.log; fail=1; }
grep -q "2 voxels with a non-finite input value are not analysed" nan.log ||
  { echo "FAIL Pammick did not count the non-finite voxels"; cat nan.log; fail=1; }
grep -q "22 voxels in analysis mask" nan.log || { echo "FAIL Pammick mask count"; cat nan.log; fail=1; }
"$PY" "$SRC/pammick_oracle.py" check nan_out.nii --stat onesample --input $N > nan.cmp 2>&1 ||
  { echo "FAIL Pammick against the oracle"; cat nan.cmp; fail=1; }
echo "Pammick done"

# ---------------------------------------------------------------- Dravik
mkdir "$W/d" && cd "$W/d" || exit 1
SRC="$SRC" "$PY" - <<'PY' || exit 1
import os, sys
import numpy as np, nibabel as nib
sys.path.insert(0, os.environ['SRC'])
import quorrel_input_fixtures as qf
rng = np.random.default_rng(5)
aff = np.diag([2.0, 2.0, 2.0, 1.0])
shape, T = (3, 2, 2), 24
shared = rng.standard_normal(shape + (T,))
for s in 'abc':
    x = (shared + rng.standard_normal(shape + (T,))).astype(np.float32)
    if s == 'a': x[0, 0, 0, 5] = np.nan
    if s == 'b': x[1, 0, 0, 7] = np.inf
    nib.save(nib.Nifti1Image(x, aff), 'v_%s.nii' % s)
    qf.write_native('.', 'nv_%s' % s, x)   # the same in the native format
    u = np.where(np.isfinite(x), x, np.float32(0.5))
    if s == 'a': u[..., 10] = np.nan   # time 11 of every voxel of a: 23 used everywhere
    nib.save(nib.Nifti1Image(u, aff), 'u_%s.nii' % s)
atlas = np.zeros(shape, np.int32)
atlas[0, :, :] = 1; atlas[1, :, :] = 2; atlas[2, :, :] = 3
nib.save(nib.Nifti1Image(atlas, aff), 'atlas.nii')
big = atlas.copy()
big[atlas == 1] = 16777216; big[atlas == 2] = 16777217
nib.save(nib.Nifti1Image(big, aff), 'atlas_big.nii')
PY
T="-dataTable Subj InputFile a v_a.nii b v_b.nii c v_c.nii -progress off"
"$ORNU_BIN/Dravik" $T -prefix err > err.log 2>&1
rc=$?
if [ $rc -ne 1 ] || ! grep -q "Dravik: nonfinite retained input at voxel 0, time 6, Subj a" err.log; then
  echo "FAIL Dravik -missing error (rc=$rc)"; cat err.log; fail=1
fi
"$ORNU_BIN/Dravik" -dataTable Subj InputFile a nv_a+orig.HEAD b nv_b+orig.HEAD c nv_c+orig.HEAD -progress off \
  -prefix nerr > nerr.log 2>&1
rc=$?
if [ $rc -ne 1 ] || ! grep -q "Dravik: nonfinite retained input at voxel 0, time 6" nerr.log; then
  echo "FAIL Dravik -missing error, native format (rc=$rc)"; cat nerr.log; fail=1
fi
"$ORNU_BIN/Dravik" $T -missing common -prefix common > common.log 2>&1 ||
  { echo "FAIL Dravik -missing common"; cat common.log; fail=1; }
# The closing line gives the time points used: 23 at two voxels, 24 elsewhere;
# 23 everywhere when one time point is dropped at every voxel.
grep -q "1 condition, 23-24 retained time points (each unit's count in ValidTR)" common.log ||
  { echo "FAIL Dravik -missing common: the closing line's count"; cat common.log; fail=1; }
"$ORNU_BIN/Dravik" -dataTable Subj InputFile a u_a.nii b u_b.nii c u_c.nii -progress off -missing common \
  -prefix every > every.log 2>&1 || { echo "FAIL Dravik -missing common"; cat every.log; fail=1; }
grep -q "1 condition, 23 retained time points" every.log ||
  { echo "FAIL Dravik -missing common at every voxel: the closing line's count"; cat every.log; fail=1; }
"$PY" - <<'PY' || { echo "FAIL Dravik ValidTR after -missing common"; fail=1; }
import glob, numpy as np, nibabel as nib
names = sorted(glob.glob('common*.HEAD'))
assert names, 'no output'
img = nib.load(names[0])
d = np.asarray(img.dataobj, dtype=np.float64).reshape(img.shape[:3] + (-1,), order='F')
info = getattr(img.header, 'info', {})
labels = info.get('BRICK_LABS', '').split('~')
k = [i for i, l in enumerate(labels) if 'ValidTR' in l]
assert k, 'no ValidTR sub-brick: %s' % labels
v = d[..., k[0]]
want = np.full((3, 2, 2), 24.0); want[0, 0, 0] = 23; want[1, 0, 0] = 23
assert np.array_equal(v, want), (v.ravel(order='F'), want.ravel(order='F'))
PY
"$ORNU_BIN/Dravik" $T -missing common -atlas atlas_big.nii -prefix big > big.log 2>&1
rc=$?
if [ $rc -ne 1 ] || ! grep -q "16777217" big.log; then
  echo "FAIL Dravik atlas label above 2^24 (rc=$rc)"; cat big.log; fail=1
fi
echo "Dravik done"

# ---------------------------------------------------------------- Quorrel
mkdir "$W/q" && cd "$W/q" && "$PY" "$SRC/quorrel_input_fixtures.py" make "$W/q" >/dev/null || exit 1
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
img = nib.load('s2.nii')
x = np.asarray(img.get_fdata(dtype=np.float32))
x[4, 1, 1, 1] = np.nan   # voxel 40, in an atlas ROI
x[4, 1, 0, 3] = np.inf   # voxel 10
nib.save(nib.Nifti1Image(x.astype(np.float32), img.affine), 'nn2.nii')
rows = open('table.txt').read().replace(' s2.nii', ' nn2.nii')
open('nifti_nan.txt', 'w').write(rows)
a = nib.load('atlas.nii')
lab = np.asarray(a.dataobj).astype(np.int32)
lab[lab == 1] = 16777217
lab[lab == 2] = 16777216
nib.save(nib.Nifti1Image(lab, a.affine), 'atlas_big.nii')
PY
S="-model a score:absdiff -nperm 0 -seed 1 -prefix o -overwrite"
"$ORNU_BIN/Quorrel" -mask atlas.nii -dataTableFile nifti_nan.txt $S > out.txt 2> err.txt
rc=$?
if [ $rc -ne 1 ] || ! grep -q "Quorrel: non-finite neural data in '[^']*/nn2.nii' (sub2): brick 2 (counted from 1) .*voxel/node 40" err.txt; then
  echo "FAIL Quorrel non-finite NIfTI data (rc=$rc)"; cat err.txt; fail=1
fi
"$ORNU_BIN/Quorrel" -mask atlas_big.nii -dataTableFile table.txt $S > out.txt 2> err.txt
rc=$?
if [ $rc -ne 1 ] || ! grep -q "16777217" err.txt; then
  echo "FAIL Quorrel atlas label above 2^24 (rc=$rc)"; cat err.txt; fail=1
fi
echo "Quorrel done"
exit $fail
