#!/bin/sh
# Oskern's output files as a contract: exact names, header lines and row
# formats (golden text), the refusal of existing outputs and -overwrite,
# the usage text and the start-up messages.
set -u
BIN=${ORNU_BIN:?}/Oskern
W=$(mktemp -d /tmp/oskern_outputs_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
# golden FILE: compares FILE with the text on standard input
golden() { cat > "$W/want.txt"; if ! cmp -s "$W/want.txt" "$1"; then bad "$1 differs"; diff "$W/want.txt" "$1" | head -20; fi; }

cd "$W" || exit 1
mkdir -p d out
printf 'time_index time_value time_unit time_label\n0 -0.1 s a\n1 0 s b\n2 0.1 s c\n3 0.2 s d\n4 0.3 s e\n' > time.txt
printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > feat.txt
printf 'Subj Observation Condition Partition InputFile\n' > d/tab.txt
i=0
for s in s10 s/1 s-1.a; do for p in r2 r1; do for c in C A B; do
  i=$((i + 1))
  printf '%s o%s%s %s %s m%d.1D\n' $s $p $c $c $p $i >> d/tab.txt
  printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n0 %d 3\n' $i $((i % 3)) $((i % 5)) $((i % 4)) > d/m$i.1D
done; done; done
printf 'ConditionIndex Condition\n0 B\n1 A\n2 C\n' > mc.txt
printf '0 1 2\n1 0 3\n2 3 0\n' > model.1D
printf 'Neighborhood Feature\nfront Fz\nfront Cz\nback Pz\nback Cz\n' > nb.txt
REQ="-dataTable d/tab.txt -time_axis time.txt -feature_axis feat.txt"
MODEL="-model_mat model.1D -model_conditions mc.txt"

# ---- usage: no argument, and -h after valid options
"$BIN" > usage.txt 2> err.txt; rc=$?
[ $rc = 0 ] || bad "no-argument run gave status $rc"
head -1 usage.txt | grep -qx 'Oskern: labeled temporal representational-dissimilarity movies' || bad "usage title"
printf '\n++ Compile date = Nov  1 2026 {ORNU_26.3.04:}\n\n' > want_tail.txt
tail -c "$(wc -c < want_tail.txt)" usage.txt | cmp -s - want_tail.txt || bad "usage compile-date line"
"$BIN" $REQ -metric corr -prefix out/x -h > usage2.txt 2>&1; rc=$?
[ $rc = 0 ] && cmp -s usage.txt usage2.txt || bad "-h after options: status $rc"
[ -s err.txt ] && bad "usage run printed on stderr: $(cat err.txt)"

# ---- one crossnobis run with every all-feature product
"$BIN" $REQ -prefix out/r -metric crossnobis -window_width 2 -window_step 2 $MODEL -rdm_dynamics pearson \
  -cross_time_crossnobis -model_series_out paired -jobs 4 > stdout.txt 2> stderr.txt || bad "crossnobis run failed: $(cat stderr.txt)"
grep -q -- '-jobs' stderr.txt && bad "-jobs 4 still warned: $(grep -- -jobs stderr.txt)"
grep -qx '++ Oskern: temporal subject null uses 8 exact relabelings over 2-cell time BH/max-FWE family' stderr.txt || bad "inference message"
grep -qx '++ Oskern: wrote 3 subject x 2 window RDMs, 3 conditions, to prefix out/r plus paired subject model series plus temporal inference plus RDM dynamics plus cross-time crossnobis' stderr.txt || bad "closing message"
ls out > got.txt; golden got.txt <<EOT
r.paired_model_series.1D
r.trdm.1D
r.trdm.conditions.1D
r.trdm.counts.1D
r.trdm.cross_time_crossnobis.1D
r.trdm.dynamics.1D
r.trdm.features.1D
r.trdm.fits.1D
r.trdm.inference.1D
r.trdm.meta
r.trdm.nsubj.1D
r.trdm.time.1D
r_s0000_s-1_a_dynamics.1D
r_s0000_s-1_a_t0000.1D
r_s0000_s-1_a_t0001.1D
r_s0001_s_1_dynamics.1D
r_s0001_s_1_t0000.1D
r_s0001_s_1_t0001.1D
r_s0002_s10_dynamics.1D
r_s0002_s10_t0000.1D
r_s0002_s10_t0001.1D
EOT
golden out/r.trdm.time.1D <<EOT
TimeIndex TimeValue TimeUnit TimeLabel StartIndex EndIndex StartLabel EndLabel
0 -0.05 s w0000 0 1 a b
1 0.15 s w0001 2 3 c d
EOT
golden out/r.trdm.conditions.1D <<EOT
ConditionIndex Condition
0 A
1 B
2 C
EOT
golden out/r.trdm.features.1D <<EOT
FeatureIndex FeatureLabel
0 Fz
1 Cz
2 Pz
EOT
head -4 out/r.trdm.counts.1D > got.txt; golden got.txt <<EOT
Subj Condition Partition Observations
s-1.a A r1 1
s-1.a A r2 1
s-1.a B r1 1
EOT
head -8 out/r.trdm.1D > got.txt; golden got.txt <<EOT
# Oskern output version 5
# observation table: d/tab.txt
# time axis: time.txt
# feature axis: feat.txt
# estimator: crossnobis; windows width=2 step=2 reduction=mean; output features=3
# condition centering: none
# subjects=3 conditions=3 input_time=5 input_features=3 output_windows=2
Subj TimeIndex TimeValue TimeUnit TimeLabel ConditionA ConditionB Dissimilarity
EOT
sed -n 9p out/r.trdm.1D | grep -qE '^s-1\.a 0 -0\.05 s w0000 A B -?[0-9.e+-]+$' || bad "movie row format"
sed -n '9,11p' out/r.trdm.1D | cut -d' ' -f6,7 | tr '\n' ' ' | grep -qx 'A B A C B C ' || bad "dyad order"
golden out/r.trdm.meta <<EOT
format Oskern
version 5
observation_table d/tab.txt
time_axis time.txt
feature_axis feat.txt
metric crossnobis
window_width 2
window_step 2
window_reduce mean
condition_centering none
subjects 3
conditions 3
input_time 5
input_features 3
output_windows 2
subject_matrices written
model_series paired subject-indexed
inference temporal model comparison
feature_neighborhoods not requested
neighborhood_count 0
neighborhood_overlap allowed
neighborhood_column_adjacency ignored
rdm_dynamics pearson
cross_time_crossnobis balanced-ordered-independent-partition-pairs
cross_temporal_symmetry unique-triangle-A<=B
cross_temporal_unique_cells 3
cross_temporal_inference descriptive-only-not-performed
model_matrix model.1D
model_conditions mc.txt
comparison spearman
temporal_null subjects
tested_population population-subjects
tail two-sided
nperm_requested 10000
nperm_used 8
relabelings exact
seed 1234567
family time
family_size 2
multiple_testing BH-and-maxFWE-over-complete-time-family
EOT
golden out/r.paired_model_series.1D <<EOT
# mode paired: each subject's own temporal RDM
# condition_order: A B C
Subj Time ModelFile
s-1.a w0000 r_s0000_s-1_a_t0000.1D
s-1.a w0001 r_s0000_s-1_a_t0001.1D
s/1 w0000 r_s0001_s_1_t0000.1D
s/1 w0001 r_s0001_s_1_t0001.1D
s10 w0000 r_s0002_s10_t0000.1D
s10 w0001 r_s0002_s10_t0001.1D
EOT
head -8 out/r.trdm.inference.1D > got.txt; golden got.txt <<EOT
# model_matrix: model.1D
# model_conditions: mc.txt
# comparison: spearman
# temporal_null: subjects
# tested_population: population subjects
# two-sided; requested_nperm=10000 used_nperm=8 relabelings=exact seed=1234567
# multiplicity: BH FDR and max-statistic FWE over one family of 2 output windows
TimeIndex TimeValue TimeUnit TimeLabel Effect Stat P Q PFWE
EOT
head -4 out/r.trdm.fits.1D > got.txt; golden got.txt <<EOT
# model_matrix: model.1D
# model_conditions: mc.txt
# comparison: spearman
Subj TimeIndex TimeValue TimeUnit TimeLabel Fit FisherZ
EOT
head -3 out/r.trdm.dynamics.1D > got.txt; golden got.txt <<EOT
# RDM-triangle recurrence; comparison=pearson; canonical unique time cells A<=B
# descriptive only; no cross-temporal inference performed
Subj TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue TimeBUnit TimeBLabel Similarity
EOT
head -3 out/r.trdm.cross_time_crossnobis.1D > got.txt; golden got.txt <<EOT
# cross-time crossnobis; ordered independent partition pairs; canonical unique time cells A<=B
# diagonal is exactly the primary crossnobis RDM; descriptive only; no cross-temporal inference performed
Subj TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue TimeBUnit TimeBLabel ConditionA ConditionB Crossnobis
EOT
[ "$(grep -vc '^#' out/r.trdm.cross_time_crossnobis.1D)" = 28 ] || bad "cross-time row count (3 subjects x 3 window pairs x 3 dyads + header)"
awk 'NR>3 && $2==$6' out/r.trdm.cross_time_crossnobis.1D | cut -d' ' -f1,2,10-12 | sort > ct_diag.txt
awk 'NR>8' out/r.trdm.1D | cut -d' ' -f1,2,6-8 | sort > movie.txt
cmp -s ct_diag.txt movie.txt || bad "cross-time diagonal is not the primary RDM"
# every value of the paired subject matrix files is printed as " %14g"
grep -qvE '^( +[-0-9.e+]+){3}$' out/r_s0000_s-1_a_t0000.1D && bad "square matrix format"
# all P are at least 2/8: the all-flipped sign row ties the identity
awk 'NR>8 && $7 < 0.25 {exit 1}' out/r.trdm.inference.1D || bad "a P below 2/8"

# ---- a second run refuses, names the first file, writes nothing; -overwrite replaces
cp out/r.trdm.meta meta.before; touch -d '2001-01-01' out/r.trdm.meta
"$BIN" $REQ -prefix out/r -metric crossnobis -window_width 2 -window_step 2 -quiet > /dev/null 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qxF "** FATAL ERROR: Oskern: output file 'out/r.trdm.1D' already exists (use -overwrite to replace it)" err.txt || bad "refusal: $rc $(cat err.txt)"
[ "$(find out -newer meta.before | wc -l)" = 0 ] || bad "refused run touched outputs"
ORNU_DECONFLICT=OVERWRITE "$BIN" $REQ -prefix out/r -metric crossnobis -window_width 2 -window_step 2 -quiet 2> err.txt || bad "ORNU_DECONFLICT=OVERWRITE refused"
grep -q '^model_series not written$' out/r.trdm.meta || bad "overwrite did not replace the meta file"
grep -v 'over-writing file' err.txt | grep -q . && bad "-quiet printed: $(cat err.txt)"
mkdir late; : > late/r_s0002_s10_t0001.1D
"$BIN" $REQ -prefix late/r -metric crossnobis -window_width 2 -window_step 2 -quiet 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qF "Oskern: output file 'late/r_s0002_s10_t0001.1D' already exists" err.txt || bad "late refusal: $rc"
[ "$(ls late)" = r_s0002_s10_t0001.1D ] || bad "refused run wrote files: $(ls late)"

# ---- an output that cannot be opened (a directory in its place): exit 1 naming it
mkdir -p o7/x.trdm.counts.1D
"$BIN" $REQ -prefix o7/x -metric corr -quiet 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qxF "** FATAL ERROR: Oskern: cannot write 'o7/x.trdm.counts.1D'" err.txt || bad "unopenable output: $rc $(cat err.txt)"
mkdir ro && chmod 555 ro
if [ "$(id -u)" != 0 ]; then
  "$BIN" $REQ -prefix ro/x -metric corr -quiet 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF "Oskern: cannot write 'ro/x.trdm.1D'" err.txt || bad "unwritable: $rc $(cat err.txt)"
fi

# ---- independent series with a directory prefix; -subject_matrices no; conditions null
mkdir -p o2
"$BIN" $REQ -prefix o2/meg -metric corr -model_series_out independent -subject_matrices no $MODEL \
  -temporal_null conditions -quiet 2> err.txt || bad "independent run: $(cat err.txt)"
grep -qx '++ permutation set: 10000 draws requested but the group holds only 6 relabelings, so enumerating it exactly' err.txt || bad "quiet run lost the set builder message"
ls o2 | grep -q '_s0000' && bad "subject matrices written with -subject_matrices no"
golden o2/meg.model_series.1D <<EOT
# independent-sample group mean from Oskern; do not use for same-subject fusion
# condition_order: A B C
Time ModelFile
a meg_group_t0000.1D
b meg_group_t0001.1D
c meg_group_t0002.1D
d meg_group_t0003.1D
e meg_group_t0004.1D
EOT
grep -qx 'subject_matrices not written' o2/meg.trdm.meta || bad "meta subject_matrices"
grep -qx 'tested_population fixed-observed-subject-condition-sample' o2/meg.trdm.meta || bad "meta tested_population"
sed -n 5p o2/meg.trdm.inference.1D | grep -qx '# tested_population: fixed observed subject/condition sample' || bad "inference population line"
head -1 o2/meg.trdm.counts.1D >/dev/null; sed -n 2p o2/meg.trdm.counts.1D | grep -qx 's-1.a A all 2' || bad "ordinary counts row"

# ---- neighbourhoods with a model: only the neighbourhood inference (2-feature
# neighbourhoods: the condition null, which the subject sign flips refuse)
mkdir -p o3
"$BIN" $REQ -prefix o3/n -metric euclid -window_width 2 -window_step 1 -feature_neighborhoods nb.txt $MODEL -temporal_null conditions \
  -rdm_dynamics spearman -quiet 2> err.txt || bad "neighbourhood run: $(cat err.txt)"
ls o3 | grep -v '^n_s' > got.txt; golden got.txt <<EOT
n.trdm.1D
n.trdm.conditions.1D
n.trdm.counts.1D
n.trdm.dynamics.1D
n.trdm.features.1D
n.trdm.meta
n.trdm.neighborhood_axis.1D
n.trdm.neighborhood_dynamics.1D
n.trdm.neighborhood_fits.1D
n.trdm.neighborhood_inference.1D
n.trdm.neighborhood_nsubj.1D
n.trdm.neighborhoods.1D
n.trdm.nsubj.1D
n.trdm.time.1D
EOT
golden o3/n.trdm.nsubj.1D <<EOT
# subjects with data at each window (of 3)
TimeIndex TimeValue TimeUnit TimeLabel NSubj
0 -0.05 s w0000 3
1 0.05 s w0001 3
2 0.15 s w0002 3
3 0.25 s w0003 3
EOT
head -3 o3/n.trdm.neighborhood_nsubj.1D > got.txt; golden got.txt <<EOT
# subjects with data at each neighborhood window (of 3)
NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel NSubj
0 back 0 -0.05 s w0000 3
EOT
[ -e o3/n_s0000_s-1_a_n0000_back_t0003.1D ] && [ -e o3/n_s0002_s10_n0001_front_dynamics.1D ] || bad "neighbourhood matrix names"
golden o3/n.trdm.neighborhood_axis.1D <<EOT
NeighborhoodIndex Neighborhood FeatureIndex Feature
0 back 1 Cz
0 back 2 Pz
1 front 0 Fz
1 front 1 Cz
EOT
grep -E '^(inference|neighborhood_time_cells|neighborhood_cross_temporal_unique_cells|cross_temporal_unique_cells|family|family_size|multiple_testing) ' o3/n.trdm.meta > got.txt; golden got.txt <<EOT
inference time-x-neighborhood model comparison
neighborhood_time_cells 8
neighborhood_cross_temporal_unique_cells 20
cross_temporal_unique_cells 10
family time-x-neighborhood
family_size 8
multiple_testing BH-and-maxFWE-over-complete-time-x-neighborhood-family
EOT
sed -n '7,8p' o3/n.trdm.neighborhood_inference.1D > got.txt; golden got.txt <<EOT
# multiplicity: BH FDR and synchronized max-statistic FWE over one family of 8 time x neighborhood cells
NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel Effect Stat P Q PFWE
EOT
sed -n '1,2p' o3/n.trdm.neighborhoods.1D > got.txt; golden got.txt <<EOT
# explicit feature neighborhoods: nb.txt; overlaps allowed; feature adjacency ignored
Subj NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel ConditionA ConditionB Dissimilarity
EOT
sed -n '4p' o3/n.trdm.neighborhood_fits.1D > got.txt; golden got.txt <<EOT
Subj NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel Fit FisherZ
EOT
sed -n '1,2p' o3/n.trdm.neighborhood_dynamics.1D > got.txt; golden got.txt <<EOT
# within-neighborhood RDM-triangle recurrence; comparison=spearman; canonical A<=B
Subj NeighborhoodIndex Neighborhood TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue TimeBUnit TimeBLabel Similarity
EOT
# the membership rows in another order give the same outputs
printf 'Neighborhood Feature\nback Cz\nfront Cz\nback Pz\nfront Fz\n' > nb2.txt
mkdir -p o4
"$BIN" $REQ -prefix o4/n -metric euclid -window_width 2 -window_step 1 -feature_neighborhoods nb2.txt $MODEL -temporal_null conditions \
  -rdm_dynamics spearman -quiet 2> /dev/null || bad "reordered neighbourhood run"
for f in n.trdm.neighborhoods.1D n.trdm.neighborhood_inference.1D n.trdm.neighborhood_dynamics.1D; do
  tail -n +2 o3/$f | cmp -s - "$(printf 'o4/%s' $f)" 2>/dev/null || { tail -n +2 o4/$f > t4; tail -n +2 o3/$f | cmp -s - t4 || bad "$f depends on membership row order"; }
done

# ---- a 511-byte time label is accepted
L=$(printf '%0511d' 0)
sed "s/^0 -0.1 s a/0 -0.1 s $L/" time.txt > time511.txt
mkdir -p o5
"$BIN" -dataTable d/tab.txt -time_axis time511.txt -feature_axis feat.txt -prefix o5/x -metric cosine -quiet 2> err.txt \
  || bad "511-byte label refused: $(cat err.txt)"
[ -e "o5/x_s0000_s-1_a_t0000.1D" ] && grep -q " $L " o5/x.trdm.time.1D || bad "511-byte label output"

# ---- a sampled condition null is reproducible from the seed
mkdir -p o8 o9
for o in o8 o9; do
  "$BIN" $REQ -prefix $o/x -metric corr $MODEL -temporal_null conditions -nperm 5 -seed -17 -quiet 2> /dev/null || bad "sampled run"
done
cmp -s o8/x.trdm.inference.1D o9/x.trdm.inference.1D || bad "same seed gave different inference"
grep -qx 'relabelings sampled' o8/x.trdm.meta && grep -qx 'nperm_used 5' o8/x.trdm.meta && grep -qx 'seed -17' o8/x.trdm.meta || bad "sampled meta lines"

# ---- -jobs 1 prints nothing; -jobs 4 -quiet prints nothing
mkdir -p o6
"$BIN" $REQ -prefix o6/a -metric corr -jobs 1 2> err.txt > /dev/null; grep -q OpenMP err.txt && bad "-jobs 1 warned"
"$BIN" $REQ -prefix o6/b -metric corr -jobs 4 -quiet 2> err.txt > /dev/null; [ -s err.txt ] && bad "-jobs 4 -quiet printed"

[ $fail = 0 ] && echo "oskern_outputs: all output contracts hold"
exit $fail
