#!/bin/sh
# Quorrel refuses what would give a silently wrong answer: a subject listed
# twice, a constant model (scores all equal, a constant -model_mat) or
# -ortvec column (nothing would be projected out), a score
# too large for single precision (named as such); its help lists only the
# model rules that exist, as plain text.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_refusals_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
awk 'NR == 3 {$1 = "sub0"} {print}' table.txt > dup.txt
awk 'NR > 1 {$2 = 7} {print}' table.txt > flat.txt
awk 'NR == 3 {$2 = "1e308"} {print}' table.txt > big.txt
awk 'NR == 1 {print $0, "flat"} NR > 1 {print $0, 5}' table.txt > ort.txt
"$PY" -c "
import numpy as np; m = np.full((6, 6), 2.0); np.fill_diagonal(m, 0); np.savetxt('flat.1D', m)"
# TABLE|OPTIONS|EXPECTED MESSAGE
while IFS='|' read -r tab opts want; do
  "$BIN" -mask atlas.nii -dataTableFile $tab $opts -nperm 10 -seed 1 -prefix o -progress off > stdout.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -- "$want" err.txt || bad "$tab $opts: status $rc, wanted '$want': $(tail -2 err.txt)"
  ls o.* > /dev/null 2>&1 && bad "$tab $opts: a refused run wrote $(ls o.*)"
done <<'CASES'
dup.txt|-model sc score:absdiff|duplicate Subj 'sub0' in rows 1 and 2 of the data table
flat.txt|-model sc score:absdiff|model 'sc' (score:absdiff) is constant: every dissimilarity is 0
table.txt|-model sc score:absdiff -model_mat k flat.1D|model 'k' (flat.1D) is constant: every dissimilarity is 2
big.txt|-model sc score:absdiff|model value '1e308' in column 'score', row 2, Subj sub1 is too large for single
ort.txt|-model sc score:absdiff -ortvec flat|-ortvec column 'flat' is constant: every value is 5
CASES

"$BIN" -help > help.txt 2>&1
grep -q '~[0-9]~' help.txt && bad "help shows raw markup"
sed -n '/-model LABEL/,/-model_mat/p' help.txt > rules.txt
grep -q absdiff rules.txt || bad "help has no model rules: $(cat rules.txt)"
for r in product mean min max; do grep -qw "$r" rules.txt && bad "help lists the model rule '$r'"; done
# every rule the help names is accepted
for r in annak nn euclid absdiff; do
  "$BIN" -mask atlas.nii -dataTableFile table.txt -model m score:$r -nperm 0 -no_dset -quiet -prefix r_$r \
    > out.txt 2> err.txt || bad "rule $r named in the help is refused: $(tail -1 err.txt)"
done
[ $fail = 0 ] && echo "Quorrel refusals: all passed"
exit $fail
