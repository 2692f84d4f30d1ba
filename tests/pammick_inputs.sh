#!/bin/sh
# Pammick input and output handling: missing, broken, truncated, off-grid and
# multi-brick inputs stop with their message and status 1 (never a crash);
# masks; a non-finite input voxel; the automatic mask; existing outputs.
set -u
PAMMICK_TEST=inputs
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
A5="s1_a.nii s2_a.nii s3_a.nii s4_a.nii s5_a.nii"
# Brickwise inputs of 10 and 12 sub-bricks on the grid of brick_a.nii.
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
ref = nib.load('brick_a.nii')
rng = np.random.default_rng(12)
for n in (10, 12):
    nib.save(nib.Nifti1Image(rng.standard_normal(ref.shape[:3] + (n,)).astype(np.float32), ref.affine), 'brick%d.nii' % n)
PY

while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" -prefix x.nii > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
  [ -e x.nii ] && { echo "FAIL [$args] wrote an output"; rm -f x.nii; fail=1; }
done <<EOT
Can't open dataset 'nope.nii'|-conditions 2 -input nope.nii $A5 -input $B -contrast 1 2
Can't open dataset 'garbage.nii'|-conditions 2 -input $A5 garbage.nii -input $B -contrast 1 2
truncated.nii|-conditions 2 -input truncated.nii $A5 -input $B -contrast 1 2
input wrong_dims.nii is not on the same grid as s0_a.nii|-conditions 2 -input $A -input wrong_dims.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii -contrast 1 2
input shifted.nii is not on the same grid as s0_a.nii|-conditions 2 -input $A -input shifted.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii -contrast 1 2
input two_bricks.nii has 2 sub-bricks; Pammick requires single-brick inputs|-conditions 2 -input s0_a.nii two_bricks.nii s2_a.nii -input s0_b.nii s1_b.nii s2_b.nii -contrast 1 2
truncated.nii': is it complete?|-conditions 2 -input s0_a.nii truncated.nii two_bricks.nii -input s0_b.nii s1_b.nii s2_b.nii -contrast 1 2
truncated.nii': is it complete?|-conditions 2 -input s0_a.nii truncated.nii s2_a.nii -input s0_b.nii wrong_dims.nii s2_b.nii -contrast 1 2
-brickwise input s0_a.nii has 1 sub-brick; need at least 2|-conditions 2 -brickwise -input s0_a.nii -input brick_b.nii -contrast 1 2
-brickwise input brick_g.nii has 5 sub-bricks, but expected 6|-conditions 2 -brickwise -input brick_a.nii -input brick_g.nii -contrast 1 2
-brickwise input brick12.nii has 12 sub-bricks, but expected 10|-conditions 2 -brickwise -input brick10.nii -input brick12.nii -contrast 1 2
input wrong_dims.nii is not on the same grid as brick_a.nii|-conditions 2 -brickwise -input brick_a.nii -input wrong_dims.nii -contrast 1 2
Can't open dataset 'nomask.nii'|-conditions 2 -input $A -input $B -contrast 1 2 -mask nomask.nii
mask is not on the input grid|-conditions 2 -input $A -input $B -contrast 1 2 -mask wrong_dims.nii
-input list 1 (cond1) names one dataset twice: 's1_a.nii' (entry 2) and './s1_a.nii' (entry 7)|-conditions 1 -stat onesample -input s0_a.nii $A5 ./s1_a.nii
-input list 1 (g) names one dataset twice: 'g0.nii' (entry 1) and 'g0.nii' (entry 3)|-conditions 2 -cond_labels g h -stat twosample -method shuffle -input g0.nii g1.nii g0.nii -input $A -contrast 1 2
-input list 2 (cond2) names one dataset twice: 's4_b.nii' (entry 5) and 's4_b.nii' (entry 6)|-conditions 2 -input $A -input s0_b.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s4_b.nii -contrast 1 2
EOT
echo "input error table done"

# Two sub-bricks of one file are two datasets.
"$BIN" -conditions 1 -stat onesample -input 'two_bricks.nii[0]' 'two_bricks.nii[1]' s2_a.nii -prefix sel.nii \
    > sel.log 2>&1 || { echo "FAIL two sub-bricks of one file refused"; cat sel.log; fail=1; }

# The truncated file must not have crashed (status 1 was checked above); an
# origin 0.005 off is on the same grid.
"$BIN" -conditions 2 -input $A -input nearly.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii -contrast 1 2 \
    -prefix near.nii > near.log 2>&1 || { echo "FAIL 0.005 origin shift refused"; cat near.log; fail=1; }

# A NaN in one input: that voxel is not analysed and one warning counts it.
# (The NIfTI reader already replaces non-finite values by 0 with a warning,
# so the NaN is planted in a native-format input.)
"$BIN" -conditions 1 -stat onesample -input $A -prefix gridref > gridref.log 2>&1 || { echo "FAIL grid reference"; fail=1; }
"$PY" "$ORACLE" native gridref+orig.HEAD s2_a.nii nat_nan 3,2,1 || fail=1
N="s0_a.nii s1_a.nii nat_nan+orig.HEAD s3_a.nii s4_a.nii s5_a.nii"
"$BIN" -conditions 1 -stat onesample -input $N -prefix nan_out.nii > nan.log 2>&1 || { echo "FAIL nan run"; fail=1; }
grep -q "1 voxel with a non-finite input value is not analysed" nan.log || { echo "FAIL nan warning"; cat nan.log; fail=1; }
grep -q "23 voxels in analysis mask" nan.log || { echo "FAIL nan mask count"; fail=1; }
"$PY" "$ORACLE" check nan_out.nii --stat onesample --input $N > nan.cmp 2>&1 || { echo "FAIL nan oracle"; cat nan.cmp; fail=1; }

# Automatic mask: the zero rim and the NaN voxel are out, the bright block in.
"$BIN" -conditions 1 -stat onesample -input head0.nii head1.nii -prefix headref > headref.log 2>&1 || fail=1
"$PY" "$ORACLE" native headref+orig.HEAD head3.nii head3n 5,5,3 || fail=1
H="head0.nii head1.nii head2.nii head3n+orig.HEAD head4.nii head5.nii head6.nii head7.nii"
"$BIN" -conditions 1 -stat onesample -input $H -automask -prefix am.nii > am.log 2>&1 || { echo "FAIL automask run"; cat am.log; fail=1; }
grep -q -- "-automask is being estimated from statistical/effect maps" am.log || { echo "FAIL automask warning"; fail=1; }
"$PY" "$ORACLE" check am.nii --stat onesample --input $H --mask-from-result > am.cmp 2>&1 || { echo "FAIL automask oracle"; cat am.cmp; fail=1; }
"$PY" - <<'PY' || fail=1
import nibabel as nib, numpy as np
t = np.asarray(nib.load('am.nii').dataobj).reshape(12, 12, 8, -1)[..., 1]
inside = t != 0
if inside[0].any() or inside[5, 5, 3]:
    raise SystemExit('FAIL automask kept the zero rim or the NaN voxel')
block = inside[3:9, 3:9, 2:6]
if block.sum() < 0.9 * block.size - 1:
    raise SystemExit('FAIL automask lost the bright block (%d of %d)' % (block.sum(), block.size))
if inside.sum() > block.size + 60:
    raise SystemExit('FAIL automask kept much of the dim border (%d voxels)' % inside.sum())
print('ok   automask')
PY

# Existing output: refused before any computation, status 1; replaced with
# -overwrite.  A write that fails exits 1 and says so.
"$BIN" -conditions 1 -stat onesample -input $A -prefix out.nii > o1.log 2>&1 || { echo "FAIL first write"; fail=1; }
before=$(cksum < out.nii)
"$BIN" -conditions 1 -stat onesample -input $A -prefix out.nii > o2.log 2>&1
rc=$?
if [ $rc != 1 ] || ! grep -q "already exists" o2.log || grep -q "Computing" o2.log; then
  echo "FAIL existing output: status $rc"; cat o2.log; fail=1
fi
[ "$(cksum < out.nii)" = "$before" ] || { echo "FAIL existing output was changed"; fail=1; }
"$BIN" -overwrite -conditions 1 -stat onesample -sided 1sided -input $A -prefix out.nii > o3.log 2>&1 ||
  { echo "FAIL -overwrite"; cat o3.log; fail=1; }
[ "$(cksum < out.nii)" != "$before" ] || { echo "FAIL -overwrite did not replace"; fail=1; }
"$BIN" -conditions 1 -stat onesample -input $A -prefix no/such/dir/out.nii > o4.log 2>&1
rc=$?
# grid messages say what differs
"$BIN" -conditions 2 -input $A -input shifted.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii -contrast 1 2 -prefix x.nii > o8.log 2>&1
# origins as nibabel's affine gives them (first voxel at (-3,-2,-1) and, shifted, (-2.98,-2,-1))
grep -qE "differs in: origin: first voxel at \((-3|-2.98),-2,-1\) vs \((-2.98|-3),-2,-1\) mm, NIfTI RAS\+" o8.log ||
  { echo "FAIL grid difference not named"; cat o8.log; fail=1; }
"$BIN" -conditions 2 -input $A -input $B -contrast 1 2 -mask wrong_dims.nii -prefix x.nii > o8.log 2>&1
grep -q "differs in: dimensions [0-9]*x[0-9]*x[0-9]* vs " o8.log || { echo "FAIL mask grid difference not named"; cat o8.log; fail=1; }
# a flipped axis is named by its orientation (and the first voxel it moves),
# never as equal-looking voxel sizes; a real size difference still is
"$PY" - <<'PY'
import nibabel as nib, numpy as np
img = nib.load('s1_b.nii')
a = img.affine.copy()
flip = a.copy()
flip[:, 0] = -a[:, 0]
flip[:3, 3] = a[:3, :3] @ [img.shape[0] - 1, 0, 0] + a[:3, 3]
nib.save(nib.Nifti1Image(np.asarray(img.dataobj)[::-1].astype(np.float32), flip), 'flipped.nii')
big = a.copy()
big[:3, :3] = a[:3, :3] * 1.5
nib.save(nib.Nifti1Image(np.asarray(img.dataobj).astype(np.float32), big), 'bigvox.nii')
PY
"$BIN" -conditions 2 -input $A -input flipped.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii s0_b.nii -contrast 1 2 -prefix x.nii > o8.log 2>&1
grep -q "differs in: .*orientation [RL]PI vs [RL]PI" o8.log && ! grep -q "voxel size" o8.log ||
  { echo "FAIL flipped axis not named as such"; cat o8.log; fail=1; }
"$BIN" -conditions 2 -input $A -input bigvox.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii s0_b.nii -contrast 1 2 -prefix x.nii > o8.log 2>&1
grep -q "differs in: voxel size 3x3x3 vs 2x2x2$" o8.log ||
  { echo "FAIL voxel size difference not named"; cat o8.log; fail=1; }
# a missing output directory is named before any computation
[ $rc = 1 ] && grep -q "output directory 'no/such/dir'" o4.log && ! grep -q "Computing" o4.log ||
  { echo "FAIL missing output directory: status $rc"; cat o4.log; fail=1; }
# the message names the file that exists: r.nii.gz for -prefix r.nii
touch gz.nii.gz
"$BIN" -conditions 1 -stat onesample -input $A -prefix gz.nii > o7.log 2>&1
[ $? = 1 ] && grep -q "the file 'gz.nii.gz' already exists" o7.log && [ ! -e gz.nii ] ||
  { echo "FAIL existing twin output"; cat o7.log; fail=1; }
"$BIN" -conditions 1 -stat onesample -input $A -prefix nat > o5.log 2>&1
"$BIN" -conditions 1 -stat onesample -input $A -prefix nat > o6.log 2>&1
[ $? = 1 ] && grep -q "already exists" o6.log || { echo "FAIL existing native output"; cat o6.log; fail=1; }
# a dotted name with no known ending is a header and brick too: kept
"$BIN" -conditions 1 -stat onesample -input $A -prefix sub-01.ttest > o5.log 2>&1 || { echo "FAIL dotted"; cat o5.log; fail=1; }
before=$(cksum < sub-01.ttest+orig.BRIK)
"$BIN" -conditions 1 -stat onesample -sided 1sided -input $A -prefix sub-01.ttest > o6.log 2>&1
[ $? = 1 ] && grep -q "the file 'sub-01.ttest+orig.HEAD' already exists" o6.log &&
  [ "$(cksum < sub-01.ttest+orig.BRIK)" = "$before" ] || { echo "FAIL existing dotted output"; cat o6.log; fail=1; }
# an output name that is a dangling link exists: refused without -overwrite
# (nothing created through it); with it the link itself is replaced
ln -s nowhere.nii dangling.nii
"$BIN" -conditions 1 -stat onesample -input $A -prefix dangling.nii > o9.log 2>&1
rc=$?
[ $rc = 1 ] && grep -q "'dangling.nii' already exists" o9.log && [ -L dangling.nii ] && [ ! -e nowhere.nii ] ||
  { echo "FAIL dangling link output without -overwrite: status $rc"; cat o9.log; fail=1; }
"$BIN" -overwrite -conditions 1 -stat onesample -input $A -prefix dangling.nii > o9.log 2>&1 &&
  [ ! -L dangling.nii ] && [ -f dangling.nii ] && [ ! -e nowhere.nii ] ||
  { echo "FAIL dangling link output with -overwrite"; cat o9.log; fail=1; }
[ $fail = 0 ] && echo "all input and output checks passed"
exit $fail
