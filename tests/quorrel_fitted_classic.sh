#!/bin/sh
# Fitted component models in classic RSA (-mode RSA): the nested
# leave-one-subject-out fit over condition triangles, with and without
# held-condition folds (-fit_condfold), under all 720 relabellings of 6
# conditions, the fitted contrasts, and the fold-file errors, against an
# independent numpy/scipy nested fit.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_fitted_oracle.py
W=$(mktemp -d /tmp/quorrel_fitted_classic_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make_classic "$W" || exit 1
fail=0
RUN="-mode RSA -mask catlas.nii -dataTableFile ctable.txt -model_mat ca ca.1D -model_mat cb cb.1D -model_mat cc cc.1D -metric pearson -seed 3"
has() { grep -qF -- "$2" "$1" || { echo "FAIL $1 lacks: $2"; fail=1; }; }

# Leave-one-subject-out fits and a contrast under the condition relabelling.
"$BIN" $RUN -model_fit fA=ca,cb -model_fit fB=cb,cc -model_contrast fA-fB -contrast_hypothesis alignment \
  -classic_null conditions -prefix k1 > out.txt 2> err.txt || { echo "FAIL classic run: status $?"; cat err.txt; fail=1; }
CONTRASTS="fA-fB" "$PY" "$ORACLE" classic "$W" k1 "fA=ca,cb;fB=cb,cc" 720 || fail=1
has k1.rsa.1D "# fitted null: joint condition-label relabeling; the complete nested fit is repeated per relabeling"
grep -qF "fitted superiority contrast rejected" err.txt && { echo "FAIL the alignment test quotes superiority's rates"; fail=1; }
has err.txt "uses 720 synchronized condition relabelings"

# Held-condition folds (two folds of three conditions), ridge 0.2.
"$BIN" $RUN -model_fit fA=ca,cb -model_fit fB=ca,cb,cc -fit_condfold folds.txt -fit_ridge 0.2 -prefix k2 \
  > out.txt 2> err.txt || { echo "FAIL condfold run: status $?"; cat err.txt; fail=1; }
RIDGE=0.2 FOLDS=folds.txt "$PY" "$ORACLE" classic "$W" k2 "fA=ca,cb;fB=ca,cb,cc" 720 || fail=1
has err.txt "Quorrel: F22 strict subject x condition CV: 2 explicit held-condition folds"
has err.txt "strict held-subject x held-condition fitting/scoring"
has k2.rsa.1D "# fitted models: nonnegative ridge components; ridge 0.2; strict held-subject x held-condition fit and scoring"
has k2.rsa.1D "# fitted condition folds: folds.txt; train=train/train, test=held/held; cross-boundary dyads excluded"
has k2.rsa.1D "# fitted fold labels/sizes: x:3 y:3"

# Superiority over outer subjects with condition folds.
"$BIN" $RUN -model_fit fA=ca,cb -model_fit fB=cb,cc -fit_condfold folds.txt -model_contrast fA-fB \
  -contrast_hypothesis superiority -nperm 2000 -prefix k3 > out.txt 2> err.txt ||
  { echo "FAIL classic superiority run: status $?"; cat err.txt; fail=1; }
FOLDS=folds.txt CONTRASTS="fA-fB" "$PY" "$ORACLE" super_classic "$W" k3 "fA=ca,cb;fB=cb,cc" 2000 || fail=1
# The superiority bootstrap rejects more often than its level where both
# models match the data equally: the run quotes the nearest measured design
# (with condition folds here; 6 subjects lie below the smallest measured).
has err.txt "in simulated null studies of 12 subjects with condition folds whose two fitted models matched"
has err.txt "tests and at 0.01 in 0.017; fewer subjects were not measured"

# Fold-file errors: the specific message, then the run stops.
printf 'x\ny z\n' > two.txt
printf 'a\nb\na\nb\na\nb\na\n' > seven.txt
printf 'a\nb\na\nb\na\n' > five.txt
printf 'a\na\na\na\na\na\n' > one.txt
printf 'a\na\nb\na\nb\na\n' > fourtwo.txt
while IFS='|' read -r want file; do
  [ -z "$want" ] && continue
  "$BIN" $RUN -model_fit fA=ca,cb -fit_condfold $file -nperm 0 -prefix e > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || ! grep -qF "Quorrel: cannot use -fit_condfold '$file'" err.txt; then
    echo "FAIL fold file $file: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: cannot open -fit_condfold file 'none.txt'|none.txt
Quorrel: -fit_condfold 'two.txt' needs one label per line|two.txt
Quorrel: -fit_condfold 'seven.txt' has more than 6 condition labels|seven.txt
Quorrel: -fit_condfold 'five.txt' has 5 labels; need 6 (one per condition)|five.txt
Quorrel: -fit_condfold 'one.txt' defines only 1 fold; need at least 2|one.txt
Quorrel: -fit_condfold 'fourtwo.txt': fold 'a' holds 4 and leaves 2 conditions;|fourtwo.txt
EOT

# Hypotheses that the classic nulls cannot test, with fitted contrasts only.
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  "$BIN" $RUN -model_fit fA=ca,cb -model_fit fB=cb,cc -model_contrast fA-fB $args -prefix e > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || [ -e e.rsa.1D ]; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: classic -classic_null subjects tests paired superiority, not a sharp alignment null;|-contrast_hypothesis alignment
Quorrel: the shared condition-label contrast null does not test equal nonzero model performance;|-contrast_hypothesis superiority -classic_null conditions
EOT
# The outer-subject superiority draws hold at least 3 distinct subjects, as
# the IS-RSA superiority draws do: 4 subjects leave enough of the 2N
# candidates, 3 subjects (6 of 27 resamples hold all three) do not.
head -5 ctable.txt > four.txt
head -4 ctable.txt > three.txt
SUP="-model_fit fA=ca,cb -model_fit fB=cb,cc -model_contrast fA-fB -contrast_hypothesis superiority -nperm 500"
"$BIN" $(echo "$RUN" | sed 's/ctable.txt/four.txt/') $SUP -prefix s4 > out.txt 2> err.txt ||
  { echo "FAIL superiority with 4 subjects: status $?"; cat err.txt; fail=1; }
has err.txt "Quorrel: 500 centered paired outer-subject bootstrap draws for fitted-model superiority"
"$BIN" $(echo "$RUN" | sed 's/ctable.txt/three.txt/') $SUP -prefix s3 > out.txt 2> err.txt; rc=$?
if [ $rc != 1 ] || ! grep -qF "Quorrel: cannot build 500 paired outer-subject fitted-model bootstrap draws" err.txt; then
  echo "FAIL superiority with 3 subjects: status $rc"; cat err.txt; fail=1
fi
exit $fail
