#!/bin/sh
# Repeated-run tables of Quorrel (-run_column): every defect of the run
# options, of the subject-by-run crossing, of run factors and contrasts and
# of the run inputs stops the run with its message and status 1, before any
# output is written (a table of cases over variants of one long table).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_runs_oracle.py
W=$(mktemp -d /tmp/quorrel_runs_errors_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO OPENBLAS_NUM_THREADS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0

# Variants of table.txt (rows: sub0 r1..r3, sub1 r1..r3, ...; sub3 lists r3 first).
"$PY" - <<'EOF' || exit 1
import nibabel as nib, numpy as np
lines = open("table.txt").read().split("\n")
head, rows = lines[0], [l.split() for l in lines[1:] if l.strip()]
def find(s, run):
    return next(i for i, r in enumerate(rows) if r[0] == "sub%d" % s and r[1] == run)
def write(name, rs, h=head):
    open(name, "w").write(h + "\n" + "\n".join(" ".join(r) for r in rs) + "\n")
def edit(name, s, run, col, val):
    rs = [list(r) for r in rows]
    rs[find(s, run)][col] = val
    write(name, rs)
write("t_nosubj.txt", rows, head.replace("Subj", "Person"))
write("t_two.txt", [r for r in rows if r[0] in ("sub0", "sub1")])
edit("t_dup0.txt", 0, "r2", 1, "r1")
edit("t_unexp.txt", 1, "r3", 1, "r4")
edit("t_dup2.txt", 2, "r3", 1, "r2")
write("t_incomp.txt", [r for i, r in enumerate(rows) if i != find(5, "r3")])
edit("t_age.txt", 1, "r2", 3, "42")
edit("t_swap.txt", 2, "r1", 2, "Y")
write("t_onelev.txt", [r[:2] + ["X"] + r[3:] for r in rows])
write("t_onerun.txt", [r for r in rows if r[1] == "r1"])
edit("t_len.txt", 1, "r2", 5, "s0_r1.nii")
edit("t_missing.txt", 0, "r2", 5, "missing.nii")
edit("t_nonfin.txt", 4, "r2", 4, "nan")
write("t_short.txt", [r[:5] + ["short.nii" if r[1] == "r1" else r[5]] for r in rows])
write("t_dupcol.txt", [r[:5] + [r[4]] + r[5:] for r in rows], head.replace("score", "score score2"))
# score constant within each subject: only movie varies by run
first = {}
for r in rows: first.setdefault(r[0], r[4])
write("t_flat.txt", [r[:4] + [first[r[0]]] + r[5:] for r in rows])
a = np.asarray(nib.load("s0_r2.nii").dataobj).copy()
im = nib.Nifti1Image(a[..., :2].copy(), np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, "short.nii")
EOF

B="-mask atlas.nii -dataTableFile"
M="-model ag age:absdiff"
FC="-run_factor movie -run_contrast c=movie:X-Y"
S="-run_column run $FC -run_analysis separate -nperm 10 -seed 1"
X="-run_model score:nn"
# expected message | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  rm -f e.nii e.nii.rsa.1D
  "$BIN" "$@" -prefix e.nii > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || [ -e e.nii.rsa.1D ]; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: -run_factor/-run_contrast require -run_column|$B table.txt $M -run_factor movie
Quorrel: -run_contrast requires a declared -run_factor|$B table.txt $M -run_column run -run_contrast c=movie:X-Y
Quorrel: -run_factor was given without a -run_contrast|$B table.txt $M -run_column run -run_factor movie
Quorrel: duplicate -run_factor 'MOVIE'|$B table.txt $M -run_column run $FC -run_factor MOVIE
Quorrel: column 'score' cannot be both -run_factor metadata and a subject-varying -run_model|$B table.txt -run_column run -run_factor score -run_contrast c=score:1-2 -run_model score:nn
Quorrel: -run_model/-run_center require a repeated long table and -run_column|$B table.txt -run_model score:nn
Quorrel: -run_model 'score' must be COLUMN:NN or COLUMN:AnnaK|$S $B table.txt -run_model score
Quorrel: -run_model ':nn' must be COLUMN:NN or COLUMN:AnnaK|$S $B table.txt -run_model :nn
Quorrel: -run_model 'score:' must be COLUMN:NN or COLUMN:AnnaK|$S $B table.txt -run_model score:
Quorrel: Stage-3 -run_model rule 'euclid' is not supported; use NN or AnnaK|$S $B table.txt -run_model score:euclid
Quorrel: duplicate -run_model 'SCORE:NN'|$S $B table.txt -run_model score:nn -run_model SCORE:NN
Quorrel: -run_center column 'age' has no matching -run_model|$S $B table.txt -run_model score:nn -run_center age subject
Quorrel: duplicate -run_center for 'SCORE'|$S $B table.txt -run_model score:nn -run_center score subject -run_center SCORE subject
Quorrel: -run_column requires an explicit 'Subj' column|$S $B t_nosubj.txt $M
Quorrel: -run_column 'nope' is not in the data table|$B table.txt $M -run_column nope
Quorrel: -run_column must name a separate run-label column|$B table.txt $M -run_column subj
Quorrel: run-wise IS-RSA needs at least 3 subjects; found 2|$S $B t_two.txt $M
Quorrel: duplicate Subj/run row: Subj sub0, run r1|$S $B t_dup0.txt $M
Quorrel: Subj sub1 has unexpected run label 'r4'; all subjects|$S $B t_unexp.txt $M
       must have the same labeled runs as Subj sub0|$S $B t_unexp.txt $M
Quorrel: duplicate Subj/run row: Subj sub2, run r2|$S $B t_dup2.txt $M
Quorrel: incomplete repeated-run table: Subj sub5 is missing run r3|$S $B t_incomp.txt $M
Quorrel: column 'age' changes within Subj sub1 (run r2: '41' vs '42').|$S $B t_age.txt $M $X
Quorrel: column 'movie' changes within Subj sub0 (run r3: 'X' vs 'Y').|$B t_flat.txt $M -run_column run -model_joint
Quorrel: column 'score' changes within Subj sub0 (run r2:|$S $B table.txt $M
Quorrel: -run_factor column 'nope' is not in the data table|$B t_flat.txt $M -run_column run -run_factor movie -run_factor nope -run_contrast c=movie:X-Y
Quorrel: -run_factor 'RUN' must name run metadata, not Subj/InputFile/the run label|$B t_flat.txt $M -run_column run -run_factor movie -run_factor RUN -run_contrast c=movie:X-Y
Quorrel: -run_factor movie is not a run-level design: run r1 is 'X' for Subj sub0 but 'Y' for Subj sub2|$S $B t_swap.txt $M $X
Quorrel: -run_factor movie has only one level ('X')|$S $B t_onelev.txt $M $X
Quorrel: -run_contrast 'cXY' must be NAME=FACTOR:POSITIVE-NEGATIVE|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast cXY
Quorrel: -run_contrast '=movie:X-Y' must be NAME=FACTOR:POSITIVE-NEGATIVE|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast =movie:X-Y
Quorrel: -run_contrast 'c=' must be NAME=FACTOR:POSITIVE-NEGATIVE|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=
Quorrel: -run_contrast 'c=movie' needs FACTOR:POSITIVE-NEGATIVE|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie
Quorrel: -run_contrast 'c=:X-Y' needs FACTOR:POSITIVE-NEGATIVE|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=:X-Y
Quorrel: -run_contrast 'c=movie:X' needs two levels separated by '-'|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie:X
Quorrel: -run_contrast 'c=movie:-Y' needs two levels separated by '-'|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie:-Y
Quorrel: -run_contrast 'c=movie:X-' needs two levels separated by '-'|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie:X-
Quorrel: -run_contrast 'c=mov:X-Y' refers to undeclared -run_factor 'mov'|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=mov:X-Y
Quorrel: -run_contrast 'c': levels 'x' and 'X' must be distinct levels of movie|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie:x-X
Quorrel: -run_contrast 'c': levels 'X' and 'Z' must be distinct levels of movie|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast c=movie:X-Z
Quorrel: -run_contrast name 'mean' conflicts with a reserved/run summary label|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast mean=movie:X-Y
Quorrel: -run_contrast name 'R2' conflicts with a reserved/run summary label|$B t_flat.txt $M -run_column run -run_factor movie -run_contrast R2=movie:X-Y
Quorrel: duplicate -run_contrast name 'C'|$B t_flat.txt $M -run_column run $FC -run_contrast C=movie:Y-X
Quorrel: -run_contrast needs '-run_analysis separate' or '-run_analysis mean'|$B t_flat.txt $M -run_column run $FC
Quorrel: -run_analysis mean needs at least two labeled runs|$B t_onerun.txt $M -run_column run -run_analysis mean
Quorrel: -run_column currently supports '-null labels'. Timeshift/phase|$B t_flat.txt $M -run_column run $FC -run_analysis mean -null phase -nperm 50
Quorrel: -zcensor with -run_column needs a separately normalized,|$B t_flat.txt $M -run_column run $FC -zcensor
Quorrel: run normalization/analysis/model/design options need -run_column|$B table.txt $M -run_normalize demean
Quorrel: run length mismatch for run r2: Subj sub1 has 8 TRs; expected 10|$S $B t_len.txt $M $X
Quorrel: run-resolved IS-RSA needs at least 3 TRs per run; r1 has 2|$S $B t_short.txt $M $X
Quorrel: can't open InputFile 'missing.nii' (row 2, Subj sub0, run r2)|$S $B t_missing.txt $M $X
Quorrel: -run_model refers to column 'nope', not in the data table|$S $B t_flat.txt -run_model nope:nn
Quorrel: -run_model column 'movie' is not numeric|-mask atlas.nii -dataTableFile table.txt -run_column run -run_analysis mean -run_model movie:nn -run_model score:nn
Quorrel: non-finite run model value 'nan' in column 'score', row 14, Subj sub4|$S $B t_nonfin.txt -run_model score:nn
Quorrel: run r1 has indistinguishable joint model columns 'score_run_nn' and 'score2_run_nn' (r=1.000000)|$S $B t_dupcol.txt -run_model score:nn -run_model score2:annak -run_model score2:nn -model_joint -quiet
EOT
exit $fail

