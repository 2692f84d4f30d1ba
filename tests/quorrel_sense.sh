#!/bin/sh
# Quorrel on data whose geometry matches the models: through every route
# that compares a model with the neural matrices, the effect has the sign
# that the model's "positive means ..." line says it has.  Crossnobis input
# holds distances (as -neural_metric euclid does); -model_series files hold
# dissimilarities (as Oskern writes them) and are turned into the neural
# matrices' sense; -model_fit fits its components in the neural sense.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
FIX=${ORNU_SOURCE_ROOT:?}/tests/quorrel_sense_fixture.py
W=$(mktemp -d /tmp/quorrel_sense_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$FIX" make "$W" || exit 1
fail=0
RW="-mask atlas.nii -mode RSA -runwiseTable rw.txt"
CL="-mask atlas.nii -mode RSA -dataTableFile cl.txt"
IS="-mask atlas.nii -dataTableFile is.txt"
S="similar behavior goes with similar brains"
D="similar behavior goes with DISsimilar brains (a similarity mixed with a distance)"
SIMA="-model_mat simA simA.1D"
SIMB="-model_mat simB simB.1D"

# route | options | table column (ROI 1, first time point) | sign | model | line after "-> positive means "
n=0
while IFS='|' read -r route args column sign model line; do
  [ -z "$route" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$BIN" $args -nperm 100 -seed 3 -no_dset -progress off -prefix r$n > out.txt 2> err.txt ||
    { echo "FAIL $route: status $?"; cat err.txt; fail=1; continue; }
  v=$("$PY" "$FIX" value r$n "$column" 1) || { echo "FAIL $route: no $column"; fail=1; continue; }
  # A matching geometry: a clear effect of the expected sign.
  "$PY" -c "import sys; v = float(sys.argv[1]); sys.exit(0 if (v > 0.3 if sys.argv[2] == '+' else v < -0.3) else 1)" \
    "$v" "$sign" || { echo "FAIL $route: $column = $v, expected sign $sign"; fail=1; }
  want="++ Quorrel: model '$model' $line"
  grep -qxF "$want" err.txt || { echo "FAIL $route: no line '$want'"; grep "positive means" err.txt; fail=1; }
done <<EOT
crossnobis, similarity model|$RW $SIMA|simA_r|-|simA|-> positive means $D
crossnobis, distance model|$RW -model_mat distA distA.1D|distA_r|+|distA|-> positive means $D
crossnobis, model series|$RW -model_series serC.txt|effect|+|t0000|-> positive means $S
crossnobis, joint models|$RW $SIMA -model_mat distB distB.1D -model_joint|simA_b|-|simA|-> positive means $D
crossnobis, model contrast|$RW $SIMA $SIMB -model_contrast simA-simB|simA-simB_rDiff|+|simA|-> positive means $D
crossnobis, commonality|$RW $SIMA $SIMB -model_commonality simA,simB|simA_r|-|simA|-> positive means $D
crossnobis, condition null|$RW $SIMA -classic_null conditions|simA_r|-|simA|-> positive means $D
crossnobis, seed|$RW -seed_mask atlas.nii -seed_roi 2|seedROI2_r|+|seedROI2|-> positive means $S
crossnobis, fitted similarities|$RW $SIMA $SIMB -model_fit F=simA,simB -metric pearson|F_cvR|+|simB|-> positive means $D
IS-RSA correlations, fitted absdiff models|$IS -model a1 score:absdiff -model a2 score2:absdiff -model_fit F=a1,a2 -metric pearson|F_cvR|+|a1|(absdiff) -> positive means greater raw behavioral difference goes with greater brain similarity
IS-RSA correlations, model series|$IS -model_series serI.txt|effect|+|t0000|-> positive means $S
IS-RSA euclid, model series|$IS -model_series serI.txt -neural_metric euclid|effect|+|t0001|-> positive means $S
IS-RSA euclid, match rule|$IS -model grp group:match -neural_metric euclid|grp_r|-|grp|(match) -> positive means subjects in the same categorical group have more dissimilar brains
IS-RSA euclid, fitted NN models|$IS -model n1 score:nn -model n2 score2:nn -model_fit F=n1,n2 -metric pearson -neural_metric euclid|F_cvR|+|n1|(NN) -> positive means subjects closer in behavioral rank have more dissimilar brains
EOT
[ $fail = 0 ] && echo "quorrel_sense: $n routes give the sign their lines name"
exit $fail
