#!/bin/sh
# Quorrel on run-wise (crossnobis) input, end to end: every subject's
# cross-validated RDM (plain, ConditionFile and TrialFile tables; no,
# diagonal and shrinkage noise normalisation) against an independent numpy
# computation, through the second-order IS-RSA matrices of -save_rdm (the
# Euclidean distances of the subjects' RDM triangles, so the scale of every
# entry counts), the classic-RSA model effects and p-values of the report,
# and a second-order seed model.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_crossnobis_oracle.py
W=$(mktemp -d /tmp/quorrel_crossnobis_classic_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
C="-mask atlas.nii -mode RSA -seed 5"

for t in plain cond trial; do
  for nn in none diag shrinkage; do
    "$BIN" -mask atlas.nii -featuretype rdm -neural_metric euclid -seed 5 -runwiseTable $t.txt -noise_norm $nn \
      -model_mat g model.1D -save_rdm S_${t}_$nn -nperm 0 -quiet -prefix so_${t}_$nn -no_dset > out.txt 2> err.txt ||
      { echo "FAIL second-order run $t $nn: status $?"; cat err.txt; fail=1; continue; }
    "$PY" "$ORACLE" second "$W" $t.txt $nn S_${t}_$nn euclid || fail=1
    # Model effects over subjects at every ROI (Student t with -nperm 0).
    "$BIN" $C -runwiseTable $t.txt -noise_norm $nn -model_mat g model.1D -nperm 0 -quiet -prefix m_${t}_$nn \
      -no_dset > out.txt 2> err.txt || { echo "FAIL model run $t $nn: status $?"; cat err.txt; fail=1; continue; }
    "$PY" "$ORACLE" classic "$W" $t.txt $nn m_${t}_$nn || fail=1
  done
done

# The covariance-weighted metrics compare the subjects' second-moment
# matrices with the model's; the report says how it reads the model.
for cm in corr_cov cosine_cov; do
  "$BIN" $C -runwiseTable plain.txt -noise_norm diag -model_mat g model.1D -metric $cm -nperm 0 -quiet -prefix cv_$cm \
    -no_dset > out.txt 2> err.txt || { echo "FAIL $cm run: status $?"; cat err.txt; fail=1; continue; }
  "$PY" "$ORACLE" classic "$W" plain.txt diag cv_$cm - $cm || fail=1
  grep -q "^# RDM covariance: V=(C C') o (C C'); exchangeable-condition zero-distance approximation; balanced runwise crossnobis$" \
    cv_$cm.rsa.1D || { echo "FAIL $cm covariance line"; fail=1; }
done
grep -q "^# covariance-model contract: fixed model matrices are interpreted as dissimilarity RDMs$" cv_corr_cov.rsa.1D ||
  { echo "FAIL corr_cov contract line"; fail=1; }
grep -q "^# covariance-model contract: fixed model matrices are interpreted as dissimilarity RDMs with a meaningful zero$" \
  cv_cosine_cov.rsa.1D || { echo "FAIL cosine_cov contract line"; fail=1; }

# A second-order seed model from the subjects' crossnobis RDMs at ROI 5.
"$BIN" -mask atlas.nii -featuretype rdm -seed 5 -runwiseTable trial.txt -noise_norm shrinkage -seed_mask atlas.nii \
  -seed_roi 5 -save_rdm SD -nperm 0 -quiet -prefix sd -no_dset > out.txt 2> err.txt ||
  { echo "FAIL seed run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" second "$W" trial.txt shrinkage SD corr 5 || fail=1

# Sign-flip p-values over all 64 flips of the six subjects.
"$BIN" $C -runwiseTable cond.txt -noise_norm diag -model_mat g model.1D -nperm 100 -prefix flips -no_dset \
  > out.txt 2> err.txt || { echo "FAIL sign-flip run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" classic "$W" cond.txt diag flips || fail=1
# The shrinkage path warns when a ROI has more voxels than residual points.
grep -q "Quorrel: some ROIs have more voxels (up to 16) than residual" err.txt &&
  { echo "FAIL shrinkage warning without -noise_norm shrinkage"; fail=1; }
"$BIN" $C -runwiseTable cond.txt -noise_norm shrinkage -model_mat g model.1D -nperm 0 -prefix shr -no_dset \
  > out.txt 2> err.txt || { echo "FAIL shrinkage run: status $?"; cat err.txt; fail=1; }
grep -q "Quorrel: some ROIs have more voxels (up to 16) than residual" err.txt ||
  { echo "FAIL no shrinkage size warning"; cat err.txt; fail=1; }

# Classic seed connectivity: every subject's own crossnobis seed RDM is
# written by -save_rdm (checked whenever this build offers classic seeds).
"$BIN" $C -runwiseTable cond.txt -noise_norm shrinkage -seed_mask atlas.nii -seed_roi 5 -save_rdm CS -nperm 20 \
  -quiet -prefix cs -no_dset > out.txt 2> err.txt
rc=$?
if [ $rc = 0 ]; then
  "$PY" "$ORACLE" seed "$W" cond.txt shrinkage CS 5 || fail=1
elif ! grep -q "classic RSA with -seed_mask is not available" err.txt; then
  echo "FAIL classic seed run: status $rc"; cat err.txt; fail=1
fi

# Subject-indexed model series: each subject's RDM against its own matrix.
"$BIN" $C -runwiseTable trial.txt -noise_norm diag -model_series_subjects paired man.txt -nperm 0 -quiet -prefix ms \
  -no_dset > out.txt 2> err.txt || { echo "FAIL subject manifest run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" mss "$W" trial.txt diag ms || fail=1

# A searchlight run: every neighbourhood (one of them a single voxel) gets
# its own crossnobis RDMs; the memory pre-flight counts the run data.
"$BIN" -mask slmask.nii -searchlight 1.5 -mode RSA -seed 5 -runwiseTable cond.txt -noise_norm shrinkage \
  -model_mat g model.1D -nperm 0 -prefix sl -no_dset > out.txt 2> err.txt ||
  { echo "FAIL searchlight run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" classic "$W" cond.txt shrinkage sl 1.5 || fail=1
grep -q "Quorrel: searchlight memory preflight: estimated peak" err.txt || { echo "FAIL no memory pre-flight"; fail=1; }
"$BIN" -mask slmask.nii -searchlight 1.5 -mode RSA -seed 5 -runwiseTable cond.txt -model_mat g model.1D -nperm 0 \
  -prefix sl2 -no_dset -memory_limit 0.000001 > out.txt 2> err.txt
[ $? = 1 ] && grep -q "exceeds the" err.txt || { echo "FAIL memory limit not enforced on run-wise data"; cat err.txt; fail=1; }

# The report names the estimator, the mapping and the condition order.
for want in "# estimator: crossnobis (shrinkage noise normalization)" \
  "# condition centering: not applied; crossnobis uses within-run condition contrasts (common offsets cancel)" \
  "# runwise condition mapping: ConditionFile; repeated labels averaged; pair-specific valid-run denominators" \
  "# condition order: cA cB cC cD cE cF (every run's sub-bricks by its condition mapping)"; do
  grep -qxF "$want" shr.rsa.1D || { echo "FAIL report line: $want"; fail=1; }
done
grep -qxF "# estimator: crossnobis (unwhitened)" m_trial_none.rsa.1D &&
  grep -q "^# trial-beta descriptor: TrialFile" m_trial_none.rsa.1D || { echo "FAIL TrialFile report lines"; fail=1; }
grep -q "^# runwise condition mapping" m_plain_diag.rsa.1D && { echo "FAIL mapping line without a mapping"; fail=1; }
grep -qxF "# condition estimator: crossnobis (diagonal noise normalization)" so_cond_diag.rsa.1D &&
  grep -qxF "# condition order: cA cB cC cD cE cF (every run's sub-bricks by its condition mapping)" so_cond_diag.rsa.1D || { echo "FAIL second-order report lines"; fail=1; }

exit $fail
