#!/bin/sh
# The temporaries of a program's output set, seen through real runs: a
# leftover of an earlier run (a run stopped during its commit leaves
# ".ornutmp<pid>_1_keep+orig.BRIK"; in a container every run is process 1)
# is never moved over the user's file nor removed by a later run of the
# same process id; and a name as long as the file system takes is written
# (a temporary has a short name of its own), up to paths of 4,091
# characters.
set -u
PAMMICK_TEST=temporaries
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
unset ORNU_DECONFLICT
export ORNU_MESSAGE_COLORIZE=NO
bad() { echo "FAIL: $*"; fail=1; }
RUN="-conditions 2 -input $A -input $B -contrast 1 2"

"$BIN" $RUN -prefix keep > out.txt 2> err.txt || bad "first run: $(tail -3 err.txt)"
cksum keep+orig.BRIK keep+orig.HEAD > before.txt
# The shell plants the leftovers under its own process id, which the
# program it then becomes keeps.
sh -c 'for k in 1 2 3; do for f in keep+orig.BRIK keep+orig.HEAD; do
         echo cut > ".ornutmp$$_${k}_$f"; done; done
       exec "$0" "$@"' "$BIN" $RUN -prefix other > out.txt 2> err.txt || bad "second run: $(tail -3 err.txt)"
cksum keep+orig.BRIK keep+orig.HEAD | cmp -s - before.txt || bad "a leftover was moved over the user's dataset"
[ "$(ls -A | grep -c '^\.ornutmp[0-9]*_[123]_keep+orig\.')" = 6 ] || bad "leftovers of another run were removed: $(ls -A)"
[ -s other+orig.HEAD ] && [ -s other+orig.BRIK ] || bad "the second run's dataset is missing"
[ -z "$(ls -A | grep '^\.ornutmp' | grep -v '^\.ornutmp[0-9]*_[123]_keep')" ] || bad "temporaries left: $(ls -A | grep '^\.ornutmp')"

# 250-character names: a NIfTI file, and a header and brick of 250
# characters each
L240=$(printf '%0240d' 0)
nii=${L240}123456.nii
native=${L240}+orig.HEAD
[ ${#nii} = 250 ] && [ ${#native} = 250 ] || bad "the long names are not 250 characters"
"$BIN" $RUN -prefix "$nii" > out.txt 2> err.txt || bad "a 250-character NIfTI name: $(tail -3 err.txt)"
[ -s "$nii" ] || bad "the 250-character NIfTI file is missing"
"$BIN" $RUN -prefix "$L240" > out.txt 2> err.txt || bad "a 250-character header name: $(tail -3 err.txt)"
[ -s "$native" ] && [ -s "${L240}+orig.BRIK" ] || bad "the 250-character header and brick are missing"
[ -z "$(ls -A | grep '^\.ornu' | grep -v '^\.ornutmp[0-9]*_[123]_keep')" ] || bad "temporaries left: $(ls -A | grep '^\.ornu')"

# Paths of 4,091 characters, which the file system takes: a header and
# brick and a NIfTI file of 200-character names are written (a temporary's
# path is no longer than its final name's); a short name at that length,
# whose temporary could not be made, is refused before the computation,
# and nothing is written.
deep=$W
while [ $((4091 - ${#deep})) -gt 450 ]; do deep=$deep/$(printf '%0200d' 0); done
deep=$deep/$(printf "%0$((4091 - ${#deep} - 202))d" 0)
mkdir -p "$deep" || bad "cannot make the deep folder"
P190=$(printf '%0190d' 0)
for pfx in "$deep/$P190" "$deep/${P190}123456.nii"; do
  case $pfx in *.nii) made=$pfx ;; *) made=$pfx+orig.HEAD ;; esac
  [ ${#made} = 4091 ] || bad "the long name is ${#made} characters"
  "$BIN" $RUN -prefix "$pfx" > out.txt 2> err.txt || bad "a 4,091-character name (${pfx##*.}): $(tail -3 err.txt | cut -c1-300)"
  [ -s "$made" ] || bad "the 4,091-character output is missing (${pfx##*.})"
done
[ -s "$deep/$P190+orig.BRIK" ] || bad "the 4,091-character brick is missing"
[ -z "$(ls -A "$deep" | grep '^\.ornu')" ] || bad "temporaries left in the deep folder"
short=$deep/$(printf '%0188d' 0)
mkdir "$short" || bad "cannot make the short name's folder"
[ ${#short} = 4079 ] || bad "the short name's folder is ${#short} characters"
"$BIN" $RUN -prefix "$short/r" > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qxF "** ERROR: Pammick: cannot create a file in '$short' for '$short/r': File name too long" err.txt ||
  bad "a short name at the limit: status $rc: $(tail -3 err.txt | cut -c1-300)"
grep -q "permuting" err.txt && bad "the short name at the limit was refused only after the computation"
[ -z "$(ls -A "$short")" ] || bad "the refused run wrote into the folder: $(ls -A "$short")"

[ $fail = 0 ] && echo "output temporaries: all passed"
exit $fail
