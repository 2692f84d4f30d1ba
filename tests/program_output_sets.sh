#!/bin/sh
# Whole output sets or nothing: every output name is checked before the
# first write and before the computation (a missing directory is named), a
# failed run leaves no temporary, no partial set and an older set unchanged,
# and -save_rdm failures end the run with status 1.
set -u
Q=${ORNU_BIN:?}/Quorrel
O=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/program_output_sets_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
no_temps() { [ -z "$(find . -name '.ornutmp*')" ] || bad "temporaries left after $1: $(find . -name '.ornutmp*')"; }
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -nperm 20 -progress off"

# refused before anything is written or computed: status 1, the reason named
# case: PREFIX|SAVE_RDM|SETUP|EXPECTED TEXT
: > out.txt; : > err.txt; : > pre.txt
while IFS='|' read -r pfx srdm setup want; do
  eval "$setup"
  ls -A | sort > pre.txt
  "$Q" $RUN -prefix "$pfx" ${srdm:+-save_rdm "$srdm"} > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF "$want" err.txt || bad "$pfx/$srdm: status $rc, wanted '$want': $(tail -3 err.txt)"
  grep -q "Inference" err.txt && bad "$pfx/$srdm: refused only after the computation"
  ls -A | sort | cmp -s - pre.txt || bad "$pfx/$srdm: files written by a refused run: $(ls -A | sort | comm -13 pre.txt -)"
  rm -f r.nii.gz sv_roi0001.1D
done <<'CASES'
r.nii||touch r.nii.gz|output 'r.nii': the file 'r.nii.gz' already exists
r.nii|no/such/sv||output directory 'no/such' (for 'no/such/sv_roi0001.1D' and 2 other outputs) does not exist
missing/r.nii|||output directory 'missing'
r.nii|sv|touch sv_roi0001.1D|output file 'sv_roi0001.1D' already exists
sv_roi0001.1D|sv||output file 'sv_roi0001.1D' is named twice in one run
CASES

# -save_rdm writes every matrix; an -overwrite run refused on one output
# leaves the whole older set as it was
"$Q" $RUN -prefix ok.nii -save_rdm sv -quiet > out.txt 2> err.txt || bad "save_rdm run: $(tail -3 err.txt)"
[ -s sv_roi0001.1D ] && [ -s ok.nii.rsa.1D ] && [ -s ok.nii ] || bad "save_rdm outputs missing"
cp ok.nii.rsa.1D keep.1D && cp ok.nii keep.nii
"$Q" $RUN -prefix ok.nii -save_rdm nodir/sv -nperm 30 -overwrite -quiet > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || bad "overwrite with a missing -save_rdm directory: status $rc"
cmp -s keep.1D ok.nii.rsa.1D && cmp -s keep.nii ok.nii || bad "a failed -overwrite run changed the older set"
"$Q" $RUN -prefix ok.nii -save_rdm sv -nperm 30 -overwrite -quiet > out.txt 2> err.txt || bad "overwrite run: $(tail -3 err.txt)"
cmp -s keep.1D ok.nii.rsa.1D && bad "-overwrite did not replace the report"
# a dotted prefix with no known ending names a header and brick: a second
# run without -overwrite is refused and the first run's set stays
"$Q" $RUN -prefix grp.rsa -quiet > out.txt 2> err.txt || bad "dotted prefix run: $(tail -3 err.txt)"
cp grp.rsa+orig.BRIK keep.BRIK && rm -f grp.rsa.rsa.1D
"$Q" $RUN -prefix grp.rsa -nperm 30 -quiet > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "grp.rsa+orig.HEAD.* already exists" err.txt || bad "dotted prefix rerun: $rc $(tail -3 err.txt)"
cmp -s keep.BRIK grp.rsa+orig.BRIK || bad "a refused run changed the dotted prefix's dataset"
no_temps Quorrel

# Oskern: a late refusal (one subject file exists) writes none of the set
mkdir -p os && cd os || exit 1
printf 'Subj Observation Condition Partition InputFile\n' > tab.txt
i=0
for s in a b c; do for p in r1 r2; do for c in A B C; do
  i=$((i + 1))
  printf '%s o%s%s %s %s m%d.1D\n' $s $p $c $c $p $i >> tab.txt
  printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n' $i $((i % 3)) $((i % 5)) > m$i.1D
done; done; done
printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > feat.txt
printf 'time_index time_value time_unit time_label\n0 0 s a\n1 1 s b\n2 2 s c\n3 3 s d\n' > time.txt
OR="-dataTable tab.txt -time_axis time.txt -feature_axis feat.txt -window_width 2 -window_step 2 -metric corr -quiet"
"$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt || bad "Oskern run: $(tail -3 err.txt)"
ls x* > before.txt
rm x_s0001_b_t0000.1D
mkdir z && cp x.trdm.1D z/keep && cp x.trdm.1D x.trdm.1D.keep
touch x_s0001_b_t0000.1D
"$O" $OR -prefix x -subject_matrices yes -window_width 1 -window_step 1 > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || bad "Oskern late refusal: status $rc"
cmp -s x.trdm.1D z/keep || bad "Oskern refusal changed the table"
"$O" $OR -prefix y -subject_matrices yes -window_width 1 -window_step 1 -prefix nowhere/y > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qF "output directory 'nowhere'" err.txt || bad "Oskern missing directory: $rc $(tail -2 err.txt)"
no_temps Oskern
cd ..
[ $fail = 0 ] && echo "program output sets: all passed"
exit $fail
