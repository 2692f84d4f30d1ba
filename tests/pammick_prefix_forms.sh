#!/bin/sh
# Pammick under every form of a prefix a user may give (a view, with or
# without a dot after it, a header or brick ending, both, a NIfTI ending
# beside its twin, a plain prefix beside another view's dataset), after
# an earlier run, with and without -overwrite: the refusal names a file
# that -overwrite replaces, the run with -overwrite leaves the new dataset
# alone under its name (read back by nibabel as the new run's values), and
# another view's dataset is neither named nor touched.
set -u
P=${ORNU_BIN:?}/Pammick
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/pammick_prefix_forms_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT ORNU_COMPRESSOR
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/pammick_oracle.py" make "$W" > /dev/null || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
RUN="-conditions 2 -input s0_a.nii s1_a.nii s2_a.nii s3_a.nii s4_a.nii s5_a.nii"
RUN="$RUN -input s0_b.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii"
# the new run's values in both forms; the earlier runs use the other contrast
"$P" $RUN -contrast 2 1 -prefix ref > /dev/null 2> err.txt || bad "reference run: $(tail -3 err.txt)"
"$P" $RUN -contrast 2 1 -prefix ref.nii > /dev/null 2> err.txt || bad "NIfTI reference run: $(tail -3 err.txt)"
same() {
  "$PY" -c 'import sys, numpy as np, nibabel as nib
a, b = (np.squeeze(np.asanyarray(nib.load(f).dataobj)) for f in sys.argv[1:])
sys.exit(0 if a.shape == b.shape and np.array_equal(a, b, equal_nan=True) else 1)' "$1" "$2"
}
# case: EARLIER PREFIX|PREFIX|FILE NAMED WITHOUT -overwrite (none: -)|FOLDER AFTER -overwrite|FILE READ|REFERENCE
k=0
while IFS='|' read -r old pfx taken after read ref; do
  for ow in "" -overwrite; do
    k=$((k + 1)) d=c$k
    mkdir $d
    if [ "$old" = t+tlrc ]; then  # another view's dataset, as bytes of its own
      cp ref+orig.HEAD $d/t+tlrc.HEAD && cp ref+orig.BRIK $d/t+tlrc.BRIK
    else
      "$P" $RUN -contrast 1 2 -prefix $d/$old > /dev/null 2> err.txt || bad "$pfx: earlier run: $(tail -3 err.txt)"
    fi
    cksum $d/* > before.txt
    "$P" $RUN -contrast 2 1 -prefix $d/$pfx $ow > /dev/null 2> err.txt; rc=$?
    if [ -z "$ow" ] && [ "$taken" != - ]; then
      [ $rc = 1 ] && grep -qF "'$d/$taken' already exists (use -overwrite to replace it)" err.txt ||
        bad "$pfx: status $rc, wanted '$d/$taken' named: $(tail -2 err.txt)"
      cksum $d/* | cmp -s - before.txt || bad "$pfx: a refused run changed the folder: $(ls -A $d | tr '\n' ' ')"
      continue
    fi
    [ $rc = 0 ] || bad "$pfx $ow: status $rc: $(tail -3 err.txt)"
    grep -q "ERROR\|WARNING" err.txt && bad "$pfx $ow: $(grep "ERROR\|WARNING" err.txt | head -2)"
    [ "$(ls -A $d | tr '\n' ' ')" = "$after " ] || bad "$pfx $ow: the folder holds $(ls -A $d | tr '\n' ' ')"
    same $d/$read $ref || bad "$pfx $ow: $read read back is not the new run's result"
    if [ "$old" = t+tlrc ]; then
      grep "t+tlrc" before.txt | sed 's/ *$//' > tl.txt
      cksum $d/t+tlrc.* | cmp -s - tl.txt || bad "$pfx $ow: another view's dataset was changed"
    fi
  done
done <<'CASES'
w|w+orig|w+orig.HEAD|w+orig.BRIK w+orig.HEAD|w+orig.HEAD|ref+orig.HEAD
w|w+orig.|w+orig.HEAD|w+orig.BRIK w+orig.HEAD|w+orig.HEAD|ref+orig.HEAD
o|o+orig.HEAD|o+orig.HEAD|o+orig.BRIK o+orig.HEAD|o+orig.HEAD|ref+orig.HEAD
q|q.BRIK.gz|q+orig.HEAD|q+orig.BRIK q+orig.HEAD|q+orig.HEAD|ref+orig.HEAD
o.nii.gz|o.nii|o.nii.gz|o.nii|o.nii|ref.nii
o.nii|o.nii.gz|o.nii|o.nii.gz|o.nii.gz|ref.nii
t+tlrc|t|-|t+orig.BRIK t+orig.HEAD t+tlrc.BRIK t+tlrc.HEAD|t+orig.HEAD|ref+orig.HEAD
CASES
[ -z "$(find . -name '.ornutmp*')" ] || bad "temporaries left: $(find . -name '.ornutmp*')"
[ $fail = 0 ] && echo "Pammick prefix forms: all passed"
exit $fail
