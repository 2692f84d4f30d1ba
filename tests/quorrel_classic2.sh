#!/bin/sh
# Classic-RSA model contrasts, commonality over subjects, bootstrap intervals
# and subject-indexed model series of Quorrel end to end, against an
# independent numpy/scipy computation (tests/quorrel_classic2_oracle.py):
# rDiff/zDiff with sign-flip p over all 2^6 flips, signed ranks, Student t,
# exact condition relabelling over all 6! orders, commonality with the
# shared condition relabelling, studentised, percentile and dual subject x condition
# intervals reproduced from the seeded draws; then the option errors that
# need loaded inputs (a table of cases).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_classic2_oracle.py
W=$(mktemp -d /tmp/quorrel_classic2_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT}/tests/quorrel_classic_oracle.py" make "$W" || exit 1
fail=0
B="-mode RSA -mask atlas.nii -dataTableFile wide.txt -model_mat cat cat.1D -model_mat grad grad.1D -seed 3"

run() {  # run PREFIX ARGS...: one run that must succeed
  p=$1
  shift
  "$BIN" "$@" -prefix "$p" > out.txt 2> err.txt || { echo "FAIL run $p: status $?"; cat err.txt; fail=1; }
}
has() {  # has FILE TEXT: a fixed line fragment must appear
  grep -qF -- "$2" "$1" || { echo "FAIL $1 lacks: $2"; fail=1; }
}

# Superiority contrast (sign flips), commonality (720 condition orders) and
# subject-bootstrap (symmetric studentised) intervals of models, contrast and components.
run c1.nii $B -model_contrast cat-grad -contrast_hypothesis superiority -model_commonality cat,grad -bootstrap 50
"$PY" "$ORACLE" check "$W" c1.nii contrast=1 comm=1 boot=50 || fail=1
"$PY" "$ORACLE" bricks "$W" c1.nii 41,cat-grad_rDiff@6,cat-grad_zDiff@7,uniq_cat@10,partialR2_grad@18,cat_bootLo@25,grad_bootHi@28,uniq_cat_bootLo@29,cat-grad_zDiff_bootHi@40 || fail=1
has err.txt "Quorrel: contrast 'cat-grad' = cat - grad (paired sign-flip)"
has err.txt "Quorrel: classic commonality uses 720 synchronized condition relabelings"
has err.txt "Quorrel: 50 subject-bootstrap samples, 95% symmetric studentized CI"
has c1.nii.rsa.1D "# contrast estimand: zDiff=mean subject Fisher-z difference; rDiff=mean subject raw-correlation difference"
has c1.nii.rsa.1D "# contrast null construction: paired subject sign flips (equal-performance null)"
has c1.nii.rsa.1D "# commonality null: shared condition-label Freedman-Lane / complete relabeling"
has c1.nii.rsa.1D "# commonality relabelings: 720"
has c1.nii.rsa.1D "# bootstrap: 50   symmetric studentized CI: 95%"

# Signed-rank contrast test (the model effects keep the sign-flip t).
run c2.nii $B -model_contrast cat-grad -contrast_hypothesis superiority -group_test signedrank -quiet
"$PY" "$ORACLE" check "$W" c2.nii contrast=1 null=signedrank models=1 || fail=1
has c2.nii.rsa.1D "# contrast null construction: paired subject signed-rank sign flips (equal-performance null)"

# Shared condition relabelling (alignment), Pearson, with commonality.
run c3.nii $B -model_contrast cat-grad -contrast_hypothesis alignment -classic_null conditions -metric pearson -model_commonality cat,grad
"$PY" "$ORACLE" check "$W" c3.nii contrast=1 comm=1 null=conditions metric=pearson || fail=1
has err.txt "(paired fixed-subject condition relabeling)"
has err.txt "Quorrel: classic primary/follow-on inference uses 720 synchronized condition relabelings"
has c3.nii.rsa.1D "# contrast null construction: shared condition-label relabeling (sharp alignment null; not an equal-performance null)"

# -nperm 0: Student t for the contrast, q -1, no FWE columns.
run c4.nii $B -model_contrast cat-grad -model_commonality cat,grad -nperm 0 -quiet
"$PY" "$ORACLE" check "$W" c4.nii contrast=1 comm=1 nperm0=1 || fail=1
has c4.nii.rsa.1D "# commonality null: shared condition-label Freedman-Lane / complete relabeling (point estimates only)"

# Dual subject x condition bootstrap over 4 condition groups (df 3).
printf 'a\na\n# a comment\nb\nc   # trailing\nd\nd\n' > groups.txt
run c5.nii $B -model_contrast cat-grad -contrast_hypothesis superiority -bootstrap 40 -cond_bootstrap 40 -cond_group groups.txt -boot_ci 90
"$PY" "$ORACLE" check "$W" c5.nii contrast=1 boot=40 cboot=40 ci=90 groups=groups.txt || fail=1
has err.txt "Quorrel: 40 synchronized subject x condition draws over 4 condition groups; 90% corrected-variance t CI (df=3)"
grep -q "^# dual_bootstrap: 40 synchronized subject x condition draws; groups: 4; usable condition draws: [0-9]*; corrected variance t CI: 90%; df: 3$" c5.nii.rsa.1D ||
  { echo "FAIL dual_bootstrap header"; fail=1; }
has c5.nii.rsa.1D "scale: Fisher z (tanh endpoints)"
grep -q "cbootLo" c5.nii.rsa.1D && { echo "FAIL dual run has condition-bootstrap columns"; fail=1; }

# Condition bootstrap alone, joint regression (refits over each draw's pairs).
run c6.nii $B -model_joint -cond_bootstrap 40 -quiet
"$PY" "$ORACLE" check "$W" c6.nii joint=1 cboot=40 || fail=1
grep -q "^# cond_bootstrap: 40   groups: 6   usable: [0-9]*   percentile CI: 95%$" c6.nii.rsa.1D || { echo "FAIL cond_bootstrap header"; fail=1; }
"$PY" "$ORACLE" bricks "$W" c6.nii 10,cat_cbootLo@6,grad_cbootHi@9 || fail=1

# Dual intervals of joint coefficients.
run c7.nii $B -model_joint -bootstrap 30 -cond_bootstrap 30 -quiet
"$PY" "$ORACLE" check "$W" c7.nii joint=1 boot=30 cboot=30 || fail=1
has c7.nii.rsa.1D "scale: standardized beta"

# Subject-indexed model series: paired sign flips with condition-bootstrap
# intervals, and the leave-one-out template mode (condition null forced).
mkdir -p mss
"$PY" - <<'PYEOF' || exit 1
import numpy as np
rng = np.random.default_rng(5)
rows = ["Subj Time ModelFile"]
cat = np.array([0, 0, 0, 1, 1, 1])
for s in range(6):
    for t, lab in enumerate(["early", "mid", "late"]):
        a = rng.random((6, 6)) + (t == 1) * 2.0 * (cat[:, None] != cat[None, :])
        a = (a + a.T) / 2
        np.fill_diagonal(a, 0)
        np.savetxt("mss/m%d_%d.1D" % (s, t), a, fmt="%.6f")
        rows.append("sub%d %s m%d_%d.1D" % (s, lab, s, t))
open("mss/man.txt", "w").write("\n".join(rows) + "\n")
PYEOF
run ser1.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -seed 3 -model_series_subjects paired mss/man.txt -cond_bootstrap 30
"$PY" "$ORACLE" series "$W" ser1.nii mss/man.txt mode=paired cboot=30 || fail=1
has err.txt "Quorrel: model 't0001' is a subject-indexed dissimilarity RDM;"
has err.txt "paired subject-specific primary effects with joint time x space FDR/FWE"
run ser3.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -seed 3 -model_series_subjects paired mss/man.txt -bootstrap 30 -quiet
"$PY" "$ORACLE" series "$W" ser3.nii mss/man.txt mode=paired boot=30 || fail=1
# (a manifest named without a directory resolves its paths against ".")
sed 's# \(m[0-9]\)# mss/\1#' mss/man.txt > man.txt
run ser2.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -seed 3 -model_series_subjects loo man.txt -quiet
"$PY" "$ORACLE" series "$W" ser2.nii man.txt mode=loo || fail=1
has ser2.nii.rsa.1D "# null     : condition labels (fixed observed subjects)"

# Option errors that need the loaded inputs (stages 2 and 3).  One subject's
# matrix whose dissimilarities are all equal would enter at r 0 everywhere.
"$PY" -c 'import numpy as np; a = np.ones((6, 6)); np.fill_diagonal(a, 0); np.savetxt("mss/flat.1D", a, fmt="%g")'
sed 's# m2_1.1D# flat.1D#' mss/man.txt > mss/flatman.txt
printf 'a\na\nb\nb\na\nb\n' > two.txt
printf 'a\nb c\n' > words.txt
printf 'a\nb\nc\nd\ne\n' > five.txt
printf 'a\nb\nc\nd\ne\nf\ng\n' > seven.txt
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" -prefix err.nii > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: cannot open -cond_group file 'none.txt'|$B -cond_bootstrap 20 -cond_group none.txt
Quorrel: cannot build condition-bootstrap samples|$B -cond_bootstrap 20 -cond_group none.txt
Quorrel: -cond_group 'two.txt' defines only 2 groups; need at least 3|$B -cond_bootstrap 20 -cond_group two.txt
Quorrel: -cond_group 'words.txt' needs one label per line|$B -cond_bootstrap 20 -cond_group words.txt
Quorrel: -cond_group 'five.txt' has 5 labels; need 6 (one per condition)|$B -cond_bootstrap 20 -cond_group five.txt
Quorrel: -cond_group 'seven.txt' has more than 6 condition labels|$B -cond_bootstrap 20 -cond_group seven.txt
Quorrel: classic -classic_null subjects tests paired superiority, not a sharp alignment null;|$B -model_contrast cat-grad -contrast_hypothesis alignment
Quorrel: the shared condition-label contrast null does not test equal nonzero model performance;|$B -model_contrast cat-grad -contrast_hypothesis superiority -classic_null conditions
Quorrel: -model_series_subjects matrix 'mss/flat.1D' (Subj sub2, Time mid) is constant:|-mode RSA -mask atlas.nii -dataTableFile wide.txt -seed 3 -model_series_subjects paired mss/flatman.txt
EOT

[ $fail = 0 ] && echo "quorrel classic2: all checks passed"
exit $fail
