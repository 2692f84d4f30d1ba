#!/bin/sh
# Oskern's subject sign-flip model test refuses patterns too small to hold
# its level (a neighbourhood, or the feature axis without neighbourhoods),
# naming the size and the condition null, before any matrix is read; the
# smallest size each metric takes runs, and the condition null runs on the
# smallest neighbourhood; a window concatenated over its samples counts its
# features, not its output features (a table of cases through the program).
set -u
BIN=${ORNU_BIN:?}/Oskern
W=$(mktemp -d /tmp/oskern_signflip_sizes_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0
F=40
# 3 subjects x 4 conditions x 2 partitions, 2 samples of F features
printf 'time_index time_value time_unit time_label\n0 0 s a\n1 1 s b\n' > time.txt
printf 'Subj Observation Condition Partition InputFile\n' > tab.txt
i=0
for s in s1 s2 s3; do for p in r1 r2; do for c in A B C D; do
  i=$((i + 1))
  printf '%s o%d %s %s m%d.1D\n' $s $i $c $p $i >> tab.txt
  awk -v i=$i -v F=$F 'BEGIN { for (t = 0; t < 2; t++) { l = ""; for (f = 0; f < F; f++) l = l sprintf(" %g", ((i * 7 + t * 3 + f * 5) % 13) / 4.0 + f % 3); print l } }' > m$i.1D
done; done; done
printf 'ConditionIndex Condition\n0 A\n1 B\n2 C\n3 D\n' > mc4.txt
printf '0 1 2 3\n1 0 1 2\n2 1 0 1\n3 2 1 0\n' > model4.1D
# the same study without condition D
grep -v ' D ' tab.txt > tab3.txt; mv tab.txt tab4.txt
printf 'ConditionIndex Condition\n0 A\n1 B\n2 C\n' > mc3.txt
printf '0 1 2\n1 0 1\n2 1 0\n' > model3.1D
# feat.N: a feature axis of N features; nb.N: neighbourhoods 'big' (every
# feature) and 'small' (the first N)
feats() { printf 'feature_label\n'; k=0; while [ $k -lt "$1" ]; do printf 'f%d\n' $k; k=$((k + 1)); done; }
feats $F > feat.txt

# metric | compare | conditions | size | run or refused | fewest features it takes (refusals) | window options
while IFS='|' read -r metric cmp nc size want need win; do
  [ -z "$metric" ] && continue
  MODEL="-model_mat model$nc.1D -model_conditions mc$nc.txt -compare $cmp -quiet -subject_matrices no"
  for where in axis nbhd; do
    d=$metric.$cmp.$nc.$size.$where${win:+.concat}; mkdir -p $d
    if [ $where = axis ]; then
      feats "$size" > $d/feat.txt
      for m in m*.1D; do cut -d' ' -f2-$((size + 1)) $m > $d/$m; done
      cp tab$nc.txt $d/tab.txt
      args="-dataTable $d/tab.txt -feature_axis $d/feat.txt"; what="the feature axis"
    else
      { printf 'Neighborhood Feature\n'; k=0; while [ $k -lt $F ]; do printf 'big f%d\n' $k; [ $k -lt "$size" ] && printf 'small f%d\n' $k; k=$((k + 1)); done; } > $d/nb.txt
      args="-dataTable tab$nc.txt -feature_axis feat.txt -feature_neighborhoods $d/nb.txt"; what="neighborhood 'small'"
    fi
    # shellcheck disable=SC2086
    "$BIN" $args -time_axis time.txt -metric $metric $MODEL $win -prefix $d/r > /dev/null 2> $d/err.txt
    rc=$?
    if [ "$want" = run ]; then
      [ $rc = 0 ] || { echo "FAIL $metric $where${win:+ $win} of $size features refused: $(cat $d/err.txt)"; fail=1; }
    else
      msg="Oskern: $what has $size features; -temporal_null subjects needs at least $need with -metric $metric, -compare $cmp and $nc conditions to hold its level: use -temporal_null conditions"
      [ $rc = 1 ] && grep -qxF -- "** FATAL ERROR: $msg" $d/err.txt || { echo "FAIL $metric $where${win:+ $win} of $size features: status $rc, $(cat $d/err.txt)"; fail=1; }
      [ -z "$(ls $d | grep '^r')" ] || { echo "FAIL $metric $where${win:+ $win} of $size features wrote outputs"; fail=1; }
      # the condition null takes the same pattern
      # shellcheck disable=SC2086
      "$BIN" $args -time_axis time.txt -metric $metric $MODEL $win -temporal_null conditions -prefix $d/c > /dev/null 2> $d/err2.txt ||
        { echo "FAIL $metric $where${win:+ $win} of $size features under the condition null: $(cat $d/err2.txt)"; fail=1; }
    fi
  done
done <<EOT
corr|spearman|4|2|refused|12
corr|spearman|4|11|refused|12
corr|spearman|4|12|run|
corr|spearman|4|8|refused|12|-window_width 2 -window_reduce concat
corr|spearman|4|12|run||-window_width 2 -window_reduce concat
corr|spearman|3|8|refused|9
corr|spearman|3|9|run|
corr|pearson|4|23|refused|24
corr|pearson|4|24|run|
cosine|spearman|4|4|refused|12
cosine|spearman|4|12|run|
euclid|spearman|4|2|refused|12
euclid|spearman|4|11|refused|12
euclid|spearman|4|12|run|
euclid|pearson|3|17|refused|18
euclid|pearson|3|18|run|
crossnobis|spearman|4|1|run|
crossnobis|pearson|3|2|run|
EOT
# the smallest neighbourhood under the condition null: its inference is written
[ -s corr.spearman.4.2.nbhd/c.trdm.neighborhood_inference.1D ] || { echo "FAIL no condition-null inference for a 2-feature neighbourhood"; fail=1; }
[ $fail = 0 ] && echo "oskern_signflip_sizes: every size is refused or run as its metric needs"
exit $fail
