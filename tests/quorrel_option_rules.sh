#!/bin/sh
# Quorrel's cross-option rules not covered by the other option tables: each
# case names the first rule its arguments break (exact text, status 1).  A
# case whose arguments pass every cross-option rule reaches the mask opening
# and stops there, which shows that the rule let it through.  Then the
# warnings and notices of option validation, which never stop a run.
set -u
BIN=${ORNU_BIN:?}/Quorrel
W=$(mktemp -d /tmp/quorrel_option_rules_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0

printf 'Subj score\ns1 1\ns2 2\n' > noinput.txt
T="-mask m -dataTable Subj b InputFile s1 1 a.nii s2 2 b.nii"
RT="-mask m -dataTable Subj r InputFile s1 1 a.nii s1 2 b.nii s2 1 c.nii s2 2 d.nii s3 1 e.nii s3 2 f.nii"
C="$T -mode RSA -model_mat a f"
PASS="Quorrel: can't open -mask dataset 'm'"
# The whole text (\n for continuation lines) must appear in err.txt.
contains() {
  printf '%b' "$1" > want.txt
  /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' want.txt err.txt
}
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
Quorrel: -mask is required (the one exception is a surface\n       -searchlight, which may omit -mask to search the\n       whole mesh)|-searchlight 3 -dataTable Subj InputFile s1 a.nii
Quorrel: -mask is required (the one exception is a surface\n       -searchlight, which may omit -mask to search the\n       whole mesh)|-surf s -dataTable Subj InputFile s1 a.nii
Quorrel: the data table has no 'InputFile' column, so there are\n       no datasets to analyze|-mask m -dataTableFile noinput.txt -model a score:absdiff
Quorrel: -model_dset builds a subject-by-subject matrix, so it\n       cannot be used with -mode RSA.|$C -model_dset d b
Quorrel: -model_dset is not yet run-aware; do not combine it with -run_column|$RT -run_column r -model_dset d b
Quorrel: -seed_mask is not yet run-aware; do not combine it with -run_column|$RT -run_column r -seed_mask s
Quorrel: -noise_ceiling with -run_column needs a run-aware reliability\n       estimand; it is not inferred by splitting the concatenated series|$RT -run_column r -noise_ceiling -model a b:absdiff
Quorrel: -noise_ceiling is not yet defined for '-featuretype rdm'.\n       Its triangle cannot be divided into matched condition\n       geometries.  Use an explicit repeated-condition contract\n       rather than splitting arbitrary RDM entries.|$T -featuretype rdm -noise_ceiling -model a b:absdiff
Quorrel: -zcensor with -noise_ceiling needs a censor-aware\n       split-half reliability contract and is not yet supported|$T -zcensor -noise_ceiling -model a b:absdiff
Quorrel: -run_analysis separate needs at least two labeled runs|-mask m -dataTable Subj r InputFile s1 1 a.nii s2 1 b.nii s3 1 c.nii -run_column r -run_analysis separate
Quorrel: run-resolved -model_joint supports standardized Pearson\n       or rank-based Spearman regression. Use -metric pearson or spearman.|$RT -run_column r -run_analysis mean -model a b:absdiff -model_joint -metric corr_cov
Quorrel: '-classic_null conditions' does not yet support\n       -model_joint. A conditional coefficient needs a reviewed\n       predictor-specific reduced-model condition null. Test fixed\n       models separately or use '-classic_null subjects'.|$C -classic_null conditions -nperm 10 -model_joint
Quorrel: '-null timeshift' needs at least 20 shifts via -nperm|$T -model a b:absdiff -null timeshift -nperm 19
Quorrel: -block restricts subject-label exchangeability, but\n       '-null timeshift' does not relabel subjects.  Drop -block;\n       a blocked time-shift design needs a separate contract.|$T -model a b:absdiff -null timeshift -nperm 20 -block g
Quorrel: '-null phase' does not yet define commonality or LOO\n       phase-null statistics.  Primary, joint/nuisance\n       regression, and model contrasts are supported.|$T -model a b:absdiff -null phase -nperm 20 -loo
Quorrel: the first dual-bootstrap contract covers fixed primary\n       models, joint regression, and paired fixed-model contrasts.\n       Commonality, fitted models, -model_series, and noise-ceiling\n       intervals need separately defined two-factor estimands|$C -bootstrap 20 -cond_bootstrap 20 -noise_ceiling
Quorrel: -block is only meaningful for -mode IS-RSA, whose null\n       permutes subject labels. -mode RSA instead sign-flips subject\n       scores or relabels conditions; blocks restrict neither null;\n       drop -block (or switch to -mode IS-RSA).|$C -block g -classic_null conditions -nperm 5
$PASS|$C -featuretype pattern
$PASS|$T -model a b:absdiff -null phase -nperm 20
$PASS|$T -model a b:absdiff -null timeshift -nperm 20 -min_shift 2
$PASS|$C -bootstrap 20 -cond_bootstrap 20
$PASS|$T -model a b:absdiff -model_joint -ortvec b
$PASS|$C -classic_null conditions -nperm 10
$PASS|$RT -run_column r -run_analysis mean -model a b:absdiff -model_joint -metric pearson
EOT

# Warnings and notices: expected text | "yes" when it must appear | arguments
while IFS='|' read -r want present args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if grep -qF -- "$want" err.txt; then got=yes; else got=no; fi
  if [ $rc != 1 ] || [ "$got" != "$present" ] || ! grep -qF "$PASS" err.txt; then
    echo "FAIL [$args]: status $rc, \"$want\" present=$got (wanted $present)"; cat err.txt; fail=1
  fi
done <<EOT
*+ WARNING: Quorrel: -polort after -zcensor detrends zero-filled frames.|yes|$T -model a b:absdiff -zcensor -polort 1
       This is usually not useful; use '-polort -1'.|yes|$T -model a b:absdiff -zcensor -polort 0
-polort after -zcensor|no|$T -model a b:absdiff -polort 1 -zcensor
-polort after -zcensor|no|$T -model a b:absdiff -zcensor -polort 1 -quiet
*+ WARNING: Quorrel: -group_test signedrank applies to -mode RSA; IS-RSA|yes|$T -model a b:absdiff -group_test signedrank
       contrasts use the paired Mantel-difference permutation.|yes|$T -model a b:absdiff -group_test signedrank
-group_test signedrank applies|no|$T -model a b:absdiff -group_test signedrank -quiet
-group_test signedrank applies|no|$C -group_test signedrank
++ Quorrel: ordinary angle-based condition RDMs use raw, uncentered|yes|$C
       is nuisance rather than part of the representation.|yes|$C -neural_metric cosine
ordinary angle-based condition RDMs|no|$C -neural_metric euclid
ordinary angle-based condition RDMs|no|$C -quiet
ordinary angle-based condition RDMs|no|$T -model a b:absdiff
++ Quorrel: ordinary angle-based condition RDMs use raw, uncentered|yes|$T -model a b:absdiff -featuretype rdm -condition_metric scorr
ordinary angle-based condition RDMs|no|$T -model a b:absdiff -featuretype rdm -condition_metric euclid
++ Quorrel: removing each subject's voxelwise mean pattern across|yes|$C -center_conditions subject
       conditions before ordinary condition-RDM construction.|yes|$C -center_conditions subject
construction (Euclidean differences are invariant, so no numeric transform is needed).|yes|$C -center_conditions subject -neural_metric euclid
construction (Euclidean differences are invariant, so no numeric transform is needed).|yes|$T -model a b:absdiff -featuretype rdm -condition_metric euclid -center_conditions subject
construction.|yes|$T -model a b:absdiff -featuretype rdm -condition_metric corr -neural_metric euclid -center_conditions subject
removing each subject's voxelwise mean pattern|no|$C -center_conditions subject -quiet
EOT
exit $fail
