#!/bin/sh
# Malformed options, axes, tables, matrices and models: each case gives its
# message on standard error, exit status 1 and no output file (a table of
# cases, each run in a fresh copy of one small valid study).
set -u
BIN=${ORNU_BIN:?}/Oskern
W=$(mktemp -d /tmp/oskern_errors_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# ---- one valid study: 4 samples, 3 features, 2 subjects x 3 conditions x 2 partitions
B=$W/base
mkdir -p "$B/d"
printf 'time_index time_value time_unit time_label\n0 -0.1 s a\n1 0 s b\n2 0.1 s c\n3 0.2 s d\n' > "$B/time.txt"
printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > "$B/feat.txt"
printf 'Subj Observation Condition Partition InputFile\n' > "$B/d/tab.txt"
i=0
for s in s1 s2; do for p in r1 r2; do for c in A B C; do
  i=$((i + 1))
  printf '%s o%s%s %s %s m%d.1D\n' $s $p $c $c $p $i >> "$B/d/tab.txt"
  printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n' $i $((i % 3)) $((i % 5)) > "$B/d/m$i.1D"
done; done; done
printf 'ConditionIndex Condition\n0 B\n1 A\n2 C\n' > "$B/mc.txt"
printf '0 1 2\n1 0 3\n2 3 0\n' > "$B/model.1D"
printf 'Neighborhood Feature\nfront Fz\nfront Cz\nback Pz\nback Cz\n' > "$B/nb.txt"

REQ='-dataTable d/tab.txt -time_axis time.txt -feature_axis feat.txt -prefix out/r'
fail=0
n=0
# expected message | shell edits of the study copy | arguments
while IFS='|' read -r want edit args; do
  [ -z "$want" ] && continue
  n=$((n + 1))
  C=$W/case$n
  rm -rf "$C"; cp -r "$B" "$C"; mkdir -p "$C/out"
  ( cd "$C" && eval "$edit" ) || { echo "FAIL setup [$edit]"; fail=1; continue; }
  ( cd "$C" && eval "\"\$BIN\" $args" > stdout.txt 2> stderr.txt < /dev/null )
  rc=$?
  want=$(printf '%s' "$want" | sed "s|@CASE@|$C|")  # the case's own folder
  if [ $rc != 1 ] || ! grep -qF -- "$want" "$C/stderr.txt"; then
    echo "FAIL case $n [$edit] [$args]: status $rc, wanted \"$want\""; cat "$C/stderr.txt"; fail=1
  fi
  if [ -n "$(ls "$C/out")" ]; then echo "FAIL case $n wrote outputs"; fail=1; fi
  if [ -n "$(ls -A "$C" | grep '^-')" ]; then echo "FAIL case $n named an output after an option"; fail=1; fi
done <<EOT
Oskern: need -dataTable, -time_axis, -feature_axis, -metric, and -prefix|:|-dataTable d/tab.txt -metric corr
need FILE after -dataTable|:|-metric corr -dataTable
need metric after -metric|:|$REQ -metric
need FILE after -model_mat|:|$REQ -metric corr -model_mat -model_conditions mc.txt
need FILE after -model_conditions|:|$REQ -metric corr -model_mat model.1D -model_conditions -nperm 100
need prefix after -prefix|:|-dataTable d/tab.txt -time_axis time.txt -feature_axis feat.txt -metric corr -prefix -x
need FILE after -dataTable|:|-dataTable -time_axis time.txt
need FILE after -time_axis|:|-time_axis -feature_axis feat.txt
need FILE after -feature_axis|:|-feature_axis -metric corr
need FILE after -feature_neighborhoods|:|$REQ -metric corr -feature_neighborhoods -quiet
can't open -feature_neighborhoods file '-'|:|$REQ -metric corr -feature_neighborhoods -
Oskern: -window_width needs a positive integer|:|$REQ -metric corr -window_width 0
Oskern: -window_width needs a positive integer|:|$REQ -metric corr -window_width 3x
Oskern: -nperm needs a positive integer|:|$REQ -metric corr -nperm -5
Oskern: -seed needs an integer|:|$REQ -metric corr -seed 1.5
-window_reduce must be mean or concat|:|$REQ -metric corr -window_reduce Mean
-subject_matrices must be yes or no|:|$REQ -metric corr -subject_matrices Yes
-center_conditions must be none, subject, or partition|:|$REQ -metric corr -center_conditions all
Oskern: illegal option 'stray'|:|$REQ -metric corr stray
Oskern: -model_mat and -model_conditions are required together|:|$REQ -metric corr -model_mat model.1D
Oskern: -compare, -temporal_null, -nperm, and -seed require -model_mat/-model_conditions|:|$REQ -metric corr -seed -4
Oskern: -metric must be corr, cosine, euclid, or crossnobis|:|$REQ -metric pearson
Oskern: crossnobis condition centering is partition, not subject|:|$REQ -metric crossnobis -center_conditions subject
Oskern: partition centering applies only to crossnobis|:|$REQ -metric corr -center_conditions partition
Oskern: -cross_time_crossnobis requires -metric crossnobis|:|$REQ -metric corr -cross_time_crossnobis
Oskern: -time_axis 'time.txt' row 1 has time_index 1; need 0|sed -i 's/^0 -0.1/1 -0.1/' time.txt|$REQ -metric corr
Oskern: -time_axis 'time.txt' row 2 has invalid time_index|sed -i 's/^1 0 s/x 0 s/' time.txt|$REQ -metric corr
Oskern: -time_axis 'time.txt' needs exactly time_index time_value time_unit time_label|sed -i 's/time_unit/time_units/' time.txt|$REQ -metric corr
Oskern: -time_axis 'time.txt' needs exactly time_index time_value time_unit time_label|sed -i 's/time_label/time_label x/; s/ [a-d]\$/& 1/' time.txt|$REQ -metric corr
Oskern: -time_axis values must be strictly increasing|sed -i 's/^2 0.1/2 0/' time.txt|$REQ -metric corr
Oskern: -time_axis 'time.txt' row 3 has non-finite/invalid time_value|sed -i 's/^2 0.1/2 1e400/' time.txt|$REQ -metric corr
Oskern: -time_axis mixes units 's' and 'ms'|sed -i 's/^2 0.1 s/2 0.1 ms/' time.txt|$REQ -metric corr
Oskern: duplicate time_label 'b'|sed -i 's/^2 0.1 s c/2 0.1 s b/' time.txt|$REQ -metric corr
Oskern: time_label at row 1 exceeds 511 characters|sed -i "s/^0 -0.1 s a/0 -0.1 s \$(printf '%0512d' 0)/" time.txt|$REQ -metric corr
can't open -time_axis file 'missing.txt'|:|$REQ -metric corr -time_axis missing.txt
can't open -feature_axis file 'missing.txt'|:|$REQ -metric corr -feature_axis missing.txt
Oskern: cannot read a nonempty -feature_axis 'missing.txt'|:|$REQ -metric corr -feature_axis missing.txt
Oskern: cannot read a nonempty -dataTable 'd/tab.txt'|rm d/tab.txt|$REQ -metric corr
Oskern: cannot read a nonempty -model_conditions 'mc.txt'|rm mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: -feature_axis 'feat.txt' needs a feature_label column|sed -i 's/feature_label/label/' feat.txt|$REQ -metric corr
Oskern: duplicate feature_label 'Fz'|sed -i 's/^Pz/Fz/' feat.txt|$REQ -metric corr
Oskern: neighborhood 'front' names unknown Feature 'fz'|sed -i 's/front Fz/front fz/' nb.txt|$REQ -metric corr -feature_neighborhoods nb.txt
Oskern: neighborhood 'back' repeats Feature 'Pz'|echo 'back Pz' >> nb.txt|$REQ -metric corr -feature_neighborhoods nb.txt
Oskern: neighborhoods 'a.b' and 'a_b' collide in output filenames|sed -i 's/front/a.b/; s/back/a_b/' nb.txt|$REQ -metric corr -feature_neighborhoods nb.txt
Oskern: -feature_neighborhoods 'nb.txt' needs exactly Neighborhood Feature|sed -i 's/^Neighborhood Feature/Neighborhood Features/' nb.txt|$REQ -metric corr -feature_neighborhoods nb.txt
Oskern: -dataTable 'd/tab.txt' needs Subj Observation Condition InputFile|sed -i 's/Observation/Obs/' d/tab.txt|$REQ -metric corr
Oskern: crossnobis needs a Partition column in -dataTable|sed -i 's/Partition/Part/' d/tab.txt|$REQ -metric crossnobis
Oskern: observation table defines 1 condition; need at least 2|sed -i 's/ [ABC] r/ A r/' d/tab.txt|$REQ -metric corr
Oskern: subject 's1' repeats Observation 'or1A'|sed -i 's/or1B/or1A/' d/tab.txt|$REQ -metric corr
Oskern: InputFile 'd/m3.1D' is 3 time rows x 3 features; need 4 x 3|sed -i '\$d' d/m3.1D|$REQ -metric corr
Oskern: InputFile 'd/m3.1D' is 4 time rows x 2 features; need 4 x 3|printf '1 2\n3 4\n5 6\n7 8\n' > d/m3.1D|$REQ -metric corr
Oskern: InputFile 'd/m2.1D' has a non-finite cell at time 3 feature 0|sed -i 's/^2 0 1/1e400 0 1/' d/m2.1D|$REQ -metric corr
Oskern: cannot read observation InputFile 'd/m5.1D'|rm d/m5.1D|$REQ -metric corr
(a relative InputFile is taken from the table's folder '@CASE@/d')|rm d/m5.1D|$REQ -metric corr
(a relative InputFile is taken from the table's folder '@CASE@/d')|rm d/m5.1D|-dataTable \$PWD/d/tab.txt -time_axis time.txt -feature_axis feat.txt -prefix out/r -metric corr
every InputFile is 4 x 3: the table that differs is -time_axis 'time.txt' (5 rows)|echo '4 0.3 s e' >> time.txt|$REQ -metric corr
every InputFile is 4 x 3: the table that differs is -feature_axis 'feat.txt' (4 rows)|echo 'Oz 4' >> feat.txt|$REQ -metric corr
Oskern: subject 's2' has no observation for condition 'C'|sed -i '/^s2 .* C /d' d/tab.txt|$REQ -metric corr
Oskern: subject 's1' has 1 partition; crossnobis needs at least 2|sed -i 's/^s1 \(.*\) r2 /s1 \1 r1 /' d/tab.txt|$REQ -metric crossnobis
Oskern: balanced crossnobis needs subject 's2', partition 'r2', condition 'B'|sed -i '/^s2 or2B/d' d/tab.txt|$REQ -metric crossnobis
Oskern: ordinary RDM metrics need at least 2 output features|printf 'feature_label\nFz\n' > feat.txt; for f in d/m*.1D; do cut -d' ' -f1 \$f > t && mv t \$f; done|$REQ -metric corr
Oskern: window width 5 exceeds 4 input samples|:|$REQ -metric corr -window_width 5
Oskern: neighborhood 'back' has too few output features for an ordinary RDM|sed -i '/back Cz/d' nb.txt|$REQ -metric corr -feature_neighborhoods nb.txt
Oskern: -rdm_dynamics needs at least 2 output windows|:|$REQ -metric corr -window_width 4 -rdm_dynamics pearson
Oskern: -model_series_out needs at least 2 output windows for Quorrel -model_series|:|$REQ -metric corr -window_width 3 -window_step 2 -model_series_out independent
Oskern: -model_series_out is an all-feature bridge and cannot be combined with -feature_neighborhoods|:|$REQ -metric corr -feature_neighborhoods nb.txt -model_series_out loo
Oskern: paired model series need -subject_matrices yes|:|$REQ -metric corr -model_series_out paired -subject_matrices no
Oskern: -prefix 'out/r[1]' holds '[', which Quorrel cannot read back from a|:|-dataTable d/tab.txt -time_axis time.txt -feature_axis feat.txt -prefix 'out/r[1]' -metric corr -model_series_out loo
Oskern: -prefix 'out/r{1}' holds '{', which Quorrel cannot read back from a|:|-dataTable d/tab.txt -time_axis time.txt -feature_axis feat.txt -prefix 'out/r{1}' -metric corr -model_series_out independent
Oskern: -rdm_dynamics needs at least 3 conditions|sed -i '/ C r/d' d/tab.txt|$REQ -metric corr -rdm_dynamics spearman
Oskern: -cross_time_crossnobis needs at least 2 output windows|:|$REQ -metric crossnobis -window_width 4 -cross_time_crossnobis
Oskern: model condition axis has 2 rows; observation axis has 3|sed -i '\$d' mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: model ConditionIndex row 1 must be 0|sed -i 's/^0 B/1 B/' mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: duplicate model Condition 'A'|sed -i 's/^0 B/0 A/' mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: model condition axis is missing observation Condition 'C'|sed -i 's/^2 C/2 D/' mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: -model_conditions 'mc.txt' needs exactly ConditionIndex Condition|sed -i 's/^ConditionIndex Condition/ConditionIndex Condition x/; s/^[0-2] [ABC]/& 1/' mc.txt|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
is 2 x 2, but 3 x 3 is needed here|printf '0 1\n1 0\n' > model.1D|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt
Oskern: -model_mat has a constant dissimilarity triangle|printf '0 1 1\n1 0 1\n1 1 0\n' > model.1D|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt -temporal_null conditions
Oskern: -temporal_null subjects needs at least 2 subjects|sed -i '/^s2 /d' d/tab.txt|$REQ -metric crossnobis -model_mat model.1D -model_conditions mc.txt
Oskern: RDM construction failed for subject s1 window 0: a euclid dissimilarity lies beyond single|sed -i '1s/.*/3e38 3e38 3e38/' d/m1.1D; sed -i '1s/.*/-3e38 -3e38 -3e38/' d/m2.1D|$REQ -metric euclid
precision (the subject's values reach 3e+20 in magnitude); divide the observation matrices|for f in 1 4; do sed -i '1s/.*/3e20 1e20 2e20/' d/m\$f.1D; done; for f in 2 5; do sed -i '1s/.*/-3e20 -1e20 -2e20/' d/m\$f.1D; done|$REQ -metric crossnobis
Oskern: temporal model inference needs at least 3 conditions|sed -i '/ C r/d' d/tab.txt; sed -i '\$d' mc.txt; printf '0 1\n1 0\n' > model.1D|$REQ -metric corr -model_mat model.1D -model_conditions mc.txt -temporal_null conditions
EOT
# Only the first InputFile differs from the axes: it is the file that is
# named, never an axis table.
C=$W/first; cp -r "$B" "$C"; mkdir -p "$C/out"
( cd "$C" && sed -i '$d' d/m1.1D && "$BIN" $REQ -metric corr > stdout.txt 2> stderr.txt < /dev/null )
[ $? = 1 ] && grep -qF "Oskern: InputFile 'd/m1.1D' is 3 time rows x 3 features; need 4 x 3" "$C/stderr.txt" &&
  ! grep -q "every InputFile" "$C/stderr.txt" || { echo "FAIL first InputFile shorter"; cat "$C/stderr.txt"; fail=1; }
# The help's Quorrel commands give -model_series_subjects its MODE word,
# as Quorrel's option takes it.
"$BIN" -help > "$W/help.txt" 2>&1
grep -- "-model_series_subjects" "$W/help.txt" | grep -v -- "-model_series_subjects \(paired\|loo\) " &&
  { echo "FAIL help example without a -model_series_subjects mode"; fail=1; }
[ $fail = 0 ] && echo "oskern_errors: $n cases give their message and status 1"
exit $fail
