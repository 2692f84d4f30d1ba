#!/bin/sh
# Leave-one-subject-out prediction (-loo) of Quorrel end to end: accuracies,
# exact upper-tail p over all 720 relabellings (an effect that the |r| count
# misses, an accuracy below chance), q, pFWE over locations, bootstrap
# percentile bounds, report columns and dataset bricks against an
# independent numpy/scipy computation; duplicate targets, models that are
# not prediction targets, and a run without any target.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_loso_oracle.py
W=$(mktemp -d /tmp/quorrel_loso_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
MODELS=$("$PY" "$ORACLE" args)
RUN="-mask atlas.nii -dataTableFile loo.txt $MODELS -loo -progress off"
has() { grep -qF -- "$2" "$1" || { echo "FAIL $1 lacks: $2"; fail=1; }; }
hasnot() { grep -qF -- "$2" "$1" && { echo "FAIL $1 has: $2"; fail=1; }; }

# Spearman (the default metric): nn and euclid on one column share a family.
"$BIN" $RUN -seed 3 -prefix sp.nii > out.txt 2> err.txt || { echo "FAIL spearman run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" sp.nii --dset --tails || fail=1
has err.txt "Quorrel: -loo: 5 model outputs share 4 distinct target/estimand families"
has sp.nii.rsa.1D "# loo      : 5 model outputs from 4 distinct target/estimand families"
has sp.nii.rsa.1D "# loo estimands: AnnaK=foldwise neural typicality regression; scalar NN=rank-weighted neighbors; profile=mean measure-wise correlation"
hasnot sp.nii.rsa.1D "# loo bootstrap"

# A model rebuilt at every location from another modality is no prediction
# target and leaves the predictions unchanged.
"$BIN" $RUN -model_dset dm DM -seed 3 -prefix dm.nii -quiet > out.txt 2> err.txt || { echo "FAIL dataset-model run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" dm.nii || fail=1
hasnot dm.nii.rsa.1D "dm_loo"

# Pearson comparisons.
"$BIN" $RUN -metric pearson -seed 3 -prefix pe.nii -quiet > out.txt 2> err.txt || { echo "FAIL pearson run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" pe.nii --metric pearson --dset || fail=1
hasnot err.txt "share 4 distinct"

# -nperm 0: p and q are -1, z is the clipped Fisher z, no FWE columns or bricks.
"$BIN" $RUN -nperm 0 -seed 3 -prefix n0.nii -quiet > out.txt 2> err.txt || { echo "FAIL -nperm 0 run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" n0.nii --nperm0 --dset || fail=1

# Bootstrap within the -block strata (which also restrict the relabellings
# to 36), 90% interval.
"$BIN" $RUN -bootstrap 60 -boot_ci 90 -block group -seed 12345 -prefix bt.nii > out.txt 2> err.txt ||
  { echo "FAIL bootstrap run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" bt.nii --boot 60 --ci 90 --seed 12345 --block --dset || fail=1
has err.txt "Quorrel: 60 within-stratum subject-bootstrap samples, 90% symmetric percentile CI"
has bt.nii.rsa.1D "# loo bootstrap: every draw predicts its subjects again from its other subjects (a held subject's copies left out); limits moved onto the estimate by the draws' median"
has err.txt "Quorrel: using 36 relabelings (from -nperm 5000)"
has bt.nii.rsa.1D "# nperm    : 36   seed: 12345   requested: 5000 (exact group enumerated)"

# Bootstrap without relabellings; 4 of the 40 draws hold fewer than 3
# distinct subjects and are skipped.
"$BIN" $RUN -bootstrap 40 -nperm 0 -seed 22 -prefix b0.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL bootstrap -nperm 0 run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" b0.nii --nperm0 --boot 40 --seed 22 --dset > chk.txt || { cat chk.txt; fail=1; }
has chk.txt "note: 4 of 40 bootstrap draws hold fewer than 3 distinct subjects"

# Searchlight centres: the family-wise maximum runs over 12 centres.
"$PY" -c "import sys; sys.path.insert(0, '${ORNU_SOURCE_ROOT}/tests'); import quorrel_oracle as b; b.make_sl_mask('.')"
"$BIN" -mask slmask.nii -searchlight 1.5 -dataTableFile loo.txt $MODELS -loo -seed 3 -prefix sl.nii -quiet \
  > out.txt 2> err.txt || { echo "FAIL searchlight run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" sl.nii --searchlight 1.5 || fail=1

# One target: singular words; no sharing line.
"$BIN" -mask atlas.nii -dataTableFile loo.txt -model ak score:annak -loo -nperm 30 -seed 4 -prefix one.nii \
  > out.txt 2> err.txt || { echo "FAIL one-target run"; cat err.txt; fail=1; }
has one.nii.rsa.1D "# loo      : 1 model output from 1 distinct target/estimand family"
hasnot err.txt "distinct target/estimand families"

# No target at all: the warning (also under -quiet), no leave-one-out columns.
"$BIN" -mask atlas.nii -dataTableFile loo.txt -model_mat mm mm.1D -model g group:match -loo -nperm 30 -seed 4 \
  -prefix none.nii -quiet > out.txt 2> err.txt || { echo "FAIL no-target run"; cat err.txt; fail=1; }
has err.txt "Quorrel: -loo has no data-table -model target to predict"
has err.txt "(model_mat and model_dset are skipped)"
has none.nii.rsa.1D "# loo      : 0 model outputs from 0 distinct target/estimand families"
hasnot none.nii.rsa.1D "_loo"

exit $fail
