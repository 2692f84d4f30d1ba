#!/bin/sh
# Pammick random mode: sign flips and label shuffles drawn from -seed agree
# with the numpy oracle, the same seed gives the same result whatever the
# thread count, another seed a different one, and the mode switches.
set -u
PAMMICK_TEST=random
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"

check() {  # name "oracle options"
  if "$PY" "$ORACLE" check "$1.nii" $2 > "$1.cmp" 2>&1; then echo "ok   $1"; else
    echo "FAIL $1"; cat "$1.cmp"; fail=1; fi
}
same_data() {  # a b: identical voxel values
  "$PY" -c "import sys, nibabel as n, numpy as np; sys.exit(0 if np.array_equal(np.asarray(n.load(sys.argv[1]).dataobj), np.asarray(n.load(sys.argv[2]).dataobj)) else 1)" "$1" "$2"
}
same() {
  if same_data "$1" "$2"; then echo "ok   $1 = $2"; else echo "FAIL $1 differs from $2"; fail=1; fi
}

ONE="-conditions 1 -stat onesample -input $A -mode random -niter 40"
TWO="-conditions 2 -input $A -input $G -stat twosample -method shuffle -contrast 1 2 -mode random -niter 300"
ORNU_NUM_THREADS=1 "$BIN" $ONE -seed 99 -prefix r1.nii > r1.log 2>&1 || { echo "FAIL r1"; cat r1.log; fail=1; }
check r1 "--stat onesample --mode random --niter 40 --seed 99 --input $A"
ORNU_NUM_THREADS=4 "$BIN" $ONE -seed 99 -prefix r1b.nii > r1b.log 2>&1
same r1.nii r1b.nii
"$BIN" $ONE -seed 100 -prefix r1c.nii > r1c.log 2>&1
if same_data r1.nii r1c.nii; then echo "FAIL another seed gives the same result"; fail=1; fi

ORNU_NUM_THREADS=1 "$BIN" $TWO -sided bisided -seed -5 -prefix r2.nii > r2.log 2>&1 || { echo "FAIL r2"; cat r2.log; fail=1; }
check r2 "--stat twosample --contrast 1 2 --sided bisided --mode random --niter 300 --seed -5 --input $A --input $G"
ORNU_NUM_THREADS=3 "$BIN" $TWO -sided bisided -seed -5 -prefix r2b.nii > r2b.log 2>&1
same r2.nii r2b.nii

"$BIN" -conditions 2 -input $A -input $B -contrast 1 2 -niter 50 -sided 1sided -prefix r3.nii > r3.log 2>&1 ||
  { echo "FAIL r3"; cat r3.log; fail=1; }
grep -q "Mode:         random" r3.log || { echo "FAIL -niter alone does not choose random mode"; fail=1; }
check r3 "--stat paired_ttest --contrast 1 2 --sided 1sided --mode random --niter 50 --input $A --input $B"

# The smallest random p is 1/(niter+1), never 0.
"$PY" - <<'PY' || fail=1
import nibabel as nib, numpy as np
p = np.asarray(nib.load('r1.nii').dataobj)[..., 2:4]
if p.min() < 1 / 41 * 0.999:
    raise SystemExit('FAIL random p below 1/(niter+1): %r' % p.min())
print('ok   random p floor')
PY

# -niter at least the relabeling count switches to exact: one-sample with 6
# samples has 64 relabelings.
"$BIN" -conditions 1 -stat onesample -input $A -mode random -niter 64 -prefix sw.nii > sw.log 2>&1
grep -q "is at least the 64 relabelings that cond1 (N=6) has in total, so this run switches to -mode exact" sw.log &&
  grep -q "Mode:         exact" sw.log || { echo "FAIL switch to exact"; cat sw.log; fail=1; }
check sw "--stat onesample --input $A"
# Two-sample 6 vs 5, -niter 500: the contrast's 462 relabelings win.
"$BIN" -conditions 2 -input $A -input $G -stat twosample -method shuffle -contrast 1 2 -niter 500 -prefix sw2.nii > sw2.log 2>&1
grep -q "the 462 relabelings that cond1_vs_cond2 (N=11)" sw2.log || { echo "FAIL two-sample switch"; cat sw2.log; fail=1; }
# -mode exact with -niter warns that -niter is ignored.
"$BIN" -conditions 1 -stat onesample -input $A -mode exact -niter 9 -prefix ig.nii > ig.log 2>&1
grep -q -- "-niter 9 is ignored with -mode exact, which enumerates every relabeling" ig.log || { echo "FAIL ignored warning"; fail=1; }
[ $fail = 0 ] && echo "all random-mode checks passed"
exit $fail
