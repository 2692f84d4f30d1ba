#!/bin/sh
# Repeated runs in Quorrel (-run_column) end to end: 6 subjects x 3 runs of
# different lengths, a fixed model, a subject-centred run model (state and
# trait) and a planned run contrast.  The run-resolved report and dataset
# (-run_analysis separate and mean) are checked against an exact-relabelling
# numpy/scipy computation over all 720 subject orders: per-run Mantel r, the
# equal-run mean, the contrast, p, pooled q, pFWE and z, over atlas ROIs and
# searchlight spheres; also the
# concatenated default with each -run_normalize, joint regression per run
# and -nperm 0.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_runs_oracle.py
W=$(mktemp -d /tmp/quorrel_runs_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -run_column run -model ag age:absdiff -run_model score:nn
  -run_center score subject -run_factor movie -run_contrast XvY=movie:X-Y -seed 3"

"$BIN" $RUN -run_analysis separate -prefix sep.nii > out.txt 2> err.txt || { echo "FAIL separate run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" separate "$W" sep.nii || fail=1
for want in "6 subjects x 3 runs (18 input rows), 27 total TRs;" \
  "per-run zscore normalization, equal-run separate effects + mean" \
  "Quorrel: fixed-run contrast 'XvY' = mean(movie:X) - mean(movie:Y)" \
  "Quorrel: model 'score_state_nn' (NN) -> positive means subjects closer in behavioral rank" \
  "Quorrel: correlations among models in run r3 --" \
  "Quorrel: 3 run-specific 6 x 6 matrices, 3 models, 720 permutations;" \
  "separate effects + equal-run mean with synchronized whole-subject trajectories across run x space"; do
  grep -qF -- "$want" err.txt || { echo "FAIL message missing: $want"; fail=1; }
done
grep -q "# run model: score:nn; subject-centered state + trait decomposition;" sep.nii.rsa.1D ||
  { echo "FAIL run model header"; fail=1; }
grep -q "run-resolved output is in long ROI x summary x model form in" out.txt || { echo "FAIL run-resolved hint"; fail=1; }
for lab in ag_MEAN_r ag_r1_Z score_state_nn_XvY_diff score_trait_nn_XvY_ZFWE; do
  grep -aq "$lab" sep.nii || { echo "FAIL dataset label $lab missing"; fail=1; }
done

# The same analysis over searchlight spheres (centre voxels written).
"$BIN" $RUN -run_analysis separate -mask slmask.nii -searchlight 1.5 -prefix sl.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL searchlight run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" searchlight "$W" sl.nii 1.5 || fail=1

"$BIN" $RUN -run_analysis mean -prefix mean.nii -quiet > out.txt 2> err.txt || { echo "FAIL mean run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" mean "$W" mean.nii || fail=1
grep -q "# multiplicity: per model, planned contrasts share contrast x space BH FDR/max-FWE; MEAN uses space" \
  mean.nii.rsa.1D || { echo "FAIL mean multiplicity line"; fail=1; }

# The default concatenates the normalised runs of each subject.
for norm in zscore demean none; do
  "$BIN" -mask atlas.nii -dataTableFile table_cat.txt -run_column run -model ag age:absdiff -run_normalize $norm \
    -seed 3 -prefix cat_$norm.nii -quiet > out.txt 2> err.txt || { echo "FAIL concat $norm run"; cat err.txt; fail=1; }
  "$PY" "$ORACLE" concat "$W" cat_$norm.nii $norm || fail=1
done

# A run that is constant in every voxel holds no data: under every
# normalisation its time points leave the pairs of every subject, which are
# formed over the time points they all hold.
mkdir cst && cp atlas.nii table.txt s*_r*.nii cst/ && "$PY" -c "
import nibabel as nib, numpy as np
im = nib.Nifti1Image(np.full((6, 5, 4, 10), 5.0, np.float32), np.eye(4)); im.header.set_slope_inter(1, 0)
nib.save(im, 'cst/s2_r2.nii')
open('cst/table_cat.txt', 'w').write(open('table_cat.txt').read())"
for norm in zscore none; do
  (cd cst && "$BIN" -mask atlas.nii -dataTableFile table_cat.txt -run_column run -model ag age:absdiff \
    -run_normalize $norm -seed 3 -prefix c_$norm.nii -quiet > out.txt 2> err.txt) || { echo "FAIL constant run $norm"; fail=1; }
  "$PY" "$ORACLE" concat "$W/cst" c_$norm.nii $norm || fail=1
done

# Runs are numbered in the order of the first subject's rows.
"$PY" -c "
rows = open('table_cat.txt').read().split('\n')
rows[1:4] = rows[3:0:-1]
open('t_order.txt', 'w').write('\n'.join(rows))"
"$BIN" -mask atlas.nii -dataTableFile t_order.txt -run_column run -model ag age:absdiff -nperm 10 -seed 3 \
  -prefix ord.nii -quiet > out.txt 2> err.txt || { echo "FAIL run order run"; cat err.txt; fail=1; }
grep -q "^# run order/length: r3=9 r2=10 r1=8$" ord.nii.rsa.1D || { echo "FAIL run order"; grep "run order" ord.nii.rsa.1D; fail=1; }

# Joint standardised regression within each run (Pearson).
"$BIN" -mask atlas.nii -dataTableFile table.txt -run_column run -model ag age:absdiff -run_model score:nn \
  -run_factor movie -run_contrast XvY=movie:X-Y -run_analysis separate -model_joint -metric pearson -seed 2 \
  -prefix jt.nii > out.txt 2> err.txt || { echo "FAIL joint run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" joint "$W" jt.nii || fail=1
grep -q "run-resolved joint model uses standardized coefficients" err.txt || { echo "FAIL joint notice"; fail=1; }
grep -q "# joint null: model-specific Freedman-Lane reduced residuals" jt.nii.rsa.1D || { echo "FAIL joint header"; fail=1; }
grep -q "#ROI .* beta .* partial_r .* pfwe" jt.nii.rsa.1D || { echo "FAIL joint columns"; fail=1; }
grep -aq "ag_XvY_bDiff" jt.nii || { echo "FAIL joint contrast brick label"; fail=1; }

# Joint regression without relabelling: every z is the coefficient itself.
"$BIN" -mask atlas.nii -dataTableFile table.txt -run_column run -model ag age:absdiff -run_model score:nn \
  -run_factor movie -run_contrast XvY=movie:X-Y -run_analysis mean -model_joint -metric spearman -nperm 0 -seed 2 \
  -prefix jt0.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL joint -nperm 0 run"; cat err.txt; fail=1; }
grep -v '^#' jt0.nii.rsa.1D | awk 'NF != 11 || $6 != $10 || $8 != -1 || $9 != -1 || $11 != 6 {bad=1} END {exit bad}' ||
  { echo "FAIL joint -nperm 0 rows"; cat jt0.nii.rsa.1D; fail=1; }
grep -aq "ag_MEAN_U" jt0.nii || { echo "FAIL joint -nperm 0 z label"; fail=1; }

# -nperm 0: no inference; the warning is printed even under -quiet.
"$BIN" $RUN -run_analysis separate -nperm 0 -prefix np0.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL -nperm 0 run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" nperm0 "$W" np0.nii || fail=1
grep -q "Quorrel: -nperm 0 with run contrasts does NO inference" err.txt || { echo "FAIL -nperm 0 warning"; fail=1; }
grep -aq "ag_XvY_U" np0.nii || { echo "FAIL -nperm 0 contrast label"; fail=1; }
exit $fail
