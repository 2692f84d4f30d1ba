#!/bin/sh
# Quorrel's analysis domain, seed ROI, models and subject inputs on the
# ordinary data-table path: every refused input stops with its exact message
# (continuation lines included) and status 1, a table of cases.  Non-finite
# values reach the program through native-format and 1-D datasets (the NIfTI
# reader zeroes them on load), and the first one in brick-major order is
# named.  Then the information lines and warnings of runs that go on.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}/tests
W=$(mktemp -d /tmp/quorrel_input_checks_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$SRC/quorrel_input_fixtures.py" make "$W" || exit 1
D=$(pwd -P)
fail=0

# The whole text (\n for continuation lines) must appear in err.txt.
contains() {
  printf '%b' "$1" > want.txt
  "$PY" -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' want.txt err.txt
}

S="-nperm 0 -seed 1 -prefix o -overwrite"
M="-model a score:absdiff $S"
A="-mask atlas.nii -dataTableFile"
sed 's/n2+orig/n0+orig/' native.txt > native4.txt
# A map of one sub-brick per subject (its first time point) for -model_dset.
"$PY" -c '
import nibabel as nib, numpy as np, sys
for s in range(6):
    im = nib.load("s%d.nii" % s)
    x = np.asarray(im.dataobj, dtype=np.float32)[..., 0]
    nib.save(nib.Nifti1Image(x, im.affine), "m1_%d.nii" % s)
' || exit 1
awk 'NR == 1 { print $0 " Mod"; next } { print $0 " m1_" NR - 2 ".nii" }' table.txt > mod1.txt
# expected message | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! contains "** FATAL ERROR: $want\n"; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: can't open -mask dataset 'nosuch.nii'|-mask nosuch.nii -dataTableFile table.txt $M
Quorrel: atlas -mask '$D/atlas25.nii' has non-integer label 2.5 at voxel/node 119|-mask atlas25.nii -dataTableFile table.txt $M
Quorrel: atlas -mask 'atlas25.nii atlas.nii' has non-integer label 2.5 at voxel/node 119|-mask 'atlas25.nii atlas.nii' -dataTableFile table.txt $M
Quorrel: -mask './maskinf.1D' has a non-finite value at voxel/node 2|-mask maskinf.1D -dataTableFile oned.txt $M
Quorrel: -mask './nanmask+orig.HEAD' has a non-finite value at voxel/node 104|-mask nanmask+orig.HEAD -dataTableFile native.txt -searchlight 1 $M
Quorrel: -roi_sel '3' selected no ROIs from 'atlas.nii'|$A table.txt -roi_sel 3 $M
Quorrel: -mask dataset 'empty.nii' has no positive values|-mask empty.nii -dataTableFile table.txt $M
Quorrel: -mask 'empty.nii' has no non-zero voxels|-mask empty.nii -dataTableFile table.txt -searchlight 1 $M
Quorrel: -surf is only used with -searchlight (geodesic radius)|$A table.txt -surf s.gii $M
Quorrel: -surf (geodesic surface searchlight) needs a build with\n       surface support: compile with -DUSE_PLIV and link libPLIV.|$A table.txt -surf s.gii -searchlight 2 $M
Quorrel: can't open -seed_mask dataset 'nosuch.nii'|$A table.txt -seed_mask nosuch.nii $S
Quorrel: -seed_mask 'seed2_02.nii' must match the target mask/data grid|$A table.txt -seed_mask seed2_02.nii $S
Quorrel: seed ROI 7 in 'seed1.nii' has only 1 voxel/node; need at least\n       2 features for the complete RSA metric set.|$A table.txt -seed_mask seed1.nii $S
Quorrel: -seed_mask 'seedtwo.nii' selected 2 ROIs; seed connectivity\n       needs exactly one. Add '-seed_roi VALUE' to select it.|$A table.txt -seed_mask seedtwo.nii $S
Quorrel: -seed_mask 'seedtwo.nii' / -seed_roi selected no positive ROI|$A table.txt -seed_mask seedtwo.nii -seed_roi 9 $S
Quorrel: -seed_mask 'empty.nii' selected no positive ROI|$A table.txt -seed_mask empty.nii $S
Quorrel: every target ROI/searchlight overlaps seed ROI 9.\n       Seed-to-self/shared-feature cells are excluded; provide\n       a target -mask with at least one non-overlapping location.|$A table.txt -seed_mask seedall.nii $S
Quorrel: can't open InputFile 'nosuch.nii' (row 5, Subj sub4)\n       (a relative InputFile is taken from the working folder '$D')|$A missing.txt $M
Quorrel: 'big.nii' has 140 voxels but the -mask has 120|$A bigrow.txt $M
Quorrel: 'short.nii' has 11 sub-bricks but 's0.nii' has 12.\n       All inputs must have the same number.|$A shortrow.txt $M
Quorrel: IS-RSA mean features need a time series, but the inputs\n       have only 2 sub-bricks|$A tworows.txt $M
Quorrel: second-order IS-RSA needs at least 3 conditions to form\n       an RDM triangle, but the inputs have 2|$A tworows.txt -featuretype rdm $M
Quorrel: second-order IS-RSA condition-pattern RDMs need at\n       least 2 voxels per ROI/neighborhood; location 5 has 1.|-mask atlas1v.nii -dataTableFile table.txt -featuretype rdm $M
Quorrel: -min_shift 6 leaves fewer than two permitted circular\n       offsets for a 12-TR series.  Need 2*K < 12.|$A table.txt -model a score:absdiff -null timeshift -nperm 20 -min_shift 6 -prefix o
Quorrel: the matrices would be only 5 x 5.  With so few items\n       the permutation test has almost no resolution and the\n       correlation is not interpretable.  Need at least 6.|$A five.txt $M
Quorrel: -model 'score' has no rule.  Write it as COLUMN:RULE,\n       e.g. -model my_model score:annak|$A models.txt -model p score $S
Quorrel: a multivariate -model 'score,other:nn' must use rule 'euclid'\n       or 'mahal'.  The rank rules (annak, nn) are only\n       defined for a single scalar column.|$A models.txt -model p score,other:nn $S
Quorrel: -model profile column 'nosuch' is not in the data table|$A models.txt -model p score,nosuch:euclid $S
Quorrel: -model profile column 'txt' is not numeric|$A models.txt -model p score,txt:EUCLID $S
Quorrel: multivariate -model needs at least two columns|$A models.txt -model p score,:euclid $S
Quorrel: unknown model rule 'bogus'.  Use annak, nn, euclid\n       absdiff, or match.|$A models.txt -model p score:bogus $S
Quorrel: -model refers to column 'nosuch', not in the data table|$A models.txt -model p nosuch:nn $S
Quorrel: data table column 'txt' is not numeric, so a model\n       matrix cannot be built from it|$A models.txt -model p txt:nn $S
Quorrel: -model column 'group' could not form a model RDM (match needs at least two distinct labels)|$A same.txt -model p group:match $S
Quorrel: non-finite model value 'nan' in column 'score', row 3, Subj sub2|$A nan.txt -model p score:nn $S
Quorrel: non-finite model value 'nan' in column 'score', row 3, Subj sub2|$A nan.txt -model p score,score:euclid $S
Quorrel: non-finite nuisance value 'nan' in column 'score', row 3, Subj sub2|$A nan.txt -model p group:match -ortvec score $S
Quorrel: -ortvec refers to column 'nosuch', not in the data table|$A models.txt -model p score:nn -ortvec nosuch $S
Quorrel: -ortvec column 'txt' is not numeric|$A models.txt -model p score:nn -ortvec txt $S
Quorrel: -model_dset refers to column 'nosuch', not in the data table|$A models.txt -model_dset d nosuch $S
Quorrel: -model_dset 'InputFile' is the InputFile column -- that would\n       just correlate the data with itself|$A models.txt -model_dset d InputFile $S
Quorrel: -model_dset 'Mod': can't open 'nosuch.nii' (row 2, Subj sub1)|$A modmiss.txt -model_dset d Mod $S
Quorrel: -model_dset 'Mod': 'big.nii' has 140 voxels but the -mask has 120|$A modbig.txt -model_dset d Mod $S
Quorrel: -model_dset 'Mod': 'm2b.nii' has a different number of\n       sub-bricks than the first one|$A modshort.txt -model_dset d Mod $S
Quorrel: -model_dset 'Mod' needs a time series of 3 sub-bricks or more\n       under -featuretype mean, but has only 2 sub-brick(s); maps of\n       fewer sub-bricks per subject are taken with -featuretype pattern|$A mod2.txt -model_dset d Mod $S
Quorrel: -model_dset 'Mod' needs a time series of 3 sub-bricks or more\n       under -featuretype mean, but has only 1 sub-brick(s); maps of\n       fewer sub-bricks per subject are taken with -featuretype pattern|$A mod1.txt -model_dset d Mod $S
Quorrel: -model_dset 'Mod' needs at least 3 conditions under\n       '-featuretype rdm', but has only 2 sub-brick(s)|$A mod2.txt -model_dset d Mod -featuretype rdm $S
Quorrel: non-finite neural data in './n2+orig.HEAD' (sub2): brick 2 (counted from 1) label t1, voxel/node 40|-mask natlas+orig.HEAD -dataTableFile native.txt $M
Quorrel: non-finite neural data in './n2+orig.HEAD' (sub2): brick 2 (counted from 1) label t1, voxel/node 40|-mask natlas+orig.HEAD -dataTableFile native.txt -featuretype pattern $M
Quorrel: non-finite neural data in './n4+orig.HEAD' (sub4): brick 6 (counted from 1) label #5, voxel/node 0|-mask natlas+orig.HEAD -dataTableFile native4.txt $M
Quorrel: non-finite seed neural data in './nseed5+orig.HEAD' (sub5): brick 8 (counted from 1) label t7, voxel/node 119|-mask natlas+orig.HEAD -dataTableFile nseed.txt -seed_mask natlas+orig.HEAD -seed_roi 4 $S
Quorrel: non-finite model dataset data in './nmod+orig.HEAD' (sub3): brick 1 (counted from 1) label #0, voxel/node 37|$A nmodel.txt -model_dset d Mod $S
Quorrel: non-finite neural data in './v3.1D' (sub3): brick 5 (counted from 1) label #4, voxel/node 5|-mask mask.1D -dataTableFile oned.txt $M
EOT

# Runs that go on: expected text | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 0 ] || ! contains "$want"; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
++ Quorrel: 60 searchlight spheres in 'atlas25.nii', 6 rows in the data table\n|-mask atlas25.nii -dataTableFile table.txt -searchlight 1 $M
++ Quorrel: 3 ROIs in 'atlasneg.nii', 6 rows in the data table\n|-mask atlasneg.nii -dataTableFile table.txt $M
++ Quorrel: 61 searchlight spheres in 'atlasneg.nii', 6 rows in the data table\n|-mask atlasneg.nii -dataTableFile table.txt -searchlight 1 $M
++ Quorrel: seed ROI 7: 2 voxels/nodes; excluded 1 of 3\n       target locations because they overlap the seed\n|$A table.txt -seed_mask seed2_005.nii $S
*+ WARNING: Quorrel: grid mismatch between -mask and 'shift.nii'\n|$A shiftrow.txt $M
*+ WARNING: Quorrel: -save_rdm is ignored under -searchlight (would write one matrix per voxel)\n|$A table.txt -searchlight 1 -save_rdm sv $M
++ Quorrel: searchlight neighborhood '1' = 7 voxels\n|$A table.txt -searchlight 1 $M
++ Quorrel: -loo: 3 model outputs share 2 distinct target/estimand families\n|$A models.txt -model x1 score:nn -model x2 score:euclid -model x3 score:annak -loo $S
*+ WARNING: Quorrel: -loo has no data-table -model target to predict\n       (model_mat and model_dset are skipped)\n|$A models.txt -model_mat mm mm.1D -loo -quiet $S
++ Quorrel: model 'p' (NN) -> positive means subjects closer in behavioral rank have more dissimilar brains\n|$A colon.txt -model p a:b:nn -neural_metric euclid $S
++ Quorrel: model 'p' -> positive means similar behavior goes with DISsimilar brains (a similarity mixed with a distance)\n|$A models.txt -model p score,,other:euclid -neural_metric euclid $S
++ Quorrel: model 'p' -> positive means similar behavior goes with similar brains\n|$A models.txt -model p score,,other:euclid $S
++ Quorrel: mean model correlations over 3 ROIs (vary per ROI) --\n|$A models.txt -model p score:nn -model_mat mm mm.1D -model_dset d Mod $S
++ Quorrel: wrote table o.rsa.1D\n|$A mod1.txt -model_dset d Mod -featuretype pattern $S
++ Quorrel: 3 ROIs in 'atlas.nii', 6 subjects x 2 runs (12 table rows);\n       subject order for -model_mat: sub0 sub1 sub2 sub3 sub4 sub5\n|$A runs.txt -run_column r -model a r:absdiff $S
EOT
# Selected labels the atlas does not hold are named once (0 is background,
# and a long list is cut after 20); a selection of labels it holds is not
# warned about.  The ROIs it holds are analysed.
W3="labels 3,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,... (36 in all)"
while IFS='|' read -r want rois args; do
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  n=$(grep -c -e "-roi_sel" err.txt)
  if [ $rc != 0 ] || ! contains "++ Quorrel: $rois ROIs in" || { [ -n "$want" ] && ! contains "*+ WARNING: Quorrel: $want\n"; } ||
    [ "$n" != "$([ -n "$want" ] && echo 1 || echo 0)" ]; then
    echo "FAIL [$args]: status $rc, $n -roi_sel lines, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
-roi_sel '0-4' names label 3, which -mask 'atlas.nii' does not hold: no ROI for it|3|$A table.txt -roi_sel 0-4 $M
-roi_sel '1-40' names $W3, which -mask 'atlas40.nii' does not hold: no ROI for them|4|-mask atlas40.nii -dataTableFile table.txt -roi_sel 1-40 $M
|3|$A table.txt -roi_sel 1,2,4 $M
EOT
# The same for the seed's selection: the label the seed mask holds is the
# seed, and the one it lacks is named.
"$BIN" $A table.txt -seed_mask atlas.nii -seed_roi 2,3 $S > out.txt 2> err.txt < /dev/null
rc=$?
[ $rc = 0 ] && contains "*+ WARNING: Quorrel: -seed_roi '2,3' names label 3, which -seed_mask 'atlas.nii' does not hold: no ROI for it\n" &&
  contains "++ Quorrel: seed ROI 2:" && [ "$(grep -c -e "-seed_roi" err.txt)" = 1 ] ||
  { echo "FAIL -seed_roi with a label the seed mask lacks: status $rc"; cat err.txt; fail=1; }
# The nuisance line (its text holds the table's separator).
for k in 1 2; do
  o2="-ortvec score"; [ $k = 1 ] && o2=""
  "$BIN" $A models.txt -model p score:nn -ortvec other $o2 $S > out.txt 2> err.txt
  [ $k = 1 ] && want="1 -ortvec nuisance -> 2 columns" || want="2 -ortvec nuisances -> 4 columns"
  contains "++ Quorrel: $want projected out (each removed as |diff| and sum)\n" || { echo "FAIL -ortvec line $k"; fail=1; }
done
# A searchlight seed removes every sphere that touches it (the centres
# at and next to its two voxels); the others keep their order.  -save_rdm
# under -searchlight writes no matrix, the seed's included.
"$BIN" $A table.txt -searchlight 1 -seed_mask seed2_005.nii -save_rdm sv $S > out.txt 2> err.txt
contains "++ Quorrel: seed ROI 7: 2 voxels/nodes; excluded 7 of 60\n       target locations because they overlap the seed\n" &&
  "$PY" -c '
import numpy as np, nibabel as nib
a = np.asarray(nib.load("atlas.nii").dataobj)
near = set()
for x, y, z in [(5, 4, 3), (4, 4, 3)]:
    for dx, dy, dz in [(0, 0, 0), (1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]:
        p = (x + dx, y + dy, z + dz)
        if all(0 <= p[i] < a.shape[i] for i in range(3)):
            near.add(p[0] + 6 * p[1] + 30 * p[2])
want = [int(v) for v in np.flatnonzero(a.ravel(order="F")) if v not in near]
got = [int(ln.split()[0]) for ln in open("o.rsa.1D") if ln.strip() and not ln.startswith("#")]
raise SystemExit(got != want)
' || { echo "FAIL searchlight seed exclusion"; cat err.txt; fail=1; }
ls sv* > /dev/null 2>&1 && { echo "FAIL -save_rdm under -searchlight wrote a file"; fail=1; }

# The model-correlation rows and their pair warning.
"$BIN" $A models.txt -model x1 score:nn -model x2 score:euclid -model x3 score:annak $S > out.txt 2> err.txt
contains "++ Quorrel: correlations among the models --\n         x1                         1.000   0.928   0.000\n" &&
  contains "*+ WARNING: Quorrel: 'x1' and 'x2' correlate at 0.928 -- they will\n       split their shared effect unpredictably\n" &&
  ! grep -q "'x1' and 'x3'\|'x2' and 'x3'" err.txt || { echo "FAIL model correlations"; cat err.txt; fail=1; }
"$BIN" $A models.txt -model x1 score:nn -model x3 score:annak -quiet $S > out.txt 2> err.txt
grep -q "correlat" out.txt err.txt && { echo "FAIL -quiet printed model correlations"; fail=1; }

# The domain line of a condition long table, and the sign message of the
# covariance-weighted comparators (run-wise input).
mkdir cl cx
(cd cl && "$PY" "$SRC/quorrel_classic_oracle.py" make . > /dev/null &&
  "$BIN" -mode RSA -mask atlas.nii -dataTableFile long.txt -condition_column cond \
    -condition_order condA,condB,condC,condD,condE,condF -model_mat cat cat.1D $S > ../out.txt 2> ../err.txt) || fail=1
contains "++ Quorrel: 3 ROIs in 'atlas.nii', 6 subjects x 6 conditions (36 table rows);\n       condition order for -model_mat: condA,condB,condC,condD,condE,condF\n" ||
  { echo "FAIL condition-table domain line"; cat err.txt; fail=1; }
# Same-data classic searchlights are warned about; IS-RSA ones are not.
(cd cl && "$BIN" -mode RSA -mask slmask.nii -searchlight 1 -dataTableFile wide.txt -model_mat cat cat.1D $S \
  > ../out.txt 2> ../err.txt)
contains "*+ WARNING: Quorrel: ordinary same-data classic-RSA searchlight.  Each\n       condition RDM is estimated and evaluated from the\n       same condition patterns; it is not cross-validated\n       and does not have crossnobis's unbiased zero point.\n       Prefer -runwiseTable when independent repeated\n       condition estimates are available.\n" ||
  { echo "FAIL classic searchlight warning"; cat err.txt; fail=1; }
"$BIN" $A table.txt -searchlight 1 $M > out.txt 2> err.txt
grep -q "same-data classic-RSA searchlight" err.txt && { echo "FAIL IS-RSA searchlight warned"; fail=1; }

# A condition-table row names its subject and condition when its data are
# not finite.
(cd cl && "$PY" "$SRC/quorrel_input_fixtures.py" native s2_c2.nii nc22 3 &&
  sed 's/ s2_c2.nii/ nc22+orig.HEAD/' long.txt > longnan.txt &&
  "$BIN" -mode RSA -mask atlas.nii -dataTableFile longnan.txt -condition_column cond \
    -condition_order condA,condB,condC,condD,condE,condF -model_mat cat cat.1D $S > ../out.txt 2> ../err.txt)
contains "** FATAL ERROR: Quorrel: non-finite neural data in './nc22+orig.HEAD' (Subj sub2, cond condC): brick 1 (counted from 1) label #0, voxel/node 3\n" ||
  { echo "FAIL condition-table non-finite data"; cat err.txt; fail=1; }
# A subject-indexed model series stops a covariance comparator first.
(cd cl && "$PY" -c '
import numpy as np
rows = ["Subj Time ModelFile"]
for s in range(6):
    for t in range(2):
        a = np.abs(np.subtract.outer(np.arange(6.0), np.arange(6.0))) + s + t
        np.fill_diagonal(a, 0)
        np.savetxt("mss_%d_%d.1D" % (s, t), a, fmt="%g")
        rows.append("sub%d t%d mss_%d_%d.1D" % (s, t, s, t))
open("man.txt", "w").write("\n".join(rows) + "\n")
' && "$BIN" -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_series_subjects paired man.txt -metric cosine_cov $S \
  > ../out.txt 2> ../err.txt)
contains "** FATAL ERROR: Quorrel: -metric cosine_cov does not yet support subject-indexed model\n       series; use pearson/spearman/ktaub/ktaua/rhoa.\n" ||
  { echo "FAIL covariance metric with a subject model series"; cat err.txt; fail=1; }
(cd cx && "$PY" "$SRC/quorrel_crossnobis_oracle.py" make . > /dev/null &&
  "$BIN" -mode RSA -mask atlas.nii -runwiseTable plain.txt -model_mat g model.1D -metric corr_cov $S > ../out.txt 2> ../err.txt) || fail=1
contains "++ Quorrel: model 'g' is interpreted as a dissimilarity RDM;\n       positive means matching representational geometry\n" ||
  { echo "FAIL corr_cov sign message"; cat err.txt; fail=1; }
# Held-subject fitting needs three subjects on the run-wise path too.
(cd cx && head -1 plain.txt > two.txt && grep "^sub[01] " plain.txt >> two.txt &&
  "$BIN" -mode RSA -mask atlas.nii -runwiseTable two.txt -model_mat g model.1D -model_mat h model.1D \
    -model_fit f=g,h -metric pearson $S > ../out.txt 2> ../err.txt)
contains "** FATAL ERROR: Quorrel: -model_fit needs at least 3 subjects for held-subject fitting\n" ||
  { echo "FAIL -model_fit with two run-wise subjects"; cat err.txt; fail=1; }
exit $fail
