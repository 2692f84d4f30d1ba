#!/bin/sh
# Classic (within-subject) RSA and second-order IS-RSA of Quorrel end to end
# against an independent numpy/scipy computation: subject condition RDMs,
# per-subject Spearman/Pearson to the models, the tanh of the mean Fisher z,
# sign-flip p over all 2^6 flips, Student t with -nperm 0, the joint
# coefficients, the noise ceiling, exact condition relabelling over all 6!
# orders, the condition long table (same numbers as the wide layout), and
# second-order IS-RSA with all 720 subject relabellings.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_classic_oracle.py
W=$(mktemp -d /tmp/quorrel_classic_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
M="-model_mat cat cat.1D -model_mat grad grad.1D"
ORDER="-condition_column cond -condition_order condA,condB,condC,condD,condE,condF"

run() {  # run PREFIX ARGS...: one classic run that must succeed
  p=$1
  shift
  "$BIN" "$@" -prefix "$p" > out.txt 2> err.txt || { echo "FAIL run $p: status $?"; cat err.txt; fail=1; }
}

# Sign flips (64 rows from -nperm 5000) with the noise ceiling.
run c1.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -noise_ceiling
"$PY" "$ORACLE" classic "$W" c1.nii nc || fail=1
grep -q "using 64 relabelings (from -nperm 5000)" err.txt || { echo "FAIL sign-flip count notice"; fail=1; }
grep -q "6 x 6 matrices, 2 models, 64 permutations, models tested separately" err.txt ||
  { echo "FAIL run summary"; fail=1; }
grep -q "ordinary angle-based condition RDMs use raw, uncentered" err.txt || { echo "FAIL centring notice"; fail=1; }
grep -q "# noise ceiling: Tavri subject LOO lower / inclusive upper on same-data condition-pattern RDMs" c1.nii.rsa.1D ||
  { echo "FAIL noise-ceiling header"; fail=1; }
grep -q "# estimator: same-data condition-pattern RDM" c1.nii.rsa.1D || { echo "FAIL estimator header"; fail=1; }

# Subject-bootstrap (symmetric studentised) intervals of tanh(mean z) and of the mean
# joint coefficient, over the seeded resamples.
run cb.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -bootstrap 40 -noise_ceiling -quiet
"$PY" "$ORACLE" classic "$W" cb.nii nc boot=40,3 || fail=1
run cbj.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 5 -bootstrap 30 -model_joint -nperm 0 -quiet
"$PY" "$ORACLE" classic "$W" cbj.nii joint nperm0 boot=30,5 || fail=1

# Condition-bootstrap intervals: single conditions, then -cond_group groups
# (whole groups resampled; a condition is never paired with its own copy).
run cc.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -cond_bootstrap 50
"$PY" "$ORACLE" classic "$W" cc.nii cboot=50,3 || fail=1
grep -q "50 condition-bootstrap samples over 6 groups, 95% percentile CI$" err.txt ||
  { echo "FAIL condition-bootstrap notice"; cat err.txt; fail=1; }
grep -q "# cond_bootstrap: 50   groups: 6   usable: " cc.nii.rsa.1D || { echo "FAIL cond_bootstrap header"; fail=1; }
printf "# groups of conditions\nx\nx # first pair\n  y\ny\n\nz\nz\n" > groups.txt
run ccg.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 7 -cond_bootstrap 40 -cond_group groups.txt \
  -boot_ci 90 -model_joint -quiet
"$PY" "$ORACLE" classic "$W" ccg.nii joint cboot=40,7,groups.txt ci=90 || fail=1

# Student t with -nperm 0: calibrated p, q and Z, no FWE columns.
run c2.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -nperm 0 -quiet
"$PY" "$ORACLE" classic "$W" c2.nii nperm0 || fail=1

# Sub-brick labels; classic z values are calibrated (marked) also with -nperm 0.
run hd -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -nperm 0 -noise_ceiling -quiet
grep -q "'cat_r~cat_Z~grad_r~grad_Z~nc_low~nc_high~" hd+orig.HEAD || { echo "FAIL sub-brick labels"; fail=1; }
tr -s ' \n' ' ' < hd+orig.HEAD | grep -q "BRICK_STATAUX count = 6 1 5 0 3 5 0" || { echo "FAIL Z marks"; fail=1; }
run hd2 -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -nperm 20 -quiet
grep -q "'cat_r~cat_Z~grad_r~grad_Z~cat_ZFWE~grad_ZFWE~" hd2+orig.HEAD || { echo "FAIL ZFWE labels"; fail=1; }

# Condition relabelling: all 720 orders, Pearson comparison.
run c3.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -classic_null conditions -metric pearson
"$PY" "$ORACLE" classic "$W" c3.nii conditions pearson || fail=1
grep -q "classic primary inference uses 720 synchronized condition relabelings" err.txt ||
  { echo "FAIL condition relabelling notice"; fail=1; }
grep -q "# classic condition-null statistic: mean subject Fisher z" c3.nii.rsa.1D || { echo "FAIL condition-null header"; fail=1; }

# Kendall's tau-b under the same relabellings, against scipy's.
run c3k.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -classic_null conditions -metric ktaub -quiet
"$PY" "$ORACLE" classic "$W" c3k.nii conditions ktaub || fail=1

run c3s.nii -mode RSA -mask atlas.nii -dataTableFile long.txt $ORDER $M -seed 3 -classic_null conditions -nperm 720 -quiet
"$PY" "$ORACLE" classic "$W" c3s.nii conditions nperm=720 || fail=1

# Joint regression: mean subject coefficient, sign-flip t in the _pr column.
run c4.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -model_joint -quiet
"$PY" "$ORACLE" classic "$W" c4.nii joint || fail=1

# Centred Euclidean patterns (centring leaves distances unchanged).
run c6.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -neural_metric euclid -center_conditions subject
"$PY" "$ORACLE" classic "$W" c6.nii euclid || fail=1
grep -q "Euclidean differences are invariant" err.txt || { echo "FAIL euclid centring notice"; fail=1; }
run c7.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt $M -seed 3 -center_conditions subject -quiet
"$PY" "$ORACLE" classic "$W" c7.nii center || fail=1

# A searchlight over the long table: every centre's sphere of mask voxels.
run csl.nii -mode RSA -mask slmask.nii -searchlight 1.5 -dataTableFile long.txt $ORDER $M -seed 3 -noise_ceiling -quiet
"$PY" "$ORACLE" classic "$W" csl.nii nc sl=1.5 || fail=1

# Seed connectivity: each subject's own seed-ROI condition RDM is its model
# (sign flips, and condition relabelling of the seed axes); its files.
run sd.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -seed_mask atlas.nii -seed_roi 4 -seed 3 -save_rdm sv -quiet
"$PY" "$ORACLE" classic "$W" sd.nii seed=4 || fail=1
run sdc.nii -mode RSA -mask atlas.nii -dataTableFile long.txt $ORDER -seed_mask atlas.nii -seed_roi 4 -seed 3 \
  -classic_null conditions -quiet
"$PY" "$ORACLE" classic "$W" sdc.nii seed=4 conditions || fail=1
grep -q "# seed estimand: subject-specific seed vs target condition-RDM correlation" sd.nii.rsa.1D ||
  { echo "FAIL classic seed header"; fail=1; }
"$PY" - <<'PYEOF' || fail=1
import numpy as np, nibabel as nib
a = np.asarray(nib.load("atlas.nii").dataobj) == 4
mats = [np.corrcoef(np.asarray(nib.load("s%d.nii" % s).dataobj, np.float64)[a].T) for s in range(6)]
off = ~np.eye(6, dtype=bool)
for s in range(6):
    got = np.loadtxt("sv_seed_subj%04d.1D" % s)
    if np.max(np.abs(got[off] - mats[s][off])) > 1e-4:
        print("FAIL seed file of subject %d" % s); raise SystemExit(1)
got = np.loadtxt("sv_model_seedROI4.1D")
if np.max(np.abs(got[off] - np.mean(mats, axis=0)[off])) > 1e-4:
    print("FAIL mean seed model file"); raise SystemExit(1)
PYEOF

# The condition long table (rows shuffled) gives the wide layout's numbers.
run c5.nii -mode RSA -mask atlas.nii -dataTableFile long.txt $ORDER $M -seed 3 -noise_ceiling -quiet
"$PY" "$ORACLE" same c1.nii.rsa.1D c5.nii.rsa.1D || fail=1

# Second-order IS-RSA: subjects' 1 - corr condition triangles, correlated.
run so.nii -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff -seed 3 -quiet
"$PY" "$ORACLE" second "$W" so.nii || fail=1
run so2.nii -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -condition_metric euclid -model sc score:absdiff \
  -seed 3 -quiet
"$PY" "$ORACLE" second "$W" so2.nii euclid || fail=1
run so3.nii -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -center_conditions subject -model sc score:absdiff \
  -seed 3 -quiet
"$PY" "$ORACLE" second "$W" so3.nii center || fail=1
run so4.nii -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -model_dset sc mfile -seed 3 -quiet
"$PY" "$ORACLE" second "$W" so4.nii dset || fail=1
run so5.nii -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -seed_mask atlas.nii -seed_roi 4 -seed 3 -quiet
"$PY" "$ORACLE" second "$W" so5.nii seed=4 || fail=1
grep -q "# condition centering: subject-wise voxel mean across conditions removed" so3.nii.rsa.1D ||
  { echo "FAIL second-order centring header"; fail=1; }

[ $fail = 0 ] && echo "quorrel classic: all checks passed"
exit $fail
