#!/bin/sh
# The Oskern -> Quorrel model-series bridge through all three manifests
# (independent, paired, loo), written under a prefix that holds a blank and
# a "#".  Quorrel's conditions are in the experiment's order (face body
# animal house car tool), Oskern's matrices in label order (animal body car
# face house tool): where Quorrel's conditions have labels (-condition_order,
# sub-brick labels) every matrix is taken by label, so the planted animacy
# geometry peaks at its own window with a positive effect and every effect
# agrees with numpy (tests/quorrel_series_bridge.py).  Each subject's
# dataset (or run-wise row) is taken by its own sub-brick labels, native or
# NIfTI, whatever order it holds them in; a label missing, repeated or
# unknown in any one input stops the run naming the input and the label;
# without labels the run says the order it assumes and applies the
# matrices in it; IS-RSA refuses a manifest that names conditions.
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
manifest() {  # manifest BRIDGE: the manifest of that bridge
  case $1 in independent) echo "$IND" ;; paired) echo "$PAI" ;; loo) echo "$LOO" ;; esac
}
series() {  # series BRIDGE: the series option of that bridge (its manifest follows)
  case $1 in independent) echo "-model_series" ;; *) echo "-model_series_subjects $1" ;; esac
}

LONG="-dataTableFile q/long.txt -condition_column Condition -condition_order face,body,animal,house,car,tool"
Q="$BIN/Quorrel -mode RSA -nperm 50 -seed 5"
n=0
quorrel() {  # quorrel ARGS...: a run that must succeed, report run$n.nii.rsa.1D
  n=$((n + 1))
  # shellcheck disable=SC2086
  $Q "$@" -prefix run$n.nii -no_dset > out.txt 2> err.txt || { echo "FAIL run $n [$*]"; cat err.txt; fail=1; }
}

# Labelled conditions (-condition_order): each bridge by label.
for b in independent paired loo; do
  # shellcheck disable=SC2046
  quorrel -mask q/atlas.nii $LONG $(series $b) "$(manifest $b)"
  "$PY" "$FIX" check run$n.nii.rsa.1D "$(manifest $b)" $b label || fail=1
  grep -q "matrices are taken by condition label from the" err.txt || { echo "FAIL reorder line $b"; cat err.txt; fail=1; }
done

# Labelled sub-bricks, each bridge: native datasets in the experiment's
# order, and every subject after the first in an order of its own (native
# and NIfTI); run-wise rows the same (every row after the first subject's
# first run in an order of its own), against crossnobis distances.
# table | mask | inputs (numpy) | inputs reordered
while IFS='|' read -r table mask source moved; do
  [ -z "$table" ] && continue
  for b in independent paired loo; do
    opt=-dataTableFile
    [ "$source" = runwise ] && opt=-runwiseTable
    # shellcheck disable=SC2046
    quorrel -mask $mask $opt $table $(series $b) "$(manifest $b)"
    "$PY" "$FIX" check run$n.nii.rsa.1D "$(manifest $b)" $b label $source || { echo "FAIL $table $b"; fail=1; }
    if [ "$moved" = 0 ]; then
      grep -q "in another order; each is taken by its own labels" err.txt && { echo "FAIL $table: inputs moved"; fail=1; }
    else
      grep -qF "the sub-bricks of $moved hold the conditions" err.txt &&
        grep -qF "(face body animal house car tool)" err.txt || { echo "FAIL $table $b: moved line"; cat err.txt; fail=1; }
    fi
  done
done <<EOT
q/native.txt|q/natlas+orig.HEAD|kbrick|0
q/perm.txt|q/natlas+orig.HEAD|kbrick|7 inputs (Subj s02; Subj s03; Subj s04; Subj s05; ...)
q/nlab.txt|q/atlas.nii|kbrick|7 inputs (Subj s02; Subj s03; Subj s04; Subj s05; ...)
q/rw_perm.txt|q/natlas+orig.HEAD|runwise|15 inputs (Subj s01, Run r2; Subj s02, Run r1; Subj s02, Run r2; Subj s03, Run r1; ...)
EOT

# Unlabelled sub-bricks (NIfTI; K-brick and run-wise): the run says which
# order the matrices assume, and applies them in it.
for src in kbrick runwise; do
  opt="-dataTableFile q/wide.txt"
  [ $src = runwise ] && opt="-runwiseTable q/rw_bare.txt"
  # shellcheck disable=SC2086
  quorrel -mask q/atlas.nii $opt -model_series "$IND"
  "$PY" "$FIX" check run$n.nii.rsa.1D "$IND" independent position $src || fail=1
  grep -qF "(animal body car face house tool);" err.txt &&
    grep -qF "this run's conditions carry no labels, so its sub-bricks must be in that order" err.txt ||
    { echo "FAIL assumed-order line $src"; cat err.txt; fail=1; }
done

# A label missing from an input, repeated or unknown, in any one input,
# stops the run through every bridge, naming the input and the label; a
# condition missing from the run (-condition_order) names both orders.
sed 's/^# condition_order: .*/& dog/' "$IND" > osk/independent/extra.1D
r=0
while IFS='|' read -r args who why; do
  [ -z "$args" ] && continue
  for b in independent paired loo; do
    r=$((r + 1))
    m=$(manifest $b)
    [ "$why" = "('dog' is missing from this run)" ] && { [ $b = independent ] || continue; m=osk/independent/extra.1D; }
    # shellcheck disable=SC2046,SC2086
    $Q $args $(series $b) "$m" -prefix bad$r.nii > out.txt 2> err.txt; rc=$?
    if [ $rc != 1 ] || ! grep -qF -- "$who" err.txt || ! grep -qF -- "$why" err.txt ||
      ! grep -qF "manifest order: animal body car face house tool" err.txt; then
      echo "FAIL refusal $r [$args, $b]: status $rc, expected '$who' and '$why'"; cat err.txt; fail=1
    fi
    [ -e bad$r.nii.rsa.1D ] || [ -e bad$r.nii ] && { echo "FAIL refusal $r wrote a report"; fail=1; }
  done
done <<EOT
-mask q/natlas+orig.HEAD -dataTableFile q/shoe.txt|Subj s05 ('q/shoe_s05+orig.HEAD'):|('shoe' is missing from the manifest)
-mask q/natlas+orig.HEAD -dataTableFile q/typo.txt|Subj s03 ('q/t_s03+orig.HEAD'):|('house' labels sub-bricks 3 and 4)
-mask q/natlas+orig.HEAD -dataTableFile q/bare.txt|Subj s06 ('q/b_s06+orig.HEAD'):|(sub-brick 0 has no label)
-mask q/natlas+orig.HEAD -runwiseTable q/rw_typo.txt|Subj s04, Run r2 ('q/rwt_s04_r2+orig.HEAD'):|('face' labels sub-bricks 0 and 1)
-mask q/atlas.nii $LONG|this run's order: face body animal house car tool|('dog' is missing from this run)
EOT

# IS-RSA over as many subjects as conditions: a manifest that names
# conditions holds condition-by-condition matrices, refused.
"$BIN/Quorrel" -mask q/atlas.nii -dataTableFile q/isrsa.txt -model_series "$IND" -nperm 50 -prefix is.nii \
  > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qF "names the conditions of its matrices" err.txt &&
  grep -qF "they are condition by condition, but IS-RSA compares subject by" err.txt && [ ! -e is.nii ] ||
  { echo "FAIL IS-RSA condition manifest: status $rc"; cat err.txt; fail=1; }
# The same series without its condition line is read by position.
grep -v '^# condition_order:' "$IND" > osk/independent/bare.1D
"$BIN/Quorrel" -mask q/atlas.nii -dataTableFile q/isrsa.txt -model_series osk/independent/bare.1D -nperm 50 \
  -prefix is2.nii -no_dset > out.txt 2> err.txt || { echo "FAIL IS-RSA series by position"; cat err.txt; fail=1; }

[ $fail = 0 ] && echo "quorrel_series_bridge: $n runs through three bridges by label, $r refusals, the assumed order said"
exit $fail
