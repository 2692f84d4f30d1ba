#!/bin/sh
# The Oskern -> Quorrel model-series bridge through all three manifests
# (independent, paired, loo), written under a prefix that holds a blank and
# a "#".  Quorrel's conditions are in the experiment's order (face body
# animal house car tool), Oskern's matrices in label order (animal body car
# face house tool): where Quorrel's conditions have labels (-condition_order,
# sub-brick labels) every matrix is taken by label, so the planted animacy
# geometry peaks at its own window with a positive effect and every effect
# agrees with numpy (tests/quorrel_series_bridge.py); a label missing on
# either side stops the run naming both orders; without labels the run says
# the order it assumes and applies the matrices in it.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
FIX=${ORNU_SOURCE_ROOT:?}/tests/quorrel_series_bridge.py
W=$(mktemp -d /tmp/quorrel_series_bridge_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$FIX" make . || exit 1
fail=0

for mode in independent paired loo; do
  mkdir -p "osk/$mode"
  "$BIN/Oskern" -dataTable osk/table.txt -time_axis osk/time.txt -feature_axis osk/feat.txt -metric corr \
    -prefix "osk/$mode/my run#1" -model_series_out $mode -quiet 2> err.txt ||
    { echo "FAIL Oskern $mode"; cat err.txt; fail=1; }
done
IND="osk/independent/my run#1.model_series.1D"
PAI="osk/paired/my run#1.paired_model_series.1D"
LOO="osk/loo/my run#1.loo_model_series.1D"
grep -qx '# condition_order: animal body car face house tool' "$IND" || { echo "FAIL condition line"; cat "$IND"; fail=1; }

LONG="-dataTableFile q/long.txt -condition_column Condition -condition_order face,body,animal,house,car,tool"
Q="$BIN/Quorrel -mode RSA -mask q/atlas.nii -nperm 50 -seed 5"
quorrel() {  # quorrel PREFIX ARGS...: a run that must succeed
  p=$1
  shift
  # shellcheck disable=SC2086
  $Q "$@" -prefix "$p" -no_dset > out.txt 2> err.txt || { echo "FAIL run $p"; cat err.txt; fail=1; }
}

# Labelled conditions (-condition_order): each bridge by label.
quorrel ind.nii $LONG -model_series "$IND"
"$PY" "$FIX" check ind.nii.rsa.1D "$IND" independent label || fail=1
grep -q "matrices are taken by condition label from the" err.txt || { echo "FAIL reorder line"; cat err.txt; fail=1; }
quorrel pai.nii $LONG -model_series_subjects paired "$PAI"
"$PY" "$FIX" check pai.nii.rsa.1D "$PAI" paired label || fail=1
quorrel loo.nii $LONG -model_series_subjects loo "$LOO"
"$PY" "$FIX" check loo.nii.rsa.1D "$LOO" loo label || fail=1
# Labelled sub-bricks (native datasets) in the experiment's order.
quorrel nat.nii -mask q/natlas+orig.HEAD -dataTableFile q/native.txt -model_series_subjects paired "$PAI"
"$PY" "$FIX" check nat.nii.rsa.1D "$PAI" paired label || fail=1

# Unlabelled sub-bricks: the run says which order the matrices assume.
quorrel wide.nii -dataTableFile q/wide.txt -model_series "$IND"
"$PY" "$FIX" check wide.nii.rsa.1D "$IND" independent position || fail=1
grep -qF "(animal body car face house tool);" err.txt &&
  grep -qF "this run's conditions carry no labels, so its sub-bricks must be in that order" err.txt ||
  { echo "FAIL assumed-order line"; cat err.txt; fail=1; }

# A label missing on either side stops the run, naming both orders.
sed 's/^# condition_order: .*/& dog/' "$IND" > osk/independent/extra.1D
n=0
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  eval "$Q $args -prefix bad$n.nii" > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || ! grep -qF "manifest order: animal body car face house tool" err.txt ||
    ! grep -qF "this run's order: face body animal house car" err.txt; then
    echo "FAIL refusal $n [$args]: status $rc, expected '$want'"; cat err.txt; fail=1
  fi
  [ -e bad$n.nii.rsa.1D ] && { echo "FAIL refusal $n wrote a report"; fail=1; }
done <<EOT
('shoe' is missing from the manifest)|-mask q/natlas+orig.HEAD -dataTableFile q/shoe.txt -model_series_subjects loo "\$LOO"
('dog' is missing from this run)|\$LONG -model_series osk/independent/extra.1D
EOT

[ $fail = 0 ] && echo "quorrel_series_bridge: three bridges by label, $n refusals, the assumed order said"
exit $fail
