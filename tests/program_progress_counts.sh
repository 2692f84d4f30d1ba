#!/bin/sh
# Progress into a log is milestone lines, never carriage returns; counts far
# beyond the inputs are refused before anything is allocated for them.
set -u
PAMMICK_TEST=progress_counts
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
bad() { echo "FAIL: $*"; fail=1; }

# standard error is a file here: lines at tenths of the work, no bar
"$BIN" -conditions 2 -input $A -input $B -contrast 1 2 -prefix p.nii > out.txt 2> log.txt ||
  bad "run: $(tail -3 log.txt)"
tr -d -c '\r' < log.txt | wc -c | grep -qx 0 || bad "carriage returns in the log"
n=$(grep -c "Pammick: permuting .* relabelings complete" log.txt)
[ "$n" -ge 2 ] && [ "$n" -le 12 ] || bad "$n progress lines, want 2..12: $(grep permuting log.txt | head -3)"
grep -q "64/64 relabelings complete" log.txt || bad "no final progress line"

# OPTIONS|EXPECTED MESSAGE (status 1)
while IFS='|' read -r args want; do
  "$BIN" $args -prefix q.nii > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -- "$want" err.txt || bad "[$args]: status $rc, wanted '$want': $(tail -2 err.txt)"
  [ -e q.nii ] && bad "[$args] wrote an output"
done <<EOT
-conditions 100000000 -input $A -input $B -contrast 1 2|-conditions 100000000, but the command line has 2 -input lists
-conditions 2147483647 -input $A|-conditions 2147483647, but the command line has 1 -input list
EOT
[ $fail = 0 ] && echo "progress and counts: all passed"
exit $fail
