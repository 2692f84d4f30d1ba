#!/bin/sh
# Quorrel model contrasts compare both models in the neural matrices' sense:
# through every route that computes a contrast, a better model A gets the
# sign its "positive means A matches the neural geometry better" line names,
# and two models that carry the same information in opposite senses give a
# contrast of 0 that superiority never rejects.  A model of the other sense
# than the neural matrices (a similarity against crossnobis or euclid
# distances, a distance against correlations) enters as -r; the log and the
# report's header say so.  Data: the fixtures of the sign-and-sense test
# (simA the true condition geometry, simB a weaker one; grp and score the
# subjects' groups, noise none).  Fitted models are fitted and scored in
# the neural sense: their contrasts' lines name no negated model.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
FIX=${ORNU_SOURCE_ROOT:?}/tests/quorrel_sense_fixture.py
W=$(mktemp -d /tmp/quorrel_contrast_sense_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$FIX" make "$W" || exit 1
fail=0
RW="-mask atlas.nii -mode RSA -runwiseTable rw.txt"
CL="-mask atlas.nii -mode RSA -dataTableFile cl.txt"
IS="-mask atlas.nii -dataTableFile is.txt"
SS="-model_mat simA simA.1D -model_mat simB simB.1D -model_contrast simA-simB"
GR="-model grp group:match -model rn noise:nn -model_contrast grp-rn"
SR="-model sc score:absdiff -model rn noise:nn -model_contrast sc-rn"
AX="-model a score:euclid -model x score:absdiff -model_contrast a-x"
FM="-model grp group:match -model n1 score:nn -model rn noise:nn -model re noise:euclid -metric pearson"
FIT="$FM -model_fit fA=grp,n1 -model_fit fB=rn,re -model_contrast fA-fB"
SUP="-contrast_hypothesis superiority"
BOTH_S="similarities against neural distances, enter as -r)"

# route | options | contrast | model A | checks (COLUMN=SIGN: + a clear positive
# value, lo a lower limit above 0, 0 a zero difference, p a p-value far from
# rejection; the IS-RSA limits of 8 subjects against an nn model, ranked anew
# in every draw, reach below 0, so their upper limit shows the sense) | what
# the sign line adds after "better"
n=0
while IFS='|' read -r route args name A checks clause; do
  [ -z "$route" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$BIN" $args -nperm 100 -seed 3 -no_dset -progress off -prefix r$n > out.txt 2> err.txt ||
    { echo "FAIL $route: status $?"; cat err.txt; fail=1; continue; }
  for check in $checks; do
    column=${check%=*} sign=${check##*=}
    v=$("$PY" "$FIX" value r$n "$name$column" 1) || { echo "FAIL $route: no $name$column"; fail=1; continue; }
    "$PY" -c "import sys; v, s = float(sys.argv[1]), sys.argv[2]
sys.exit(0 if {'+': v > 0.1, 'lo': v > 0, '0': abs(v) < 1e-4, 'p': v > 0.5}[s] else 1)" "$v" "$sign" ||
      { echo "FAIL $route: $name$column = $v, expected $sign"; fail=1; }
  done
  line="$name -> positive means $A matches the neural geometry better$clause"
  case $route in *fitted*) pre="fitted " ;; *) pre="" ;; esac
  grep -qxF "++ Quorrel: ${pre}contrast '${name}' ${line#* }" err.txt ||
    { echo "FAIL $route: no log line '$line'"; grep "contrast '" err.txt; fail=1; }
  grep -qxF "# ${pre}contrast sign: $line" r$n.rsa.1D ||
    { echo "FAIL $route: no header line '$line'"; grep "^# contrast" r$n.rsa.1D; fail=1; }
done <<EOT
classic patterns, two similarities|$CL $SS|simA-simB|simA|_rDiff=+ _zDiff=+|
classic patterns under euclid|$CL $SS -neural_metric euclid|simA-simB|simA|_rDiff=+ _zDiff=+| (simA and simB, $BOTH_S
crossnobis, two similarities|$RW $SS -bootstrap 100|simA-simB|simA|_rDiff=+ _zDiff=+ _zDiff_bootLo=lo| (simA and simB, $BOTH_S
crossnobis, condition null|$RW $SS -classic_null conditions -contrast_hypothesis alignment|simA-simB|simA|_rDiff=+ _zDiff=+| (simA and simB, $BOTH_S
crossnobis corr_cov, two distances|$RW -model_mat distA distA.1D -model_mat distB distB.1D -model_contrast distA-distB -metric corr_cov|distA-distB|distA|_rDiff=+ _zDiff=+|
IS-RSA correlations, two similarities|$IS $GR|grp-rn|grp|_diff=+|
IS-RSA euclid, two similarities|$IS $GR -neural_metric euclid|grp-rn|grp|_diff=+| (grp and rn, $BOTH_S
IS-RSA correlations, a distance A|$IS $SR -bootstrap 100|sc-rn|sc|_diff=+ _bootHi=+| (sc, a distance against neural similarities, enters as -r)
IS-RSA correlations, a distance A, uncached|$IS $SR -metric ktaub|sc-rn|sc|_diff=+| (sc, a distance against neural similarities, enters as -r)
IS-RSA correlations, a distance A, time shifts|$IS $SR -null timeshift -metric pearson|sc-rn|sc|_diff=+| (sc, a distance against neural similarities, enters as -r)
IS-RSA correlations, one column in two senses|$IS $AX $SUP|a-x|a|_diff=0 _p=p| (x, a distance against neural similarities, enters as -r)
IS-RSA euclid, one column in two senses|$IS $AX $SUP -neural_metric euclid|a-x|a|_diff=0 _p=p| (a, a similarity against neural distances, enters as -r)
IS-RSA euclid, one column in two senses, relabelled|$IS $AX -neural_metric euclid -contrast_hypothesis alignment|a-x|a|_diff=0 _p=p| (a, a similarity against neural distances, enters as -r)
IS-RSA correlations, fitted models|$IS $FIT|fA-fB|fA|_cvDiff=+|
IS-RSA euclid, fitted models|$IS $FIT -neural_metric euclid|fA-fB|fA|_cvDiff=+|
EOT
[ $fail = 0 ] && echo "quorrel_contrast_sense: $n routes give the sign their lines name"
exit $fail
