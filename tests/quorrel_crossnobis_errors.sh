#!/bin/sh
# The run-wise (crossnobis) input path of Quorrel: every option and table
# error stops with its exact message and status 1 (a table of cases), and
# the run-wise summary goes to standard output unless -quiet.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_crossnobis_oracle.py
W=$(mktemp -d /tmp/quorrel_crossnobis_errors_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
printf 'Subj InputFile\nsub0 b_s0_r0.nii\n' > norun.txt
printf 'Subj Run InputFile\nsub0 run1 b_s0_r0.nii\nsub0 run2 b_s0_r1.nii\nsub1 run1 b_s1_r0.nii\n' > onerun.txt
head -3 plain.txt > onesubj.txt

# The whole message (with its continuation lines) must appear on stderr.
contains() {
  printf '%b' "$1" > want.txt
  "$PY" -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' want.txt err.txt
}

C="-mode RSA -model_mat g model.1D -nperm 0 -seed 3"
# expected message (\n for continuation lines) | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! contains "** FATAL ERROR: $want\n"; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: -mask is required with -runwiseTable (the mask-optional\n       surface searchlight is IS-RSA only)|-runwiseTable plain.txt -surf s.gii -searchlight 2 $C
Quorrel: use EITHER -runwiseTable OR -dataTable/-dataTableFile,\n       not both|-mask atlas.nii -runwiseTable plain.txt -dataTable Subj InputFile s1 a.nii $C
Quorrel: -runwiseTable supplies cross-validated condition RDMs.\n       Use '-mode RSA', or '-mode IS-RSA -featuretype rdm'\n       for second-order crossnobis IS-RSA.|-mask atlas.nii -runwiseTable plain.txt -model_mat g model.1D
Quorrel: -runwiseTable supplies cross-validated condition RDMs.\n       Use '-mode RSA', or '-mode IS-RSA -featuretype rdm'\n       for second-order crossnobis IS-RSA.|-mask atlas.nii -runwiseTable plain.txt -featuretype pattern -model_mat g model.1D
Quorrel: -runwiseTable 'norun.txt' failed to load (see message above)|-mask atlas.nii -runwiseTable norun.txt $C
Quorrel: -runwiseTable 'onerun.txt' failed to load (see message above)|-mask atlas.nii -runwiseTable onerun.txt $C
Quorrel: -runwiseTable 'missing.txt' failed to load (see message above)|-mask atlas.nii -runwiseTable missing.txt $C
Quorrel: -noise_norm diag needs a 'ResidFile' column in the\n       -runwiseTable to estimate the noise covariance|-mask atlas.nii -runwiseTable noresid.txt -noise_norm diag $C
Quorrel: -noise_norm shrinkage needs a 'ResidFile' column in the\n       -runwiseTable to estimate the noise covariance|-mask atlas.nii -runwiseTable noresid.txt -noise_norm shrink $C
Quorrel: can't open -mask 'nomask.nii'|-mask nomask.nii -runwiseTable plain.txt $C
Quorrel: -mask has 24 voxels but the runwise datasets have 60|-mask mask_small.nii -runwiseTable plain.txt $C
Quorrel: -mask and runwise datasets are on different grids;\n       searchlight neighborhoods require matching geometry|-mask mask_shape.nii -runwiseTable plain.txt $C
Quorrel: -mask and runwise datasets are on different grids;\n       searchlight neighborhoods require matching geometry|-mask mask_shift.nii -runwiseTable plain.txt $C
Quorrel: -noise_norm only applies to cross-validated (crossnobis)\n       RSA; give it with -runwiseTable.|-mask atlas.nii -dataTable Subj InputFile s1 a.nii -noise_norm diag
Quorrel: -condition_metric applies only to second-order\n       '-mode IS-RSA -featuretype rdm'.|-mask atlas.nii -runwiseTable plain.txt -condition_metric corr $C
Quorrel: -condition_metric is not used with -runwiseTable;\n       the inner condition RDM estimator there is crossnobis.|-mask atlas.nii -runwiseTable plain.txt -featuretype rdm -condition_metric euclid -model_mat g model.1D
Quorrel: '-center_conditions subject' currently applies only to\n       ordinary condition patterns from -dataTable. Crossnobis\n       already cancels a common pattern within each run's condition\n       contrasts; a future partition-wise preprocessing contract\n       will be named separately rather than implied here.|-mask atlas.nii -runwiseTable plain.txt -center_conditions subject $C
Quorrel: runwise second-order IS-RSA currently uses fixed\n       subject-by-subject -model_mat matrices.  Its runwise\n       table has no subject-level columns for -model,\n       -model_dset, -ortvec, -block, or -loo.|-mask atlas.nii -runwiseTable plain.txt -featuretype rdm -model a b:absdiff
Quorrel: runwise second-order IS-RSA currently uses fixed\n       subject-by-subject -model_mat matrices.  Its runwise\n       table has no subject-level columns for -model,\n       -model_dset, -ortvec, -block, or -loo.|-mask atlas.nii -runwiseTable plain.txt -featuretype rdm -model_mat g model.1D -loo
Quorrel: classic-RSA -noise_ceiling needs at least 2 subjects so\n       the leave-one-subject-out lower bound is defined|-mask atlas.nii -runwiseTable onesubj.txt -noise_ceiling $C
Quorrel: '-classic_null subjects' needs at least 2 independent\n       subjects for population-level inference. For a fixed-effects\n       analysis of this observed sample, use '-classic_null conditions'.|-mask atlas.nii -runwiseTable onesubj.txt $C
Quorrel: the matrices would be only 5 x 5.  With so few items\n       the permutation test has almost no resolution and the\n       correlation is not interpretable.  Need at least 6.|-mask atlas.nii -runwiseTable five.txt $C
Quorrel: -metric corr_cov currently requires classic '-mode RSA' with\n       balanced -runwiseTable crossnobis input.  An ordinary RDM or\n       an IS-RSA outer matrix does not carry this distance estimator.|-mask atlas.nii -runwiseTable plain.txt -featuretype rdm -metric corr_cov -model_mat g model.1D
Quorrel: -metric corr_cov does not yet support ConditionFile/TrialFile mappings.\n       Missing conditions or repeated/trial aggregation can change\n       dyad support/precision, so the balanced covariance\n       V=(C C') o (C C') is not assumed.\n       Use a balanced -runwiseTable or another -metric.|-mask atlas.nii -runwiseTable trial.txt -metric corr_cov $C
Quorrel: -metric cosine_cov is currently a fixed-model scalar comparison;\n       -model_joint, -ortvec, -model_commonality, and -model_fit\n       need separately validated covariance-weighted fits.|-mask atlas.nii -runwiseTable plain.txt -metric cosine_cov -model_joint $C
EOT

# The table's own message comes first.
"$BIN" -mask atlas.nii -runwiseTable onerun.txt $C > out.txt 2> err.txt
contains "** ERROR: runwiseTable: subject 'sub1' has only 1 run; cross-validation needs >= 2\n" ||
  { echo "FAIL run-count message of the table"; cat err.txt; fail=1; }
# A table the reader cannot open: its message, then the load failure.
"$BIN" -mask atlas.nii -runwiseTable missing.txt $C > out.txt 2> err.txt
contains "** ERROR: can't open dataTable file 'missing.txt'\n** FATAL ERROR: Quorrel: -runwiseTable 'missing.txt' failed to load" ||
  { echo "FAIL missing runwise table messages"; cat err.txt; fail=1; }

# The summary is on standard output before stage 2; -quiet silences it.
"$BIN" -mask atlas.nii -runwiseTable cond.txt -noise_norm diag $C -prefix s1 > out.txt 2> err.txt
grep -q "^# runwiseTable: cond.txt" out.txt && grep -q "^#   cond order : cA cB cC cD cE cF" out.txt &&
  grep -q "^#   sub3         4 runs: run1 run2 run3 run4" out.txt || { echo "FAIL summary not on stdout"; cat out.txt; fail=1; }
grep -q "Quorrel: -runwiseTable -- 6 subjects, 6 conditions, 17 subject-runs; crossnobis (univariate noise-normalized)" err.txt ||
  { echo "FAIL run-wise notice"; cat err.txt; fail=1; }
"$BIN" -mask atlas.nii -runwiseTable plain.txt $C -prefix s2 > out.txt 2> err.txt
grep -q "crossnobis (cross-validated squared Euclidean)" err.txt || { echo "FAIL plain notice"; fail=1; }
"$BIN" -mask atlas.nii -runwiseTable plain.txt -noise_norm diag $C -quiet -prefix s3 > out.txt 2> err.txt
grep -q "runwiseTable" out.txt err.txt && { echo "FAIL -quiet printed the run-wise summary"; fail=1; }
# Shrinkage size warnings: none for 128 voxels and 200 residual points, the
# dense-covariance warning for 129, only the rank warning for 300.
"$BIN" -mask big128.nii -runwiseTable big.txt -noise_norm shrinkage $C -prefix w128 -no_dset > out.txt 2> err.txt ||
  { echo "FAIL 128-voxel run: status $?"; cat err.txt; fail=1; }
grep -q "some ROIs have" err.txt && { echo "FAIL warning for 128 voxels"; fail=1; }
"$BIN" -mask big129.nii -runwiseTable big.txt -noise_norm shrinkage $C -prefix w129 -no_dset > out.txt 2> err.txt
contains "Quorrel: some ROIs have up to 129 voxels; shrinkage noise\n       normalization forms and eigendecomposes a dense p x p\n       covariance per subject and location.  Benchmark this\n       analysis, or consider -noise_norm diag or smaller ROIs.\n" ||
  { echo "FAIL no size warning for 129 voxels"; cat err.txt; fail=1; }
"$BIN" -mask big300.nii -runwiseTable big.txt -noise_norm shrinkage $C -prefix w300 -no_dset > out.txt 2> err.txt
contains "Quorrel: some ROIs have more voxels (up to 300) than residual\n       time points (200); the shrinkage covariance will lean\n       heavily on its target there.  Consider -noise_norm diag\n       or smaller ROIs.\n" &&
  ! grep -q "eigendecomposes" err.txt || { echo "FAIL warnings for 300 voxels"; cat err.txt; fail=1; }
"$BIN" -mask big300.nii -runwiseTable big.txt -noise_norm diag $C -prefix d300 -no_dset > out.txt 2> err.txt
grep -q "some ROIs have" err.txt && { echo "FAIL shrinkage warning with -noise_norm diag"; fail=1; }
exit $fail
