#!/bin/sh
# Every option error of Pammick: its message on standard error and exit
# status 1 (a table of cases), plus help and the -@ argument list.
set -u
PAMMICK_TEST=options
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
P2="-conditions 2 -input $A -input $B"

# expected message | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
  [ -e x.nii ] && { echo "FAIL [$args] wrote an output"; rm -f x.nii; fail=1; }
  # an option taken as the prefix would name the output after it
  [ -n "$(ls -A | grep -e '^-' -e '^x3')" ] && { echo "FAIL [$args] wrote $(ls -A | grep -e '^-' -e '^x3')"; rm -f -- -* x3*; fail=1; }
done <<EOT
need an argument after -conditions|-conditions
bad integer after -conditions: 0|-conditions 0
bad integer after -conditions: -3|-conditions -3
bad integer after -conditions: 2x|-conditions 2x
-conditions must precede -cond_labels|-cond_labels a b
need 2 labels after -cond_labels|-conditions 2 -cond_labels a
need 2 labels after -cond_labels|-conditions 2 -cond_labels a -b
-conditions must precede -input|-input s0_a.nii
too many -input lists for -conditions 1|-conditions 1 -input $A -input $B
too many -input lists for -conditions 2|-conditions 3 -input $A -conditions 2 -input $B -input $A
need datasets after -input|-conditions 1 -input -prefix x.nii
-input: wildcard 'nomatch*.nii' matched no files|-conditions 1 -input 'nomatch*.nii'
need 2 arguments after -contrast|$P2 -contrast 1
need an argument after -method|$P2 -method
-method must be one of: signflip shuffle|$P2 -method flip
need an argument after -stat|$P2 -stat
-stat must be one of: paired_ttest onesample twosample|$P2 -stat ttest
need an argument after -sided|$P2 -sided
need an argument after -tails|$P2 -tails
-sided upper/lower has been replaced by -sided 1sided. Use contrast order to set direction: -contrast A B tests A>B with -sided 1sided.|$P2 -sided upper
-tails upper/lower has been replaced by -tails 1sided.|$P2 -tails lower
-sided must be one of: 1sided 2sided bisided|$P2 -sided sideways
need an argument after -mode|$P2 -mode
-mode must be exact or random|$P2 -mode fast
need an argument after -niter|$P2 -niter
bad integer after -niter: 0|$P2 -niter 0
bad integer after -niter: 12x|$P2 -niter 12x
need an argument after -seed|$P2 -seed
bad integer after -seed|$P2 -seed 12x
bad integer after -seed|$P2 -seed ''
need an argument after -mask|$P2 -mask
need an argument after -prefix|$P2 -prefix
need an argument after -mask|$P2 -contrast 1 2 -mask -prefix x3.nii.gz
need an argument after -prefix|$P2 -contrast 1 2 -prefix -x
need 2 arguments after -contrast|$P2 -contrast 1 -prefix x.nii
condition index '-2' is outside 1..2|$P2 -contrast 1 -2 -prefix x.nii
Can't open dataset '-'|$P2 -contrast 1 2 -mask - -prefix x.nii
unknown option -bogus|$P2 -bogus
need -conditions N, with N > 0|-prefix x.nii
need -conditions N, with N > 1 for a contrast test|-conditions 1 -input $A -prefix x.nii
need exactly 2 -input lists, found 1|-conditions 2 -input $A -contrast 1 2 -prefix x.nii
-contrast is not used with -stat onesample|-conditions 1 -stat onesample -input $A -contrast 1 1 -prefix x.nii
need at least one -contrast A B for this statistic|$P2 -prefix x.nii
-stat twosample requires -method shuffle|-conditions 2 -stat twosample -input $A -input $G -contrast 1 2 -prefix x.nii
paired and one-sample tests require -method signflip|$P2 -contrast 1 2 -method shuffle -prefix x.nii
-unpooled is only valid with -stat twosample|$P2 -contrast 1 2 -unpooled -prefix x.nii
-automask and -mask cannot be used together|$P2 -contrast 1 2 -automask -mask mask.nii -prefix x.nii
need -prefix|$P2 -contrast 1 2
-input list 1 has 1 datasets; need at least 2|-conditions 2 -input s0_a.nii -input $B -contrast 1 2 -prefix x.nii
-brickwise requires exactly one dataset after -input list 1; found 2|-conditions 2 -brickwise -input brick_a.nii brick_g.nii -input brick_b.nii -contrast 1 2 -prefix x.nii
-input list 2 has 5 datasets, but expected 6|-conditions 2 -input $A -input $G -contrast 1 2 -prefix x.nii
condition index '4' is outside 1..3|-conditions 3 -input $A -input $B -input $A -contrast 4 1 -prefix x.nii
condition index '0' is outside 1..2|$P2 -contrast 0 1 -prefix x.nii
unknown condition label/index 'x'|$P2 -contrast x 1 -prefix x.nii
contrast a a uses the same condition twice|$P2 -cond_labels a b -contrast a a -prefix x.nii
-mode exact needs more than 2147483647 relabelings for cond1 (N=31), which is more than this program can index.|-conditions 1 -stat onesample -brickwise -input brick31.nii -mode exact -prefix x.nii
-mode exact needs more than 2147483647 relabelings for cond1_vs_cond2 (N=62), which is more than this program can index.|-conditions 2 -brickwise -input brick31.nii -input brick31.nii -contrast 1 2 -mode exact -prefix x.nii
EOT
echo "option table done"

# A second -conditions makes fresh per-condition lists and keeps the count
# of lists given so far (the table above: a list before it counts).
"$BIN" -conditions 3 -conditions 2 -input $A -input $B -contrast 2 1 -prefix two_cond.nii > tc.log 2>&1 ||
  { echo "FAIL second -conditions"; cat tc.log; fail=1; }

# Help: usage, build notice and compile date on standard output, status 0.
for h in "" "-help"; do
  "$BIN" $h > help.txt 2> help.err; rc=$?
  if [ $rc != 0 ] || ! grep -q "Usage: Pammick" help.txt || ! grep -q "NOT compiled with OpenMP" help.txt ||
     ! grep -q "^++ Compile date = Nov  1 2026 {ORNU_26.3.04:}" help.txt; then
    echo "FAIL help [$h] status $rc"; fail=1
  fi
done
grep -q "default 10000 with -mode random" help.txt && grep -q "at most 30 subjects" help.txt ||
  { echo "FAIL help number slots"; fail=1; }

# -@ reads the rest of the arguments from standard input; with an empty
# input the -@ stays and is an unknown option.
echo "-input $B -contrast 1 2 -prefix at.nii" | "$BIN" -conditions 2 -input $A -@ > at.log 2>&1 ||
  { echo "FAIL -@"; cat at.log; fail=1; }
[ -f at.nii ] || { echo "FAIL -@ wrote nothing"; fail=1; }
"$BIN" $P2 -contrast 1 2 -prefix at2.nii -@ < /dev/null > at2.log 2>&1
[ $? = 1 ] && grep -q "unknown option -@" at2.log || { echo "FAIL empty -@"; cat at2.log; fail=1; }

# Labels with a blank and a dot give a_b_vs_c_d; -contrast 2 1 is B-A.
"$BIN" -conditions 2 -cond_labels "a b" c.d -input $A -input $B -contrast 2 1 -contrast 'a b' c.d -prefix names > nm.log 2>&1 ||
  { echo "FAIL names run"; cat nm.log; fail=1; }
"$PY" - <<'PY' || fail=1
import nibabel as nib
l = nib.load('names+orig.HEAD').header.get_volume_labels()
if l[0] != 'c_d_vs_a_b_mean' or l[6] != 'a_b_vs_c_d_mean' or len(l) != 12:
    raise SystemExit('FAIL names %r' % l)
PY
# 31 samples without -mode: warning, random mode with 10000 iterations.
"$BIN" -conditions 1 -stat onesample -brickwise -input brick31.nii -prefix b31.nii > b31.log 2>&1 ||
  { echo "FAIL 31 samples"; cat b31.log; fail=1; }
grep -q "exact enumeration for cond1 (N=31) needs more than 2147483647 relabelings and cannot be represented, so this run switches to -mode random -niter 10000." b31.log &&
  grep -q "Iterations:   10000 (default; set with -niter)" b31.log || { echo "FAIL 31-sample switch"; fail=1; }
[ $fail = 0 ] && echo "all option checks passed"
exit $fail
