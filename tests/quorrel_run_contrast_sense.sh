#!/bin/sh
# Quorrel's planned run contrasts (-run_contrast) in the neural matrices'
# sense: one geometry, clearer in the runs at level hi, gives a positive
# hi-lo contrast through every route (-run_analysis separate and mean, and
# -model_joint), under both neural metrics (correlations, Euclidean
# distances) and for a similarity (nn) and a distance (absdiff) model, and a
# run model (one matrix per run); each value agrees with numpy
# (tests/quorrel_run_contrast_sense.py), and the log and the report header
# say what a positive contrast means.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
FIX=${ORNU_SOURCE_ROOT:?}/tests/quorrel_run_contrast_sense.py
W=$(mktemp -d /tmp/quorrel_run_contrast_sense_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$FIX" make . || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -run_column run -run_factor cond -run_contrast HvL=cond:hi-lo
  -nperm 100 -seed 3 -no_dset"
SIGN="positive means sc matches the neural geometry better in cond:hi runs than in cond:lo runs"

n=0
for route in separate mean joint; do
  for metric in corr euclid; do
    for kind in nn absdiff; do
      n=$((n + 1))
      opts="-run_analysis $route"
      joint=0
      [ $route = joint ] && { opts="-run_analysis separate -model_joint"; joint=1; }
      # shellcheck disable=SC2086
      "$BIN" $RUN $opts -neural_metric $metric -model sc score:$kind -prefix r$n > out.txt 2> err.txt ||
        { echo "FAIL $route $metric $kind: status $?"; cat err.txt; fail=1; continue; }
      "$PY" "$FIX" check r$n.rsa.1D $kind $metric $joint || { echo "FAIL $route $metric $kind: value"; fail=1; }
      # A model of the other sense (nn against distances, absdiff against
      # correlations) enters negated, and the line says so.
      tail=
      if [ $metric = corr ] && [ $kind = absdiff ]; then
        tail=" (sc, a distance against neural similarities, enters as -r)"
      elif [ $metric = euclid ] && [ $kind = nn ]; then
        tail=" (sc, a similarity against neural distances, enters as -r)"
      fi
      [ $joint = 1 ] && [ -n "$tail" ] && tail=$(echo "$tail" | sed 's/-r)$/-b)/')
      grep -qxF "++ Quorrel: run contrast 'HvL' of model 'sc' -> $SIGN$tail" err.txt ||
        { echo "FAIL $route $metric $kind: log line"; grep "run contrast" err.txt; fail=1; }
      grep -qxF "# run contrast sign: HvL, sc -> $SIGN$tail" r$n.rsa.1D ||
        { echo "FAIL $route $metric $kind: header line"; grep "^# run contrast" r$n.rsa.1D; fail=1; }
    done
  done
done
# A run model (one nn RDM per run) against distances is of the other sense too.
"$BIN" $RUN -run_analysis separate -neural_metric euclid -run_model score:nn -prefix rm > out.txt 2> err.txt ||
  { echo "FAIL run model: status $?"; cat err.txt; fail=1; }
"$PY" "$FIX" check rm.rsa.1D nn euclid 0 score_run_nn || { echo "FAIL run model: value"; fail=1; }
grep -qF "(score_run_nn, a similarity against neural distances, enters as -r)" err.txt ||
  { echo "FAIL run model: log line"; grep "run contrast" err.txt; fail=1; }
[ $fail = 0 ] && echo "quorrel_run_contrast_sense: $n routes x metrics x model kinds give a positive hi-lo contrast"
exit $fail
