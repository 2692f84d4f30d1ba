#!/bin/sh
# Pammick exact-mode runs (one-sample, paired, two-sample; sidedness,
# masks, brickwise inputs, Welch) against the numpy oracle, plus the
# labels and statistic codes of the result bricks.
set -u
PAMMICK_TEST=exact
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"

# run NAME "pammick options" "oracle options"
run() {
  name=$1
  "$BIN" $2 -prefix "$name.nii" > "$name.log" 2>&1
  rc=$?
  if [ $rc != 0 ]; then
    echo "FAIL $name: Pammick exited $rc"; cat "$name.log"; fail=1; return
  fi
  if ! "$PY" "$ORACLE" check "$name.nii" $3 > "$name.cmp" 2>&1; then
    echo "FAIL $name: oracle disagrees"; cat "$name.cmp"; fail=1; return
  fi
  echo "ok   $name"
}

for sided in 2sided 1sided bisided; do
  run one_$sided "-conditions 1 -stat onesample -sided $sided -input $A" \
      "--stat onesample --sided $sided --input $A"
  run paired_$sided "-conditions 2 -cond_labels pre post -input $A -input $B -contrast pre post -tails $sided" \
      "--stat paired_ttest --labels pre post --contrast pre post --sided $sided --input $A --input $B"
  run two_$sided "-conditions 2 -cond_labels pat ctl -input $A -input $G -stat twosample -method shuffle -contrast 1 2 -sided $sided" \
      "--stat twosample --labels pat ctl --contrast 1 2 --sided $sided --input $A --input $G"
done
I="int0.nii int1.nii int2.nii int3.nii int4.nii int5.nii int6.nii int7.nii"
J="jnt0.nii jnt1.nii jnt2.nii jnt3.nii jnt4.nii"
for sided in 2sided 1sided bisided; do
  run ties_one_$sided "-conditions 1 -stat onesample -sided $sided -input $I" \
      "--stat onesample --sided $sided --input $I"
  run ties_two_$sided "-conditions 2 -input $I -input $J -stat twosample -method shuffle -contrast 1 2 -sided $sided" \
      "--stat twosample --contrast 1 2 --sided $sided --input $I --input $J"
done
grep -q "1 voxel is identical across all inputs with a nonzero effect" ties_one_2sided.log ||
  { echo "FAIL infinite-t warning missing"; fail=1; }
run two_welch "-conditions 2 -input $A -input $G -stat twosample -method shuffle -contrast 2 1 -unpooled" \
    "--stat twosample --contrast 2 1 --unpooled --input $A --input $G"
run one_mask "-conditions 2 -stat onesample -input $A -input $B -mask mask.nii" \
    "--stat onesample --mask mask.nii --input $A --input $B"
run paired_mask_zero "-conditions 2 -input $A -input $B -contrast 1 2 -mask mask_zero.nii" \
    "--stat paired_ttest --contrast 1 2 --mask mask_zero.nii --input $A --input $B"
run paired_brickwise "-conditions 2 -input brick_a.nii -input brick_b.nii -contrast 1 2 -brickwise" \
    "--stat paired_ttest --contrast 1 2 --brickwise --input brick_a.nii --input brick_b.nii"
run two_brickwise "-conditions 2 -brickwise -input brick_a.nii -input brick_g.nii -stat twosample -method shuffle -contrast 1 2" \
    "--stat twosample --brickwise --contrast 1 2 --input brick_a.nii --input brick_g.nii"
run one_brickwise "-conditions 1 -brickwise -stat onesample -input brick_a.nii -sided bisided" \
    "--stat onesample --brickwise --sided bisided --input brick_a.nii"
run paired_wild "-conditions 2 -input s?_a.nii -input s*_b.nii -contrast 2 1" \
    "--stat paired_ttest --contrast 2 1 --input $A --input $B"

# The smallest exact p of a one-sample test with n = 6: 2/64 two-sided (the
# all-flipped labelling ties), 1/64 one-sided.
"$PY" - <<'PY' || fail=1
import nibabel as nib, numpy as np
for name, pmin in (('one_2sided.nii', 2 / 64), ('one_1sided.nii', 1 / 64)):
    p = np.asarray(nib.load(name).dataobj)[..., 2].ravel()
    if not np.isclose(p.min(), pmin) or np.any(p < pmin * 0.999):
        raise SystemExit('FAIL smallest p_unc of %s is %r, expected %r' % (name, p.min(), pmin))
z = np.asarray(nib.load('one_1sided.nii').dataobj)[..., 4:6]
if np.any(z < 0):
    raise SystemExit('FAIL 1sided z is negative')
# two-sample 6 vs 5: p-values are multiples of 1/462
p = np.asarray(nib.load('two_2sided.nii').dataobj)[..., 14:16].ravel()
if not np.allclose(p * 462, np.round(p * 462), atol=1e-3):
    raise SystemExit('FAIL two-sample p not multiples of 1/462')
# outside the mask: 0 0 1 1 0 0 in every family
r = np.asarray(nib.load('one_mask.nii').dataobj).reshape(4, 3, 2, -1)
m = np.asarray(nib.load('mask.nii').dataobj) == 0
want = np.array([0, 0, 1, 1, 0, 0] * 2, dtype=np.float32)
if not np.all(r[m] == want):
    raise SystemExit('FAIL unmasked voxels are not 0 0 1 1 0 0')
print('ok   p-value floors and unmasked voxels')
PY

# Labels and statistic codes, read back with nibabel from a native result.
"$BIN" -conditions 2 -cond_labels patient control -input $A -input $G -stat twosample -method shuffle \
    -contrast patient control -unpooled -prefix native > native.log 2>&1 || { echo "FAIL native run"; fail=1; }
"$PY" - <<'PY' || fail=1
import nibabel as nib
img = nib.load('native+orig.HEAD')
labels = img.header.get_volume_labels()
want = [f'{n}_{k}' for n in ('patient', 'control', 'patient_vs_control')
        for k in ('mean', 't', 'p_unc', 'p_fwe', 'z_unc', 'z_fwe')]
if labels != want:
    raise SystemExit('FAIL labels %r' % labels)
aux = [float(x) for x in img.header.info['BRICK_STATAUX']]
codes = {}
i = 0
while i < len(aux):
    b, code, npar = int(aux[i]), int(aux[i + 1]), int(aux[i + 2])
    codes[b] = (code, aux[i + 3:i + 3 + npar])
    i += 3 + npar
want = {1: (3, [5.0]), 7: (3, [4.0])}
for f in range(3):
    want[6 * f + 4] = (5, [])
    want[6 * f + 5] = (5, [])
if codes != want:
    raise SystemExit('FAIL statistic codes %r' % codes)
print('ok   labels and statistic codes')
PY
# The pooled two-sample t of the contrast: its statistic code and degrees of
# freedom (nA + nB - 2 = 9) read back with nibabel, and its values those of
# scipy's pooled-variance t on the inputs.
"$BIN" -conditions 2 -cond_labels patient control -input $A -input $G -stat twosample -method shuffle \
    -contrast patient control -prefix pooled > pooled.log 2>&1 || { echo "FAIL pooled run"; cat pooled.log; fail=1; }
"$PY" - $A -- $G <<'PY' || fail=1
import sys, nibabel as nib, numpy as np
from scipy import stats
cut = sys.argv.index('--')
a = np.stack([np.asarray(nib.load(f).dataobj, dtype=np.float64) for f in sys.argv[1:cut]])
g = np.stack([np.asarray(nib.load(f).dataobj, dtype=np.float64) for f in sys.argv[cut + 1:]])
img = nib.load('pooled+orig.HEAD')
aux = [float(x) for x in img.header.info['BRICK_STATAUX']]
codes = {}
i = 0
while i < len(aux):
    codes[int(aux[i])] = (int(aux[i + 1]), aux[i + 3:i + 3 + int(aux[i + 2])])
    i += 3 + int(aux[i + 2])
if codes.get(13) != (3, [float(len(a) + len(g) - 2)]):
    raise SystemExit('FAIL pooled contrast t code %r, expected (3, [%d])' % (codes.get(13), len(a) + len(g) - 2))
t = np.asarray(img.dataobj, dtype=np.float64)[..., 13]
with np.errstate(all='ignore'):
    want = stats.ttest_ind(a, g, axis=0, equal_var=True).statistic
ok = np.isfinite(want)
if ok.sum() < 0.5 * ok.size or not np.allclose(t[ok], want[ok], rtol=1e-4, atol=1e-4):
    raise SystemExit('FAIL pooled t differs from scipy: %r vs %r' % (t[ok][:5], want[ok][:5]))
print('ok   pooled two-sample t, code and degrees of freedom')
PY
[ $fail = 0 ] && echo "all exact-mode checks passed"
exit $fail
