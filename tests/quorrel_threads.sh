#!/bin/sh
# Quorrel gives the same bytes at 1 and at 8 threads: reports, result
# datasets and messages (progress counts included) of atlas and searchlight
# IS-RSA runs with Mantel tests (locations side by side, or relabellings
# split), contrasts, commonality, joint regression, dataset models, the
# noise ceiling, the temporal nulls and subject-bootstrap limits (whose
# searchlights run side by side on the 8 workers too), and with finite data
# whose ROI sum passes single precision;
# and the same first failing subject named when two subjects' data are not
# finite or too large.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_threads_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
"$PY" - <<'PY' || exit 1
import nibabel as nib, numpy as np
rng = np.random.default_rng(5)
aff = np.diag([3.0, 3.0, 3.0, 1.0])
shape, T, n = (8, 6, 5), 24, 10
atlas = np.zeros(shape, np.int16)
for lab, (i, j) in enumerate([(i, j) for i in range(0, 8, 2) for j in range(0, 6, 2)], start=1):
    atlas[i:i + 2, j:j + 2, :] = lab          # 12 ROIs
nib.save(nib.Nifti1Image(atlas, aff), "atlas.nii")
many = (1 + np.arange(atlas.size) % 40).reshape(shape).astype(np.int16)   # 40 ROIs
nib.save(nib.Nifti1Image(many, aff), "atlas40.nii")
mask = np.zeros(shape, np.int16); mask[1:7, 1:5, 1:4] = 1   # 72 centres
nib.save(nib.Nifti1Image(mask, aff), "slmask.nii")
score, age = rng.uniform(0, 10, n), rng.uniform(20, 60, n)
common = rng.standard_normal(T).astype(np.float32)
rows = ["Subj score age group InputFile DM"]
for s in range(n):
    x = rng.standard_normal(shape + (T,)).astype(np.float32) + np.float32(0.2 * score[s]) * common
    nib.save(nib.Nifti1Image(x, aff), "s%d.nii" % s)
    d = rng.standard_normal(shape + (T,)).astype(np.float32) + np.float32(0.1 * age[s]) * common
    nib.save(nib.Nifti1Image(d, aff), "d%d.nii" % s)
    if s in (3, 7):                            # non-finite data in two subjects
        x[2, 2, 2, 5] = np.nan
    nib.save(nib.Nifti1Image(x, aff), "bad%d.nii" % s)
    rows.append("sub%d %.4f %.2f %s ../s%d.nii ../d%d.nii" % (s, score[s], age[s], "ab"[s % 2], s, s))
open("table.txt", "w").write("\n".join(rows) + "\n")
open("bad.txt", "w").write("\n".join(r.replace("../s", "../bad") for r in rows) + "\n")
# Subject 4 holds a value too large for single precision (16-bit values
# scaled by 1e35), before the NaN of subject 7; in subject 5 the finite
# values of ROI 1 at sub-brick 3 sum beyond single precision.
x = np.round(np.asarray(nib.load("s4.nii").dataobj) * 10).astype(np.int16)
x[5, 3, 1, 9] = 30000
img = nib.Nifti1Image(x, aff)
img.header.set_slope_inter(1e35, 0)
nib.save(img, "wide4.nii")
x = np.asarray(nib.load("s5.nii").dataobj).copy()
x[0:2, 0:2, :, 3] = 3e38
nib.save(nib.Nifti1Image(x, aff), "sum5.nii")
open("mixed.txt", "w").write("\n".join(r.replace("../s4.", "../wide4.").replace("../s7.", "../bad7.") for r in rows) + "\n")
open("sum.txt", "w").write("\n".join(r.replace("../s5.", "../sum5.") for r in rows) + "\n")
# Subject 2 without data in the first half of the grid (zero there, as
# outside its own mask): the searchlights there are over the others.
x = np.asarray(nib.load("s2.nii").dataobj).copy()
x[:4] = 0
nib.save(nib.Nifti1Image(x, aff), "flat2.nii")
open("flat.txt", "w").write("\n".join(r.replace("../s2.", "../flat2.") for r in rows) + "\n")
PY
fail=0
# The runs are made in t1 and t8 (the table names the inputs from there).
A="-mask ../atlas.nii -dataTableFile ../table.txt -model sc score:absdiff -model g group:match -nperm 200 -seed 7 -progress line"
S="-mask ../slmask.nii -searchlight 4 -dataTableFile ../table.txt -model sc score:absdiff -model g group:match -nperm 100 -seed 7 -progress line"
n=0
# 12 ROIs at 8 threads: one ROI at a time, its relabellings split; 40 ROIs
# and 72 centres: locations side by side.
for args in "$A" "$A -model_contrast sc-g -model_commonality sc,g" "$A -model_joint -ortvec age" \
            "$A -mask ../atlas40.nii" "$A -mask ../atlas40.nii -model_contrast sc-g -metric pearson" \
            "$A -model_dset dm DM -noise_ceiling" "$S" "$S -model_contrast sc-g" "$S -metric ktaub -nperm 30" \
            "$S -model_dset dm DM" "$(echo "$A" | sed 's/table.txt/sum.txt/')" \
            "$A -mask ../atlas40.nii -model_contrast sc-g -null timeshift" "$S -ortvec age -null phase -nperm 40" \
            "$S -model r score:nn -bootstrap 40 -model_contrast sc-r -model_commonality sc,r" \
            "$S -bootstrap 30 -model_joint -ortvec age" "$A -mask ../atlas40.nii -model r score:annak -bootstrap 30" \
            "$(echo "$S" | sed 's/table.txt/flat.txt/') -model r score:nn -bootstrap 30 -model_contrast sc-r"; do
  n=$((n + 1))
  for th in 1 8; do
    mkdir -p t$th
    (cd t$th && ORNU_NUM_THREADS=$th "$BIN" $args -prefix c$n.nii -overwrite > c$n.out 2> c$n.err) ||
      { echo "FAIL case $n at $th threads: $args"; tail -5 t$th/c$n.err; fail=1; }
    # Rates and times vary from run to run, and the memory estimate and the
    # worker notice count the workers (kept aside); the counts must not vary.
    grep -A1 "memory preflight: estimated peak" t$th/c$n.err > t$th/c$n.pre
    sed -i -e 's/[0-9.]* [A-Za-z]*\/s//g; s/elapsed [0-9hms]*//; s/ETA ~[0-9hms]*//; s/completed in .*//' \
      -e '/memory preflight: estimated peak/,+1d' -e '/no OpenMP support; using/d' t$th/c$n.err
  done
  cmp -s t1/c$n.nii.rsa.1D t8/c$n.nii.rsa.1D || { echo "FAIL case $n: reports differ at 1 and 8 threads: $args"; fail=1; }
  cmp -s t1/c$n.err t8/c$n.err || { echo "FAIL case $n: messages differ: $args"; diff t1/c$n.err t8/c$n.err | head -8; fail=1; }
  "$PY" - t1/c$n.nii t8/c$n.nii <<'PY' || { echo "FAIL case $n: datasets differ: $args"; fail=1; }
import sys, nibabel as nib, numpy as np
a, b = (nib.load(f) for f in sys.argv[1:3])
x, y = np.asarray(a.dataobj), np.asarray(b.dataobj)
sys.exit(0 if x.shape == y.shape and x.tobytes() == y.tobytes() and a.header.get_data_shape() == b.header.get_data_shape() else 1)
PY
done
# The runs are big enough to be split as said above.
grep -q "72 searchlight spheres" t8/c7.err || { echo "FAIL searchlight domain"; head t8/c7.err; fail=1; }
# A searchlight with -bootstrap runs on the 8 workers; in the last case
# some of its centres are over the subjects with data.
grep -q "some subjects have no data" t8/c17.err || { echo "FAIL case 17 left no subject out"; head t8/c17.err; fail=1; }
for c in 14 15 17; do
  grep -q "+ 8 x [0-9.]* thread scratch" t8/c$c.pre || { echo "FAIL case $c: -bootstrap on one worker"; cat t8/c$c.pre; fail=1; }
done
grep -q "40 ROIs" t8/c4.err || { echo "FAIL 40-ROI domain"; head t8/c4.err; fail=1; }

# Two subjects with non-finite data: the first of them is named.
for th in 1 8; do
  (cd t$th && ORNU_NUM_THREADS=$th "$BIN" -mask ../atlas.nii -dataTableFile ../bad.txt -model sc score:absdiff \
    -nperm 20 -seed 1 -progress off -prefix bad.nii > bad.out 2> bad.err); rc=$?
  [ $rc = 1 ] && grep -q "non-finite neural data in '[^']*/bad3.nii' (sub3)" t$th/bad.err ||
    { echo "FAIL non-finite input at $th threads: status $rc"; cat t$th/bad.err; fail=1; }
done
for th in 1 8; do sed -i '/no OpenMP support; using/d' t$th/bad.err; done
cmp -s t1/bad.err t8/bad.err || { echo "FAIL non-finite messages differ"; diff t1/bad.err t8/bad.err; fail=1; }
# A value too large in subject 4 is named before the NaN of subject 7.
for th in 1 8; do
  (cd t$th && ORNU_NUM_THREADS=$th "$BIN" -mask ../atlas.nii -dataTableFile ../mixed.txt -model sc score:absdiff \
    -nperm 20 -seed 1 -progress off -prefix mixed.nii > mixed.out 2> mixed.err); rc=$?
  [ $rc = 1 ] && grep -q "neural data in '[^']*/wide4.nii' (sub4): brick 10 (counted from 1) label #9, voxel/node 77: the value 3e+39 is too large" \
    t$th/mixed.err && [ ! -e t$th/mixed.nii ] || { echo "FAIL too large input at $th threads: status $rc"; cat t$th/mixed.err; fail=1; }
done
[ $fail = 0 ] && echo "quorrel threads: all passed"
exit $fail
