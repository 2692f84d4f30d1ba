#!/bin/sh
# The checks of classic RSA, its condition long table and second-order
# IS-RSA: each case prints its message on standard error and exits with
# status 1 (a table of cases over small fixtures).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_classic_oracle.py
W=$(mktemp -d /tmp/quorrel_classic_err_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
"$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
lines = open("long.txt").read().splitlines()
head, rows = lines[0], lines[1:]
def write(name, rs, h=head):
    open(name, "w").write("\n".join([h] + rs) + "\n")
write("age.txt", [r.replace("sub1 21 condC", "sub1 22 condC") for r in rows])
write("missing.txt", [r for r in rows if not r.startswith("sub2 22 condD")])
write("dup.txt", rows + [r for r in rows if r.startswith("sub3 23 condA")])
write("other.txt", [r.replace("sub4 24 condB", "sub4 24 condZ") for r in rows])
write("nosubj.txt", rows, "name age cond InputFile")
write("five.txt", [r for r in rows if "condF" not in r])
write("brick6.txt", [r.replace("s0_c0.nii", "s0.nii") for r in rows])
write("nofile.txt", [r.replace("s5_c2.nii", "absent.nii") for r in rows])
write("one.txt", [r for r in rows if r.startswith("sub0 ")])
w = open("wide.txt").read().splitlines()
open("wide2.txt", "w").write("\n".join([w[0]] + [r.replace(".nii", "b2.nii") for r in w[1:]]) + "\n")
for s in range(6):
    v = np.asarray(nib.load("s%d.nii" % s).dataobj)[..., :2]
    nib.save(nib.Nifti1Image(v, np.eye(4)), "s%db2.nii" % s)
for name, lines in (("g2words.txt", ["a", "b c", "d", "e", "f", "g"]), ("g7.txt", list("abcdefg")),
                    ("g5.txt", list("abcde")), ("g2.txt", list("aaabbb"))):
    open(name, "w").write("\n".join(lines) + "\n")
a = np.asarray(nib.load("atlas.nii").dataobj).copy()
a[5, 4, 0] = 7  # a one-voxel ROI
nib.save(nib.Nifti1Image(a, np.eye(4)), "atlas7.nii")
EOF
fail=0
ORD="-condition_order condA,condB,condC,condD,condE,condF"
C="-mode RSA -mask atlas.nii -model_mat cat cat.1D -nperm 10 -seed 1"
L="$C -condition_column cond $ORD"
# expected message | arguments
. "$ORNU_SOURCE_ROOT/tests/lib/fatal_cases.sh"
fatal_cases <<EOT
** FATAL ERROR: Quorrel: -condition_column and -condition_order must be given together.|$C -dataTableFile long.txt -condition_column cond
       -condition_order is the row/column order of -model_mat.|$C -dataTableFile long.txt $ORD
Quorrel: -condition_column is the ordinary classic-RSA long-table|$L -dataTableFile long.txt -run_column age
Quorrel: -condition_column currently applies to traditional '-mode RSA'|-mask atlas.nii -dataTableFile long.txt -model sc age:absdiff -condition_column cond $ORD
Quorrel: -condition_column requires an explicit 'Subj' column|$C -dataTableFile nosubj.txt -condition_column cond $ORD
Quorrel: -condition_column 'kind' is not in the data table|$C -dataTableFile long.txt -condition_column kind $ORD
Quorrel: -condition_column must name a separate condition-label column|$C -dataTableFile long.txt -condition_column subj $ORD
Quorrel: -condition_column must name a separate condition-label column|$C -dataTableFile long.txt -condition_column InputFile $ORD
Quorrel: empty label in -condition_order 'condA,,condB'|$C -dataTableFile long.txt -condition_column cond -condition_order condA,,condB
Quorrel: empty label in -condition_order ',condA,condB'|$C -dataTableFile long.txt -condition_column cond -condition_order ,condA,condB
Quorrel: empty label in -condition_order 'condA,condB,'|$C -dataTableFile long.txt -condition_column cond -condition_order condA,condB,
Quorrel: -condition_order needs at least two comma-separated labels|$C -dataTableFile long.txt -condition_column cond -condition_order condA
Quorrel: duplicate condition 'condA' in -condition_order|$C -dataTableFile long.txt -condition_column cond -condition_order condA,condB,condA
dataTable (long.txt): unexpected cond 'condF' in row|$C -dataTableFile long.txt -condition_column cond -condition_order condA,condB,condC,condD,condE
dataTable (other.txt): unexpected cond 'condZ' in row|$L -dataTableFile other.txt
dataTable (dup.txt): duplicate key|$L -dataTableFile dup.txt
dataTable (missing.txt): incomplete Cartesian table; missing {Subj=sub2, cond=condD}|$L -dataTableFile missing.txt
Quorrel: column 'age' changes within Subj sub1 across conditions|$L -dataTableFile age.txt
       ('21' vs '22'). Only InputFile and cond may vary.|$L -dataTableFile age.txt
Quorrel: condition-table InputFile 's0.nii' (row|$L -dataTableFile brick6.txt
       resolves to 6 bricks; each row must resolve to exactly one|$L -dataTableFile brick6.txt
Quorrel: can't open InputFile 'absent.nii' (row|$L -dataTableFile nofile.txt
Quorrel: the matrices would be only 5 x 5.|$C -dataTableFile five.txt -condition_column cond -condition_order condA,condB,condC,condD,condE
Quorrel: classic-RSA -noise_ceiling needs at least 2 subjects so|$L -dataTableFile one.txt -noise_ceiling
Quorrel: '-classic_null subjects' needs at least 2 independent|$L -dataTableFile one.txt
Quorrel: -condition_metric applies only to second-order|$C -dataTableFile wide.txt -condition_metric corr
Quorrel: -featuretype rdm makes no sense with -mode RSA;|$C -dataTableFile wide.txt -featuretype rdm
Quorrel: second-order IS-RSA needs at least 3 conditions to form|-mask atlas.nii -dataTableFile wide2.txt -featuretype rdm -model sc score:absdiff
Quorrel: second-order IS-RSA condition-pattern RDMs need at|-mask atlas7.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff
       least 2 voxels per ROI/neighborhood; location 7 has 1.|-mask atlas7.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff
** ERROR: Quorrel: cannot open -cond_group file 'nogroups.txt'|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group nogroups.txt
** FATAL ERROR: Quorrel: cannot build condition-bootstrap samples|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group nogroups.txt
Quorrel: -cond_group 'g2words.txt' needs one label per line|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group g2words.txt
Quorrel: -cond_group 'g7.txt' has more than 6 condition labels|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group g7.txt
Quorrel: -cond_group 'g5.txt' has 5 labels; need 6 (one per condition)|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group g5.txt
Quorrel: -cond_group 'g2.txt' defines only 2 groups; need at least 3|$C -dataTableFile wide.txt -cond_bootstrap 20 -cond_group g2.txt
EOT

# An InputFile error of the long table names the row's subject and condition.
"$BIN" $L -dataTableFile nofile.txt > out.txt 2> err.txt
grep -qF "Quorrel: can't open InputFile 'absent.nii' (row" err.txt && grep -qF "Subj sub5, condition condC)" err.txt ||
  { echo "FAIL condition context of the InputFile error"; cat err.txt; fail=1; }
[ $fail = 0 ] && echo "quorrel classic errors: all cases passed"
exit $fail
