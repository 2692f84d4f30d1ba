#!/bin/sh
# The temporaries of a program's output set, seen through real runs: a
# leftover of an earlier run (a run stopped during its commit leaves
# ".ornutmp<pid>_1_keep+orig.BRIK"; in a container every run is process 1)
# is never moved over the user's file nor removed by a later run of the
# same process id; and a name as long as the file system takes is written
# (a temporary has a short name of its own).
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

[ $fail = 0 ] && echo "output temporaries: all passed"
exit $fail
