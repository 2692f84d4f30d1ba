#!/bin/sh
# What a Quorrel run tells the user around its stages: the stage banners,
# the no-OpenMP notice and the version banner under -quiet and -progress off,
# the run summary, the -nperm 0 warning (also under -quiet) and the contrast
# list at the end of stage 3 (after the shared sets, before the location
# loop), the report's nperm line, the plotting hints (awk columns looked up
# in the written table, means recomputed from it: tests/quorrel_summary_oracle.py)
# and the completion line.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}/tests
SO=$SRC/quorrel_summary_oracle.py
W=$(mktemp -d /tmp/quorrel_summary_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
# One worker, so that the worker notice is the one-core line.
export ORNU_NUM_THREADS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_QUIET_STARTUP
cd "$W" && "$PY" "$SRC/quorrel_oracle.py" make "$W" || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -seed 11"
TWO="-model sc score:absdiff -model grp group:match"
BANNER="++ Quorrel: ORNU version=ORNU_26.3.04 (Nov  1 2026) [64-bit]"
OMP="Quorrel: this build has no OpenMP support; using one worker"

run() {  # run PREFIX ARGS...: one run that must succeed
  p=$1
  shift
  "$BIN" "$@" -prefix "$p" > out.txt 2> err.txt || { echo "FAIL run $p: status $?"; cat err.txt; fail=1; }
}
has() {  # has FILE LINE: a whole line
  grep -qxF -- "$2" "$1" || { echo "FAIL $1 lacks the line: $2"; fail=1; }
}
hasnot() {
  grep -qF -- "$2" "$1" && { echo "FAIL $1 has: $2"; fail=1; }
}
hasblock() {  # hasblock FILE TEXT: text (with \n escapes) appears verbatim
  "$PY" -c 'import sys; sys.exit(0 if sys.argv[2].encode().decode("unicode_escape") in open(sys.argv[1]).read() else 1)' \
    "$1" "$2" || { echo "FAIL $1 lacks the text: $2"; fail=1; }
}
before() {  # before FILE A B: the first line with A comes before the first with B
  a=$(grep -nF -- "$2" "$1" | head -1 | cut -d: -f1)
  b=$(grep -nF -- "$3" "$1" | head -1 | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ] || { echo "FAIL in $1: '$2' (line $a) not before '$3' (line $b)"; fail=1; }
}
same() {  # same FILE EXPECTED: the whole file
  printf '%b' "$2" > want.txt
  cmp -s "$1" want.txt || { echo "FAIL $1 differs:"; diff "$1" want.txt; fail=1; }
}

# Default run, two models and an alignment contrast.  The contrast list
# follows the run summary at the end of stage 3; the report gives the 720
# relabelings the group holds, and the -nperm asked for.
run a.nii $RUN $TWO -model_contrast sc-grp -contrast_hypothesis alignment
SUM="++ Quorrel: 6 x 6 matrices, 2 models, 720 permutations, models tested separately"
CON="++ Quorrel: contrast 'sc-grp' = sc - grp (shared-relabeling alignment)"
has err.txt "$SUM"
has err.txt "$CON"
before err.txt "$BANNER" "correlations among the models"
before err.txt "correlations among the models" "using 720 relabelings (from -nperm 5000)"
before err.txt "using 720 relabelings (from -nperm 5000)" "$SUM"
before err.txt "$SUM" "$CON"
before err.txt "$CON" "Quorrel [4/5] Inference"
[ "$(grep -c "contrast 'sc-grp' = " err.txt)" = 1 ] || { echo "FAIL the contrast list is not printed once"; fail=1; }
tail -1 err.txt | grep -qx '++ Quorrel completed in [0-9]*s' || { echo "FAIL completion line"; tail -2 err.txt; fail=1; }
has a.nii.rsa.1D "# nperm    : 720   seed: 11   requested: 5000 (exact group enumerated)"
head -4 out.txt > head.txt
same head.txt "Quorrel [1/5] Validating options and loading inputs...\nQuorrel [2/5] Building the atlas/searchlight domain...\nQuorrel [3/5] Preparing synchronized null and bootstrap work...\nQuorrel [5/5] Reducing FWE/FDR results and writing outputs...\n"
has err.txt "$OMP"
hasnot out.txt "$OMP"
"$PY" "$SO" hints out.txt a.nii r sc,grp || fail=1

# Singular counts, joint regression; bootstrap columns move the awk column
# of the second model (and the effect word is b).
run j.nii $RUN $TWO -model_joint -nperm 1 -bootstrap 20
has err.txt "++ Quorrel: 6 x 6 matrices, 2 models, 1 permutation, joint regression"
before err.txt "20 subject-bootstrap samples, 95% symmetric percentile CI" "6 x 6 matrices"
"$PY" "$SO" hints out.txt j.nii b sc,grp || fail=1

# One model with -ortvec nuisances: no scatter command.
run o.nii $RUN -model grp group:match -ortvec score -nperm 30
has err.txt "++ Quorrel: 6 x 6 matrices, 1 model, 30 permutations, separate + nuisances removed"
"$PY" "$SO" hints out.txt o.nii b grp || fail=1

# -nperm 0: the warning even under -quiet; there it comes after nothing but
# the version banner, which -quiet does not silence (ORNU_QUIET_STARTUP does).
WARN="*+ WARNING: Quorrel: -nperm 0 with IS-RSA does NO inference -- the dyads\n       are not independent, so there is no valid parametric\n       p/z.  p/q columns are -1 and the z sub-brick is an\n       uncalibrated Fisher-z effect map ('_FZ', not FIZT).\n       Use -nperm > 0 for any reportable statistic.\n"
run q0.nii $RUN $TWO -model_contrast sc-grp -contrast_hypothesis superiority -nperm 0 -quiet
same err.txt "$BANNER\n$WARN"
same out.txt ""
ORNU_QUIET_STARTUP=YES "$BIN" $RUN -model sc score:absdiff -nperm 0 -quiet -prefix q1.nii > out.txt 2> err.txt \
  || { echo "FAIL quiet start-up run"; fail=1; }
same err.txt "$WARN"
run n0.nii $RUN $TWO -model_contrast sc-grp -contrast_hypothesis superiority -nperm 0
SUM0="++ Quorrel: 6 x 6 matrices, 2 models, 0 permutations, models tested separately"
CON0="++ Quorrel: contrast 'sc-grp' = sc - grp (superiority point estimate; no inference)"
has err.txt "$SUM0"
has err.txt "$CON0"
hasblock err.txt "$SUM0\n$WARN$CON0\n"
has n0.nii.rsa.1D "# nperm    : 0   seed: 11"

# -quiet: no summary, no contrast list, no banners, hints or completion line;
# the warnings of a group below the size its limits were measured from stay.
run q.nii $RUN $TWO -model_contrast sc-grp -contrast_hypothesis superiority -nperm 20 -bootstrap 20 -quiet
SMALL="*+ WARNING: Quorrel: IS-RSA -bootstrap limits of a model's r were measured in simulated studies from 8 subjects; this group has 6 (at 6 subjects as few as 0.95 held the truth, and the limits were up to 2.1 times wider than needed)
*+ WARNING: Quorrel: IS-RSA -bootstrap limits of a -model_contrast difference were measured in simulated studies from 8 subjects; this group has 6 (at 6 subjects as few as 0.94 held the truth, and the limits were up to 2.2 times wider than needed)"
same err.txt "$BANNER\n$SMALL\n"
same out.txt ""

# -progress off: no banners, progress lines or completion line, but the
# notices (the no-OpenMP one on standard error) and the hints.
run p.nii $RUN $TWO -model_contrast sc-grp -contrast_hypothesis superiority -nperm 20 -progress off
has err.txt "$OMP"
hasnot out.txt "$OMP"
hasnot out.txt "Quorrel ["
hasnot err.txt "Quorrel ["
hasnot err.txt "completed in"
has err.txt "++ Quorrel: contrast 'sc-grp' = sc - grp (centered paired subject-bootstrap superiority)"
before err.txt "20 centered paired subject-bootstrap draws for IS-RSA superiority" "6 x 6 matrices, 2 models, 20 permutations"
"$PY" "$SO" hints out.txt p.nii r sc,grp || fail=1

# -save_rdm: heat-map commands for the fixed model and the first ROI; a
# dataset model varies by ROI.
awk 'NR == 1 {print $0, "Other"} NR > 1 {i = (NR - 1) % 6; print $0, "s" i ".nii"}' table.txt > table2.txt
run s.nii -mask atlas.nii -dataTableFile table2.txt -seed 11 -model sc score:absdiff -model_dset oth Other \
  -nperm 20 -save_rdm QQ
"$PY" "$SO" hints out.txt s.nii r sc,oth QQ sc || fail=1
[ -s QQ_model_sc.1D ] && [ -s QQ_roi0001.1D ] || { echo "FAIL -save_rdm files"; fail=1; }

"$PY" -c "
import numpy as np
s = np.array([1.5, 3, 2.25, 7, 4.5, 5])
np.savetxt('m0.1D', np.abs(s[:, None] - s[None, :]), fmt='%.6f')
np.savetxt('m1.1D', (s[:, None] - s[None, :]) ** 2, fmt='%.6f')
g = np.array([0, 1, 0, 1, 1, 0])
np.savetxt('m2.1D', (g[:, None] != g[None, :]).astype(float), fmt='%.1f')
open('series.txt', 'w').write('early m0.1D\nlate m1.1D\n')"

# Fitted-model superiority draws come before the location null.
run fs.nii $RUN -model_mat a m0.1D -model_mat b m1.1D -model_mat c m2.1D -metric pearson -model_fit fA=a,b \
  -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis superiority -nperm 800 -progress off
before err.txt "800 centered paired outer-subject bootstrap draws for fitted-model superiority" \
  "using 720 relabelings (from -nperm 800)"
before err.txt "using 720 relabelings (from -nperm 800)" "6 x 6 matrices, 3 models, 720 permutations, models tested separately"
hasnot err.txt "Quorrel: contrast 'fA-fB'"

# Model series: the summary names the time points; the hint is the long-form note.
run ms.nii $RUN -model_series series.txt -nperm 20
has err.txt "++ Quorrel: 6 x 6 matrices, 2 time points, 20 permutations;"
hasblock err.txt "++ Quorrel: 6 x 6 matrices, 2 time points, 20 permutations;\n       fixed-model primary effects with joint time x space FDR/FWE\n"
hasblock out.txt "\n++ Quorrel: -model_series output is in long time x ROI form in\n   ms.nii.rsa.1D; dataset bricks use t#### labels mapped to the\n   verbatim time labels in that table.\n\n"
hasnot out.txt "skerrow.py"

# Classic RSA: its contrast list also follows its run summary.
mkdir cl && cd cl && "$PY" "$SRC/quorrel_classic_oracle.py" make "$W/cl" > /dev/null || exit 1
run c.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_mat cat cat.1D -model_mat grad grad.1D -seed 3 \
  -model_contrast cat-grad -contrast_hypothesis superiority -nperm 100
before err.txt "matrices, 2 models, 64 permutations, models tested separately" \
  "++ Quorrel: contrast 'cat-grad' = cat - grad (paired sign-flip)"
before err.txt "++ Quorrel: contrast 'cat-grad' = cat - grad (paired sign-flip)" "Quorrel [4/5] Inference"
has c.nii.rsa.1D "# nperm    : 64   seed: 3   requested: 100 (exact group enumerated)"
"$PY" "$SO" hints out.txt c.nii r cat,grad || fail=1
run cb.nii -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_mat cat cat.1D -model_mat grad grad.1D -seed 3 \
  -cond_bootstrap 30 -nperm 0 -save_rdm CQ
"$PY" "$SO" hints out.txt cb.nii r cat,grad CQ || fail=1
cd "$W"

# Run-resolved runs report the rows of their relabelling set, noting an
# enumerated group; their own summary and warning are printed once.
mkdir rr && cd rr && "$PY" "$SRC/quorrel_runs_oracle.py" make "$W/rr" > /dev/null || exit 1
RR="-mask atlas.nii -dataTableFile table.txt -run_column run -model ag age:absdiff -run_model score:nn -run_factor movie
  -run_contrast XvY=movie:X-Y -run_analysis mean -seed 3"
run r1.nii $RR
has r1.nii.rsa.1D "# nperm    : 720   seed: 3   requested: 5000 (exact group enumerated)"
[ "$(grep -c "run-specific 6 x 6 matrices" err.txt)" = 1 ] || { echo "FAIL run-resolved summary not printed once"; fail=1; }
hasnot err.txt "6 x 6 matrices, 1 model"
run r2.nii $RR -nperm 100
has r2.nii.rsa.1D "# nperm    : 100   seed: 3"
run r0.nii $RR -nperm 0 -quiet
same err.txt "$BANNER\n*+ WARNING: Quorrel: -nperm 0 with run contrasts does NO inference -- the dyads\n       are not independent. p/q are -1; MEAN/run _FZ maps are\n       uncalibrated Fisher transforms and contrast _U maps are raw,\n       uncalibrated effect differences. Use -nperm > 0 for reporting.\n"
cd "$W"

[ $fail = 0 ] && echo "quorrel summary: all passed"
exit $fail
