#!/bin/sh
# Quorrel's command line: every option and cross-option check prints its
# message on standard error and exits with status 1 (a table of cases);
# help and no arguments exit 0 with the usage text.
set -u
BIN=${ORNU_BIN:?}/Quorrel
W=$(mktemp -d /tmp/quorrel_options_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0

"$BIN" > out.txt 2> err.txt; rc=$?
if [ $rc != 0 ] || ! grep -qx "Usage: Quorrel \[options\]" out.txt || ! grep -q "Compile date = Nov  1 2026 {ORNU_26.3.04:}" out.txt; then
  echo "FAIL no arguments: status $rc"; fail=1
fi
grep -q '%%' out.txt && { echo "FAIL usage prints a doubled percent sign"; fail=1; }
# The help says how the p values read (the oracles check them two-sided)
# and which statistic each mode's p and family-wise p follow.
grep -q "The p-values are two-sided: p compares the observed |statistic|" out.txt ||
  { echo "FAIL usage does not say p is two-sided"; fail=1; }
grep -q "^The -loo p is one-sided: the share of relabellings whose accuracy$" out.txt ||
  { echo "FAIL usage does not say the -loo p is one-sided"; fail=1; }
grep -q "^  IS-RSA       r (b, the standardised coefficient, with -model_joint" out.txt ||
  { echo "FAIL usage does not name the IS-RSA statistic"; fail=1; }
grep -q "whole subjects, so p and FWE follow |t|, not the" out.txt ||
  { echo "FAIL usage does not say classic p and FWE follow |t|"; fail=1; }
grep -q "largest |r|" out.txt && { echo "FAIL usage gives |r| as every mode's FWE statistic"; fail=1; }
for h in -h -HELP; do
  "$BIN" -mask m $h > out.txt 2> err.txt; rc=$?
  [ $rc = 0 ] && grep -q "Usage: Quorrel" out.txt || { echo "FAIL $h: status $rc"; fail=1; }
done

# A minimal valid prefix of options up to the data-table rule.
T="-mask m -dataTable Subj InputFile s1 a.nii s2 b.nii"
# A subject-by-run long table (run column r) for the run rules.
RT="-mask m -dataTable Subj r InputFile s1 1 a.nii s1 2 b.nii s2 1 c.nii s2 2 d.nii s3 1 e.nii s3 2 f.nii"
# Two model labels of 128 characters that differ in the last alone: the
# result columns take the first 127.
L127=$(printf '%0127d' 0)
# expected message | arguments
. "$ORNU_SOURCE_ROOT/tests/lib/fatal_cases.sh"
fatal_cases <<EOT
** FATAL ERROR: Quorrel: -mask is required|-overwrite
Quorrel: need an argument after -mask|-mask
Quorrel: need an argument after -roi_sel|-roi_sel
Quorrel: need a dataset after -seed_mask|-seed_mask
Quorrel: -seed_mask was given twice|-seed_mask a -seed_mask b
Quorrel: -seed_roi was given twice|-seed_roi 1 -seed_roi 2
Quorrel: need an ORNU integer selector after -seed_roi|-seed_roi
Quorrel: need a radius or SHAPE() after -searchlight|-searchlight
Quorrel: need a surface file after -surf|-surf
Quorrel: need GiB after -memory_limit|-memory_limit
Quorrel: -memory_limit value '0' is not a finite number in [2.225074e-308,1.797693e+308]|-memory_limit 0
Quorrel: -memory_limit value 'inf' is not a finite number in [2.225074e-308,1.797693e+308]|-memory_limit inf
Quorrel: -mode must be 'IS-RSA' or 'RSA', not 'x'|-mode x
Quorrel: need an argument after -mode|-mode
Quorrel: -featuretype must be mean, pattern, or rdm, not 'x'|-featuretype x
Quorrel: unknown -neural_metric 'x'|-neural_metric x
Quorrel: unknown -condition_metric 'x'|-condition_metric x
Quorrel: -center_conditions must be 'none' or 'subject', not 'x'|-center_conditions x
Quorrel: unknown -metric 'x'|-metric x
Quorrel: need an argument after -nperm|-nperm
Quorrel: -nperm value '-1' is not an integer in [0,2147483647]|-nperm -1
Quorrel: -nperm value '2147483648' is not an integer in [0,2147483647]|-nperm 2147483648
Quorrel: -nperm value '12x' is not an integer in [0,2147483647]|-nperm 12x
Quorrel: -nperm needs an integer|-nperm ''
Quorrel: -null must be labels, timeshift, or phase, not 'x'|-null x
Quorrel: need a number of TRs after -min_shift|-min_shift
Quorrel: -min_shift value '0' is not an integer in [1,2147483647]|-min_shift 0
Quorrel: -polort value '10' is not an integer in [-1,9]|-polort 10
Quorrel: -bootstrap needs at least 20 samples (or use 0 to disable)|-bootstrap 19
Quorrel: -cond_bootstrap needs at least 20 samples (or use 0 to disable)|-cond_bootstrap 1
Quorrel: need a file after -cond_group|-cond_group
Quorrel: -boot_ci must be greater than 0 and less than 100|-boot_ci 100
Quorrel: -boot_ci must be greater than 0 and less than 100|-boot_ci 0
Quorrel: -boot_ci value '101' is not a finite number in [0,100]|-boot_ci 101
Quorrel: -seed value '9223372036854775808' is not an integer in [-9223372036854775808,9223372036854775807]|-seed 9223372036854775808
Quorrel: illegal value 'a;b' after -prefix|-prefix 'a;b'
Quorrel: need an argument after -save_rdm|-save_rdm
Quorrel: -progress must be auto, bar, line, or off|-progress x
Quorrel: need a column name after -block|-block
Quorrel: -nc_split must be 'half' or 'interleave'|-nc_split x
Quorrel: need LABEL and COLUMN:RULE after -model|-model a
Quorrel: need LABEL and matrix file after -model_mat|-model_mat a
Quorrel: need LABEL and COLUMN:RULE after -model|-model age:nn -nperm 100
Quorrel: need LABEL and matrix file after -model_mat|-model_mat animacy.1D -nperm 100
Quorrel: need LABEL and data-table column after -model_dset|-model_dset VIS -nperm 100
Quorrel: need paired|-model_series_subjects paired -prefix x
Quorrel: need a list file after -model_series|-model_series -nperm 100
Quorrel: need a column name after -ortvec|-ortvec -model_joint
Quorrel: need a file name after -dataTableFile|-dataTableFile -mask m
Quorrel: need an argument after -mask|-mask -nperm 100
Quorrel: need an argument after -prefix|-prefix -quiet
Quorrel: need a column name after -block|-block -nperm 100
Quorrel: need an argument after -roi_sel|-roi_sel -zcensor
Quorrel: need an ORNU integer selector after -seed_roi|-seed_roi -zcensor
Quorrel: need a radius or SHAPE() after -searchlight|-searchlight -loo
Quorrel: need COLUMN subject after -run_center|-run_center -zcensor subject
Quorrel: need a table after -dataTable|-dataTable -mask m
** FATAL ERROR: Quorrel: -mask is required|-seed -5 -polort -1 -overwrite
Quorrel: -model_series was given twice|-model_series a -model_series b
Quorrel: need paired|-model_series_subjects paired
Quorrel: -model_series_subjects mode must be paired or loo|-model_series_subjects x f
Quorrel: need LABEL and data-table column after -model_dset|-model_dset a
Quorrel: need 'A-B' after -model_contrast|-model_contrast
Quorrel: -contrast_hypothesis must be superiority, alignment, or legacy|-contrast_hypothesis x
Quorrel: need 'A,B' or 'A,B,C' after -model_commonality|-model_commonality
Quorrel: need 'NAME=A,B,...' after -model_fit|-model_fit
Quorrel: need a nonnegative number after -fit_ridge|-fit_ridge
Quorrel: need a fold file after -fit_condfold|-fit_condfold
Quorrel: -group_test must be 'signflip' or 'signedrank'|-group_test x
Quorrel: -classic_null must be 'subjects' or 'conditions'|-classic_null x
Quorrel: need a column name after -ortvec|-ortvec
Quorrel: need a file name after -dataTableFile|-dataTableFile
Quorrel: need a table after -dataTable|-dataTable
Quorrel: the data table was given twice|-dataTable Subj InputFile s a -dataTableFile t
Quorrel: -condition_column was given twice|-condition_column a -condition_column b
Quorrel: -condition_order was given twice|-condition_order a -condition_order b
Quorrel: model label 'S' was given twice (-model S and -model S)|-model S score:nn -model S age:nn
Quorrel: model label 'S' was given twice (-model S and -model_dset S)|-model S score:nn -model_dset S Mod
Quorrel: model label 'S' was given twice (-model_dset S and -model_mat S)|-model_dset S Mod -model_mat S m.1D
Quorrel: model label '${L127}b' was given twice (-model ${L127}a and -model_mat ${L127}b)|-model ${L127}a score:nn -model_mat ${L127}b m.1D
Quorrel: need a file name after -runwiseTable|-runwiseTable
Quorrel: -run_column was given twice|-run_column a -run_column b
Quorrel: -run_normalize must be none, demean, or zscore|-run_normalize x
Quorrel: -run_analysis must be concatenate, separate, or mean|-run_analysis x
Quorrel: need COLUMN:NN or COLUMN:AnnaK after -run_model|-run_model
Quorrel: need COLUMN subject after -run_center|-run_center
Quorrel: -run_center currently supports exactly 'COLUMN subject'|-run_center a b
Quorrel: need a data-table column after -run_factor|-run_factor
Quorrel: need NAME=FACTOR:POSITIVE-NEGATIVE after -run_contrast|-run_contrast
Quorrel: -noise_norm must be none, diag or shrinkage|-noise_norm x
Quorrel: illegal option '-bogus'|-mask m -bogus
Quorrel: unexpected argument 'stray'|-mask m stray -nperm 0
Quorrel: -seed_roi selects a value from -seed_mask; give both options|-seed_roi 1
Quorrel: -seed_mask defines the one representational-connectivity|-seed_mask s -model a b:absdiff
Quorrel: seed connectivity is one seed-to-target effect.|-seed_mask s -loo
Quorrel: -cond_bootstrap is not yet defined for seed connectivity.|-seed_mask s -cond_bootstrap 20
Quorrel: -metric corr_cov assumes a fixed model RDM|-seed_mask s -metric corr_cov
Quorrel: -memory_limit/-memory_override apply only with -searchlight|-mask m -memory_limit 2
Quorrel: -mask is required with -runwiseTable|-surf s -searchlight 2 -runwiseTable r
Quorrel: use EITHER -runwiseTable OR -dataTable/-dataTableFile,|-mask m -runwiseTable r -dataTable Subj InputFile s a
Quorrel: -runwiseTable supplies cross-validated condition RDMs.|-mask m -runwiseTable r
Quorrel: -noise_norm only applies to cross-validated (crossnobis)|-mask m -noise_norm diag
Quorrel: -dataTable, -dataTableFile or -runwiseTable is required|-mask m
Quorrel: -dataTable, -dataTableFile or -runwiseTable is required|-surf s -searchlight 3
Quorrel: -featuretype mean makes no sense with -mode RSA;|$T -mode rsa -featuretype mean
Quorrel: -zcensor requires continuous IS-RSA:|$T -featuretype pattern -zcensor
Quorrel: -zcensor currently supports only '-neural_metric corr'|$T -zcensor -neural_metric euclid
Quorrel: -zcensor with -model_dset needs a separate model-modality|$T -zcensor -model_dset a b
Quorrel: -zcensor cannot be combined with -null timeshift or phase;|$T -zcensor -null phase
Quorrel: can't open -model_series_subjects file 'f'|$T -model_series_subjects paired f
Quorrel: -run_column currently supports '-mode IS-RSA -featuretype mean'.|$RT -run_column r -featuretype pattern
Quorrel: -run_model needs '-run_analysis separate' or '-run_analysis mean';|$RT -run_column r -run_model a:NN
Quorrel: run-resolved separate/mean supports fixed models,|$RT -run_column r -run_analysis separate -loo
Quorrel: run normalization/analysis/model/design options need -run_column|$T -run_analysis mean
Quorrel: -noise_ceiling has no valid reliability split with|$T -featuretype pattern -noise_ceiling
Quorrel: -nc_split was given without -noise_ceiling|$T -model a b:absdiff -nc_split interleave
Quorrel: -nc_split splits the series of IS-RSA's split-half noise ceiling;|$T -mode RSA -model_mat a f -noise_ceiling -nc_split half
Quorrel: -condition_metric applies only to second-order|$T -condition_metric corr
Quorrel: '-center_conditions subject' needs an ordinary condition|$T -center_conditions subject
Quorrel: -mode RSA needs -model_mat, -model_series,|$T -mode RSA
Quorrel: -model builds a subject-by-subject matrix, so it|$T -mode classic -model_mat a f -model m b:absdiff
Quorrel: -ortvec removes a per-subject nuisance, which only|$T -mode RSA -model_mat a f -ortvec c
Quorrel: no models given.|$T
Quorrel: -fit_ridge was given without a -model_fit request|$T -model a b:absdiff -fit_ridge 1
Quorrel: -contrast_hypothesis was given without a -model_contrast request|$T -model a b:absdiff -model c b:diff -contrast_hypothesis superiority
Quorrel: -model_fit requires '-metric pearson'.|$T -model a b:absdiff -model_fit f=a
Quorrel: -model_fit is a constrained component-mixture model and|$T -model a b:absdiff -model_fit f=a -metric pearson -model_joint
Quorrel: -min_shift only applies with '-null timeshift'|$T -model a b:absdiff -min_shift 3
Quorrel: '-null phase' needs at least 20 phase sets via -nperm|$T -model a b:absdiff -null phase -nperm 19
Quorrel: '-null timeshift' requires continuous IS-RSA:|$T -model a b:absdiff -null timeshift -featuretype pattern
Quorrel: '-null timeshift' does not yet define commonality or|$T -model a b:absdiff -null timeshift -loo
       '-null phase' does not relabel subjects.  Drop -block;|$T -model a b:absdiff -null phase -block g
Quorrel: -boot_ci changes a bootstrap interval; also give|$T -model a b:absdiff -boot_ci 90
Quorrel: dual subject x condition bootstrap needs the same number|$T -model a b:absdiff -bootstrap 20 -cond_bootstrap 30
Quorrel: -cond_bootstrap resamples the condition axis and requires|$T -model a b:absdiff -cond_bootstrap 20
Quorrel: -cond_group describes -cond_bootstrap samples; also give|$T -model a b:absdiff -cond_group g
Quorrel: Kendall's tau cannot be used with -model_joint or|$T -model a b:absdiff -model_joint -metric ktaub
Quorrel: expected Spearman rho-a is a scalar RDM comparator and|$T -model a b:absdiff -ortvec c -metric rho-a
Quorrel: -loo predicts subject variables and therefore|$T -mode RSA -model_mat a f -loo
Quorrel: -classic_null applies only to classic '-mode RSA'.|$T -model a b:absdiff -classic_null subjects
Quorrel: '-classic_null conditions' needs -nperm > 0; there is no|$T -mode RSA -model_mat a f -classic_null conditions -nperm 0
Quorrel: -group_test signedrank applies to subject-level paired|$T -mode RSA -model_mat a f -classic_null conditions -group_test signedrank
Quorrel: -block is only meaningful for -mode IS-RSA, whose null|$T -mode RSA -model_mat a f -block g
Quorrel: no -mask, and can't open 'a.nii' to borrow its surface|-surf s -searchlight 3 -dataTable Subj InputFile s1 a.nii s2 b.nii -model a b:absdiff
EOT

# -model_joint with one model warns even under -quiet, and goes on.
"$BIN" $T -model a b:absdiff -model_joint -quiet > out.txt 2> err.txt
grep -qF "*+ WARNING: Quorrel: -model_joint with only one model is the same as" err.txt || { echo "FAIL joint warning"; fail=1; }
# -progress off: no banners, but the worker notice on standard error
# (naming the workers the thread count gives); -seed 5: no seed line.
"$BIN" $T -model a b:absdiff -progress off -seed 5 > out.txt 2> err.txt
grep -q "Quorrel \[" out.txt && { echo "FAIL -progress off printed a banner"; fail=1; }
ORNU_NUM_THREADS=3 "$BIN" $T -model a b:absdiff -progress off -seed 5 > out.txt 2> err.txt
grep -qxF "Quorrel: this build has no OpenMP support; using 3 workers" err.txt || { echo "FAIL worker notice missing"; fail=1; }
ORNU_NUM_THREADS=1 "$BIN" $T -model a b:absdiff -progress off -seed 5 > out.txt 2> err.txt
grep -qxF "Quorrel: this build has no OpenMP support; using one worker" err.txt || { echo "FAIL one-worker notice missing"; fail=1; }
grep -q "random seed" out.txt err.txt && { echo "FAIL -seed 5 printed a seed line"; fail=1; }
"$BIN" $T -model a b:absdiff -nperm 10 > out.txt 2> err.txt
grep -q "Quorrel: random seed = [0-9]* (pass -seed [0-9]* to repeat)" err.txt || { echo "FAIL seed line missing"; fail=1; }
grep -q "Quorrel \[1/5\] Validating options and loading inputs..." out.txt || { echo "FAIL banner 1 missing"; fail=1; }
"$BIN" $T -model a b:absdiff -nperm 0 > out.txt 2> err.txt
grep -q "random seed" out.txt err.txt && { echo "FAIL -nperm 0 printed a seed line"; fail=1; }
# Options in capitals and -polort after -zcensor are accepted by the parser.
"$BIN" -MASK m -MODE Classic > out.txt 2> err.txt
grep -q "dataTable, -dataTableFile or -runwiseTable is required" err.txt || { echo "FAIL capital options"; fail=1; }
exit $fail
