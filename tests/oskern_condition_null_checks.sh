#!/bin/sh
# What Oskern says of the assumptions its nulls and metrics make of the
# conditions' noise, through the program: conditions whose estimates differ
# in noise warn once, with the windows (or neighbourhood windows) that
# reject, the noisier conditions (one alone among quiet ones too) and the
# ratio as numpy reads the observations (crossnobis: across
# partitions; the other metrics: the trials' variance over their count, so
# equally noisy trials of unequal counts differ too), the trial counts where
# they differ, the measured design the rule chooses and its rates for the
# run's null, and the advice: under -temporal_null conditions with
# crossnobis, the sign flips (or equal noise, where the measured sign flips
# left their level too); with corr, cosine and euclid, whose distances grow
# with the noise under either null, crossnobis.  Equal noise, crossnobis's
# sign flips, one observation a condition (no noise to see) and tests that
# lie clear below the run's cut say nothing.  A 3-v-3 model of 6 conditions
# names its 10 distinct relabellings and its smallest p 0.1, below which no
# window's p goes.
set -u
BIN=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/condition_null_checks.py
W=$(mktemp -d /tmp/oskern_condition_null_checks_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" oskern "$W" || exit 1
mkdir out
fail=0
WARN="the conditions' noise differs"

# table | metric | null | warnings wanted | neighbourhoods
while read -r t metric null want nb; do
  p=out/${t%.txt}_${metric}_$null${nb:+_nb}
  # The sign flips of corr and euclid need 3 features a condition: tc has 24.
  feat=feat.txt
  [ $t = tc.txt ] && feat=feat24.txt
  "$BIN" -dataTable $t -time_axis time.txt -feature_axis $feat ${nb:+-feature_neighborhoods $nb} -metric $metric \
    -model_mat split.1D -model_conditions mc8.txt -temporal_null $null -nperm 200 -seed 3 -subject_matrices no \
    -prefix $p > /dev/null 2> $p.err || { echo "FAIL $t $metric $null $nb: status $?"; cat $p.err; fail=1; continue; }
  n=$(grep -c "$WARN" $p.err)
  [ "$n" = "$want" ] || { echo "FAIL $t $metric $null: $n noise warnings, want $want"; cat $p.err; fail=1; continue; }
  if [ "$want" = 1 ] && [ $metric = crossnobis ]; then
    tr '\n' ' ' < $p.err | tr -s ' ' | grep -qiF "the default sign flips (-temporal_null subjects)" ||
      { echo "FAIL $t: the warning does not name the sign flips"; cat $p.err; fail=1; }
  fi
  if [ "$t" != one.txt ]; then
    "$PY" "$ORACLE" noise "$W" $t $p.err oskern $metric $null $nb || fail=1
  fi
done <<TABLE
xn_unequal.txt crossnobis conditions 1
xn_equal.txt crossnobis conditions 0
xn_one.txt crossnobis conditions 1
xn_unequal.txt crossnobis subjects 0
xn_unequal.txt crossnobis conditions 1 nb.txt
tr_unequal.txt corr conditions 1
tr_unequal.txt cosine conditions 1
one.txt corr conditions 0
tc.txt euclid subjects 1
tc.txt euclid conditions 1
tc.txt corr subjects 1
cut.txt corr conditions 0
TABLE

# Equal noise, unequal signal (patterns of one shape): the metrics that are
# not cross-validated warn once that the signal-to-noise differs, as numpy
# reads the trials, and not where the signal is equal or the distances are
# cross-validated, nor where the conditions whose strength differs have
# patterns of unrelated shapes (a category effect, whose two patterns' own
# norms differ); where the noise differs the noise warning alone speaks.
SIG="the conditions' signal-to-noise differs"
# Centred conditions (-center_conditions subject) are judged as the run's
# RDMs see them: clear and faint patterns of one shape lie equally far from
# their mean.
while read -r t metric null want center; do
  p=out/s_${t%.txt}_${metric}_$null$center
  "$BIN" -dataTable $t -time_axis time.txt -feature_axis feat24.txt -metric $metric -model_mat split.1D \
    -model_conditions mc8.txt -temporal_null $null -nperm 200 -seed 3 -subject_matrices no -prefix $p \
    ${center:+-center_conditions subject} > /dev/null 2> $p.err ||
    { echo "FAIL $t $metric $null: status $?"; cat $p.err; fail=1; continue; }
  n=$(grep -c "$SIG" $p.err)
  [ "$n" = "$want" ] || { echo "FAIL $t $metric $null $center: $n signal-to-noise warnings, want $want"; cat $p.err; fail=1; continue; }
  [ $t = tc.txt ] || "$PY" "$ORACLE" signal "$W" $t $p.err $metric $null $center || fail=1
done <<TABLE
sig_unequal.txt corr subjects 1
sig_unequal.txt cosine conditions 1
sig_unequal.txt euclid subjects 1
sig_equal.txt corr subjects 0
sig_equal.txt euclid conditions 0
sig_unequal.txt cosine subjects 0 center
tc.txt corr subjects 0
sig_category.txt corr subjects 0
sig_category.txt euclid conditions 0
sig_faint_half.txt corr subjects 1
sig_mild.txt cosine subjects 1
sig_one_trial.txt corr subjects 1
sig_noise_half.txt corr subjects 1
TABLE

# The 720 relabellings of 6 conditions give a 3-v-3 model back 10 ways.
"$BIN" -dataTable six.txt -time_axis time.txt -feature_axis feat.txt -metric crossnobis -model_mat half.1D \
  -model_conditions mc6.txt -temporal_null conditions -nperm 1000 -seed 3 -subject_matrices no -prefix out/six \
  > /dev/null 2> six.err || { echo "FAIL six: status $?"; cat six.err; fail=1; }
grep -qxF "*+ WARNING: Oskern: the model has 10 distinct condition relabelings among the 720 used: its p is never below 0.1 (no test at 0.05 can reject)" six.err ||
  { echo "FAIL six: no notice of the 10 relabellings"; cat six.err; fail=1; }
awk 'NR > 1 && !/^#/ && $0 != "" { if (h == "") { for (i = 1; i <= NF; i++) if ($i == "P") h = i; next } if ($h < 0.1 - 1e-6) bad = 1 }
     END { exit bad || h == "" }' out/six.trdm.inference.1D ||
  { echo "FAIL six: a window's p lies below 0.1 (or no P column)"; cat out/six.trdm.inference.1D; fail=1; }
exit $fail
