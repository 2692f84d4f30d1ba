#!/bin/sh
# The circular time-shift null of Quorrel's IS-RSA.  Every draw of the
# seeded shift set is rebuilt by the numpy oracle (np.roll of each series,
# no lag tables), which recomputes r (or the joint beta), p, q, pFWE and the
# result dataset of plain, contrast, joint and dataset-model runs and of the
# scorr neural metric; the report header lines and the stage-3
# notice; p within Monte-Carlo tolerance of numpy's own uniform shifts;
# superiority contrasts, nuisance fits and a searchlight.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_temporal_oracle.py
W=$(mktemp -d /tmp/quorrel_temporal_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir "$W/even" || exit 1
"$PY" "$ORACLE" make "$W/even" 16 || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model grp group:match -progress off"

run() {  # directory, prefix, options...
  dir=$1 pre=$2; shift 2
  (cd "$W/$dir" && "$BIN" $RUN -prefix "$pre" "$@" > out.txt 2> err.txt) ||
    { echo "FAIL run $pre: status $?"; cat "$W/$dir/err.txt"; fail=1; }
}
oracle() {  # directory, prefix, kind, seed, draws, options...
  dir=$1; shift
  "$PY" "$ORACLE" check "$W/$dir" "$@" || { echo "FAIL oracle $*"; fail=1; }
}
has() {  # file, exact line
  grep -qxF -- "$2" "$1" || { echo "FAIL $1 lacks line: $2"; fail=1; }
}

# Time shifts, Spearman (tied ranks: counts within rounding of the observed
# value may go either way), then Pearson with -min_shift 4 and a contrast,
# where every count is compared exactly.
run even ts.nii -null timeshift -nperm 300 -seed 9
oracle even ts.nii timeshift 9 300
has "$W/even/err.txt" "++ Quorrel: circular-shift null: 300 sets, minimum 1 TR"
has "$W/even/ts.nii.rsa.1D" "# null     : circular timeshift (see min_shift below)"
has "$W/even/ts.nii.rsa.1D" "# min_shift: 1 TR"
has "$W/even/ts.nii.rsa.1D" "# time-shift engine: subject-pair relative-lag lookup; model side unshifted"
has "$W/even/ts.nii.rsa.1D" "# nperm    : 300   seed: 9"
grep -q "regression null" "$W/even/ts.nii.rsa.1D" && { echo "FAIL regression line without a regression design"; fail=1; }
grep -q "relabelings" "$W/even/err.txt" && { echo "FAIL a subject relabelling set was built"; fail=1; }

run even tc.nii -null timeshift -nperm 300 -seed 9 -min_shift 4 -metric pearson -model_contrast sc-grp
oracle even tc.nii timeshift 9 300 min_shift=4 metric=pearson contrast=1 exact=1
has "$W/even/err.txt" "++ Quorrel: circular-shift null: 300 sets, minimum 4 TRs"
has "$W/even/tc.nii.rsa.1D" "# min_shift: 4 TRs"
# The oracle notices another set of shifts (another minimum shift).
"$PY" "$ORACLE" check "$W/even" tc.nii timeshift 9 300 min_shift=3 metric=pearson contrast=1 > /dev/null &&
  { echo "FAIL oracle accepts the wrong minimum shift"; fail=1; }

run even tj.nii -null timeshift -nperm 200 -seed 4 -metric pearson -model_joint -quiet
oracle even tj.nii timeshift 4 200 metric=pearson joint=1
has "$W/even/tj.nii.rsa.1D" "# time-shift regression null: fixed conditional design; complete neural-series alignment null"
grep -q "circular-shift null" "$W/even/err.txt" && { echo "FAIL -quiet run printed the shift notice"; fail=1; }

# Another neural metric: rank correlations of the series, within rounding.
run even n_scorr.nii -null timeshift -nperm 200 -seed 7 -metric pearson -neural_metric scorr -model_contrast sc-grp -quiet
oracle even n_scorr.nii timeshift 7 200 metric=pearson neural=scorr contrast=1

# A model rebuilt at every location from another modality (-model_dset):
# the model side stays unshifted.
(cd "$W/even" && "$BIN" -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model_dset oth Other \
  -model_contrast sc-oth -metric pearson -null timeshift -nperm 200 -seed 6 -prefix ds.nii -quiet > out.txt 2> err.txt) ||
  { echo "FAIL -model_dset run"; cat "$W/even/err.txt"; fail=1; }
oracle even ds.nii timeshift 6 200 metric=pearson contrast=1 dset=1

# Distribution-free check of the shift generator: 2000 program draws
# against 2000 numpy draws of uniform shifts (Monte-Carlo tolerance).
run even mc.nii -null timeshift -nperm 2000 -seed 31 -metric pearson -model_contrast sc-grp -quiet
oracle even mc.nii timeshift 31 2000 metric=pearson contrast=1 own_rng=1 ptol=0.05

# Superiority contrasts keep their paired subject bootstrap: the same
# contrast columns as under the label null, the models still time-shifted.
S="-model_contrast sc-grp -contrast_hypothesis superiority -metric pearson -nperm 200 -seed 4 -no_dset -quiet"
run even sup_t $S -null timeshift
run even sup_l $S
oracle even sup_t timeshift 4 200 metric=pearson nodset=1
grep -v '^#' "$W/even/sup_t.rsa.1D" | awk '{print $12, $13, $14, $15}' > "$W/st.txt"
grep -v '^#' "$W/even/sup_l.rsa.1D" | awk '{print $12, $13, $14, $15}' > "$W/sl.txt"
cmp -s "$W/st.txt" "$W/sl.txt" || { echo "FAIL superiority contrasts differ under the time-shift null"; fail=1; }
has "$W/even/sup_t.rsa.1D" "# contrast tail calculation: Monte-Carlo (1 + exceedances)/(1 + draws); max-FWE uses synchronized centered draws over space"

# Nuisance-adjusted fits: every p lies in [1/D, 1] and the regression line
# is written.
run even tn.nii -null timeshift -nperm 100 -seed 3 -metric pearson -ortvec score
has "$W/even/tn.nii.rsa.1D" "# models   : separate, nuisance-adjusted  [with -ortvec nuisances projected out]"
has "$W/even/tn.nii.rsa.1D" "# time-shift regression null: fixed conditional design; complete neural-series alignment null"
grep -v '^#' "$W/even/tn.nii.rsa.1D" | awk '{for (i = 6; i <= NF; i += 5) if ($i < 0.01 - 1e-9 || $i > 1) bad = 1; if (NF != 14) bad = 1} END {exit bad}' ||
  { echo "FAIL -ortvec: p outside [1/D, 1] or wrong columns"; cat "$W/even/tn.nii.rsa.1D"; fail=1; }

# A searchlight under the time-shift null: one test per centre, each with
# p at least 1/D, pFWE at least p.
(cd "$W/even" && "$PY" -c "
import nibabel as nib, numpy as np
m = np.zeros((4, 3, 2), np.int16); m[1:3, :, :] = 1
nib.save(nib.Nifti1Image(m, np.eye(4)), 'sl.nii')")
(cd "$W/even" && "$BIN" -mask sl.nii -searchlight 1 -dataTableFile table.txt -model sc score:absdiff -null timeshift \
  -nperm 50 -seed 2 -prefix sl.nii.out -no_dset -progress off > out.txt 2> err.txt) ||
  { echo "FAIL searchlight run"; cat "$W/even/err.txt"; fail=1; }
[ "$(grep -vc '^#' "$W/even/sl.nii.out.rsa.1D")" = 12 ] || { echo "FAIL searchlight rows"; fail=1; }
grep -v '^#' "$W/even/sl.nii.out.rsa.1D" | awk '$5 < 0.02 - 1e-9 || $5 > 1 || $7 < $5 {bad = 1} END {exit bad}' ||
  { echo "FAIL searchlight p/pfwe"; cat "$W/even/sl.nii.out.rsa.1D"; fail=1; }

[ $fail = 0 ] && echo "quorrel_temporal: all passed"
exit $fail
