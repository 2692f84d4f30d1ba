#!/bin/sh
# What Quorrel's condition null (-classic_null conditions) says of its own
# assumptions, through the program: run-wise input whose conditions differ
# in noise warns once, with the ROIs that reject and the ratio as numpy
# reads the runs, the nearest measured design's rates and the sign flips to
# use (or equal noise, where the measured sign flips left their level too);
# equal noise, the sign flips themselves and input without runs (one
# dataset a subject) say nothing; an ROI that holds no noise between runs is
# not counted among those tested.  -neural_metric euclid on one estimate a
# condition, which cannot show the noise its distances carry, says so in
# every run with the rates measured where the noise differs; corr and
# run-wise input do not.  A 3-v-3 model of 6 conditions names its
# 10 distinct relabellings and its smallest p (0.1 over the 720 of the
# exact group; over a sampled set the share of its draws that give the
# model back), below which no p of the table goes; a graded model (360)
# says nothing.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/condition_null_checks.py
W=$(mktemp -d /tmp/quorrel_condition_null_checks_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" quorrel "$W" || exit 1
fail=0
C="-mode RSA -mask atlas.nii -nperm 200 -seed 3 -no_dset"
WARN="the conditions' noise differs"

# input | null | warnings wanted
while read -r input null want; do
  case $input in *kbrick*) in="-dataTableFile $input" ;; *) in="-runwiseTable $input" ;; esac
  p=n_${input%.txt}_$null
  # shellcheck disable=SC2086
  "$BIN" $C $in -model_mat split split.1D -classic_null $null -prefix $p > out.txt 2> $p.err ||
    { echo "FAIL $input $null: status $?"; cat $p.err; fail=1; continue; }
  n=$(grep -c "$WARN" $p.err)
  [ "$n" = "$want" ] || { echo "FAIL $input $null: $n noise warnings, want $want"; cat $p.err; fail=1; continue; }
  if [ "$want" = 1 ]; then
    tr '\n' ' ' < $p.err | tr -s ' ' | grep -qiF "the default sign flips (-classic_null subjects)" ||
      { echo "FAIL $input: the warning does not name the sign flips"; cat $p.err; fail=1; }
  fi
  # numpy's reading of the same runs rejects exactly where the run warned
  if [ "$null" = conditions ] && [ "$input" != kbrick.txt ]; then
    "$PY" "$ORACLE" noise "$W" $input $p.err quorrel crossnobis conditions || fail=1
  fi
done <<TABLE
unequal.txt conditions 1
equal.txt conditions 0
unequal.txt subjects 0
kbrick.txt conditions 0
TABLE

# An ROI whose runs repeat one estimate holds no noise: its test cannot be
# made, and the warning counts the two ROIs tested (at 0.001 over two).
# shellcheck disable=SC2086
"$BIN" -mode RSA -mask atlas3.nii -nperm 200 -seed 3 -no_dset -runwiseTable gap.txt -model_mat split split.1D \
  -classic_null conditions -prefix n_gap > out.txt 2> n_gap.err || { echo "FAIL gap: status $?"; cat n_gap.err; fail=1; }
[ "$(grep -c "$WARN" n_gap.err)" = 1 ] || { echo "FAIL gap: want one noise warning"; cat n_gap.err; fail=1; }
"$PY" "$ORACLE" noise "$W" gap.txt n_gap.err quorrel crossnobis conditions atlas3.nii || fail=1

# Euclidean distances of one estimate a condition carry the noise the run
# cannot see: every such run says so once, with the rates of the rows the
# rule chooses for its null; corr and run-wise (crossnobis) input do not.
while read -r input metric null want; do
  case $input in *kbrick*) in="-dataTableFile $input -neural_metric $metric" ;; *) in="-runwiseTable $input" ;; esac
  p=d_${input%.txt}_${metric}_$null
  # shellcheck disable=SC2086
  "$BIN" $C $in -model_mat split split.1D -classic_null $null -prefix $p > out.txt 2> $p.err ||
    { echo "FAIL $input $metric $null: status $?"; cat $p.err; fail=1; continue; }
  n=$(grep -c -- "-neural_metric euclid distances grow" $p.err)
  [ "$n" = "$want" ] || { echo "FAIL $input $metric $null: $n notes on euclid, want $want"; cat $p.err; fail=1; continue; }
  [ "$want" = 1 ] && { "$PY" "$ORACLE" distance "$W" 12 8 $null $p.err || fail=1; }
done <<TABLE
kbrick.txt euclid subjects 1
kbrick.txt euclid conditions 1
kbrick.txt corr subjects 0
unequal.txt euclid subjects 0
TABLE
# Under -nperm 0 (Student's t, never measured) the note stands without rates.
"$BIN" -mode RSA -mask atlas.nii -nperm 0 -no_dset -dataTableFile kbrick.txt -neural_metric euclid \
  -model_mat split split.1D -prefix d_t > out.txt 2> d_t.err || { echo "FAIL euclid -nperm 0: status $?"; cat d_t.err; fail=1; }
[ "$(grep -c -- "-neural_metric euclid distances grow" d_t.err)" = 1 ] && ! grep -q "nearest measured design\|gave p <=" d_t.err ||
  { echo "FAIL euclid -nperm 0: want the note once and no measured rates"; cat d_t.err; fail=1; }

# The relabellings of 6 conditions: exact (720) and sampled (300).
[ "$("$PY" "$ORACLE" distinct 6 half.1D)" = 10 ] || { echo "FAIL numpy: half.1D has not 10 relabellings"; fail=1; }
for n in 1000 300; do
  "$BIN" $C -runwiseTable six.txt -model_mat half half.1D -model_mat grad grad.1D -classic_null conditions -nperm $n \
    -prefix six_$n > out.txt 2> six_$n.err || { echo "FAIL six $n: status $?"; cat six_$n.err; fail=1; continue; }
  line=$(grep "distinct condition relabelings" six_$n.err)
  [ "$(grep -c "distinct condition relabelings" six_$n.err)" = 1 ] ||
    { echo "FAIL six $n: want one notice (the 3-v-3 model's)"; cat six_$n.err; fail=1; continue; }
  rows=$([ $n = 1000 ] && echo 720 || echo 300)
  pmin=$(echo "$line" | sed -n "s/.*Quorrel: model 'half' has 10 distinct condition relabelings among the $rows used: its p is never below \([0-9.]*\) (no test at 0.05 can reject)$/\1/p")
  [ -n "$pmin" ] || { echo "FAIL six $n: notice $line"; fail=1; continue; }
  [ $n = 1000 ] && [ "$pmin" != 0.1 ] && { echo "FAIL six exact: smallest p $pmin, want 0.1"; fail=1; }
  # No p of the table goes below it.
  "$PY" - six_$n.rsa.1D "$pmin" <<'PY' || fail=1
import sys
lines = open(sys.argv[1]).read().splitlines()
head = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
p = [float(r.split()[head.index("half_p")]) for r in lines if r.strip() and not r.startswith("#")]
if min(p) < float(sys.argv[2]) - 1e-6:
    raise SystemExit("FAIL %s: p %g below the notice's %s" % (sys.argv[1], min(p), sys.argv[2]))
PY
done
exit $fail
