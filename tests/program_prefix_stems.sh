#!/bin/sh
# Quorrel's and Dravik's own checks before the computation test the names
# their result set writes and replaces: a prefix with a header or brick
# ending names the dataset without it, so a leftover under the ending-
# and-view name (an older run's, or any file) is neither named as taken nor
# touched, while the dataset itself is refused without -overwrite and
# replaced with it.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/program_prefix_stems_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
cd "$W" || exit 1
"$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" > /dev/null || exit 1
"$PY" -c 'import numpy as np, nibabel as nib
r = np.random.default_rng(1)
for s in "wxyz":
    nib.save(nib.Nifti1Image(r.normal(size=(3, 3, 2, 20)).astype(np.float32), np.eye(4)), "ts_" + s + ".nii")' || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
Q="${ORNU_BIN:?}/Quorrel -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -nperm 10 -seed 1 -progress off"
D="${ORNU_BIN:?}/Dravik -dataTable Subj InputFile a ts_w.nii b ts_x.nii c ts_y.nii d ts_z.nii"
k=0
# program | prefix | leftover that is not the dataset | the dataset's header
while IFS='|' read -r prog pfx left head; do
  k=$((k + 1)) d=c$k
  mkdir $d && echo leftover > $d/$left
  eval "run() { \$$prog -prefix $d/$pfx \"\$@\" > out.txt 2> err.txt; }"
  run || bad "$prog $pfx beside $left: status $?: $(tail -2 err.txt)"
  [ -f $d/$head ] || bad "$prog $pfx: no $head; the folder holds $(ls -A $d | tr '\n' ' ')"
  cksum $d/$head > head.txt 2> /dev/null
  rm -f $d/*.rsa.1D  # Quorrel's table is checked first: let the dataset be what is taken
  run; rc=$?
  [ $rc = 1 ] && grep -qF -e "$d/$head' already exists" -e "$d/$head already exists" err.txt ||
    bad "$prog $pfx again: status $rc, wanted $head named: $(tail -2 err.txt)"
  grep -qF "$left" err.txt && bad "$prog $pfx: the refusal names $left"
  cksum $d/$head | cmp -s - head.txt || bad "$prog $pfx: a refused run changed $head"
  run -overwrite || bad "$prog $pfx -overwrite: status $?: $(tail -2 err.txt)"
  [ "$(cat $d/$left)" = leftover ] || bad "$prog $pfx: $left was changed"
done <<'CASES'
Q|q.BRIK.gz|q.BRIK.gz+orig.HEAD|q+orig.HEAD
Q|o+orig.HEAD|o+orig.HEAD+orig.HEAD|o+orig.HEAD
D|q.BRIK.gz|q.BRIK.gz+orig.HEAD|q+orig.HEAD
D|o+orig.HEAD|o+orig.HEAD+orig.HEAD|o+orig.HEAD
CASES
[ $fail = 0 ] && echo "prefix stems in the early checks: all passed"
exit $fail
