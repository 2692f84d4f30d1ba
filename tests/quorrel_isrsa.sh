#!/bin/sh
# An atlas IS-RSA run of Quorrel end to end: r, p, q and pFWE of the report
# and the result dataset against an exact-relabelling numpy/scipy
# computation; no replacement of outputs without -overwrite; -nperm 0,
# two models with a contrast, -save_rdm, non-finite input data, and data in
# SI units and near 1e9.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py
W=$(mktemp -d /tmp/quorrel_isrsa_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -seed 11"

"$BIN" $RUN -prefix res.nii > out.txt 2> err.txt || { echo "FAIL run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" res.nii || fail=1
grep -q "using 720 relabelings (from -nperm 5000)" err.txt || { echo "FAIL relabeling notice"; fail=1; }
grep -q "Quorrel completed in" err.txt || { echo "FAIL completion line"; fail=1; }
grep -q "in simulated null studies" err.txt && { echo "FAIL level warning without a joint test"; fail=1; }

# Existing outputs are kept without -overwrite (checked before any work).
cp res.nii.rsa.1D keep.1D
"$BIN" $RUN -prefix res.nii -nperm 10 > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "already exists" err.txt || { echo "FAIL existing report: status $rc"; cat err.txt; fail=1; }
cmp -s keep.1D res.nii.rsa.1D || { echo "FAIL existing report was changed"; fail=1; }
rm res.nii.rsa.1D
"$BIN" $RUN -prefix res.nii -nperm 10 > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "output dataset ./res.nii already exists" err.txt || { echo "FAIL existing dataset: status $rc"; cat err.txt; fail=1; }
[ -e res.nii.rsa.1D ] && { echo "FAIL report written although the dataset was refused"; fail=1; }
"$BIN" $RUN -prefix res.nii -overwrite -quiet > out.txt 2> err.txt || { echo "FAIL -overwrite run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" check "$W" res.nii || fail=1

# -nperm 0: no pfwe column, p and q are -1, the Fisher-z sub-brick is FZ.
"$BIN" $RUN -prefix np0.nii -nperm 0 -quiet > out.txt 2> err.txt || { echo "FAIL -nperm 0 run"; cat err.txt; fail=1; }
grep -q "pfwe" np0.nii.rsa.1D && { echo "FAIL -nperm 0 report has pfwe"; fail=1; }
grep -v '^#' np0.nii.rsa.1D | awk '$5 != -1 || $6 != -1 {bad=1} END {exit bad}' || { echo "FAIL -nperm 0 p/q not -1"; fail=1; }
grep -q "random seed" err.txt && { echo "FAIL seed line with -seed"; fail=1; }

# Two models, a contrast and matrix files; the command-line table.
"$BIN" -mask atlas.nii -dataTable Subj score group InputFile sub0 1.5 a s0.nii sub1 3 b s1.nii sub2 2.25 a s2.nii \
  sub3 7 b s3.nii sub4 4.5 b s4.nii sub5 5 a s5.nii -model sc score:absdiff -model grp group:match \
  -model_contrast sc-grp -contrast_hypothesis alignment -save_rdm sv -prefix two.nii -nperm 100 -seed 5 \
  > out.txt 2> err.txt || { echo "FAIL two-model run"; cat err.txt; fail=1; }
for f in sv_model_sc.1D sv_model_grp.1D sv_roi0001.1D sv_roi0002.1D sv_roi0004.1D; do
  [ -s $f ] || { echo "FAIL missing $f"; fail=1; }
done
grep -q "sc_r .*grp_r .*sc-grp_diff" two.nii.rsa.1D || { echo "FAIL two-model report columns"; fail=1; }
grep -q "# contrast hypothesis: alignment" two.nii.rsa.1D || { echo "FAIL contrast header"; fail=1; }
"$PY" - <<'EOF' || fail=1
import numpy as np
m = np.loadtxt("sv_model_sc.1D")
s = np.array([1.5, 3, 2.25, 7, 4.5, 5])
if np.max(np.abs(m - np.abs(s[:, None] - s[None, :]))) > 1e-4:
    print("FAIL absdiff model file"); raise SystemExit(1)
g = np.loadtxt("sv_model_grp.1D")
lab = np.array(list("abab" "ba"))
if np.any(g != (lab[:, None] == lab[None, :])):
    print("FAIL match model file"); raise SystemExit(1)
rows = [l.split() for l in open("two.nii.rsa.1D") if not l.startswith("#")]
for r in rows:
    # sc, a distance against correlations, enters the contrast as -r.
    if abs(-float(r[3]) - float(r[7]) - float(r[11])) > 2e-5:
        print("FAIL contrast diff is not -r_sc - r_grp:", r); raise SystemExit(1)
EOF

# Joint regression of two models (standardised weights against numpy).
"$BIN" $RUN -model grp group:match -model_joint -metric pearson -nperm 50 -prefix jt.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL joint run"; cat err.txt; fail=1; }
grep -q "# models   : joint regression" jt.nii.rsa.1D || { echo "FAIL joint header"; fail=1; }
"$PY" "$ORACLE" joint "$W" jt.nii || fail=1

# -ortvec: the model beside the score's difference and sum; p and pfwe
# judge every relabelling by the model's partial correlation.
"$BIN" -mask atlas.nii -dataTableFile table.txt -model grp group:match -ortvec score -metric pearson -seed 5 \
  -prefix ov.nii -quiet > out.txt 2> err.txt || { echo "FAIL ortvec run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" ortvec "$W" ov.nii || fail=1
# At so few subjects the family-wise p over-rejected a true null: the run says by how much.
grep -q "WARNING: Quorrel: in simulated null studies of 8 subjects beside 1 -ortvec column this test" err.txt &&
  grep -q "rejected at 0.05 in up to 0.053 of tests and 0.067 of family-wise tests" err.txt ||
  { echo "FAIL ortvec level warning"; cat err.txt; fail=1; }

# A two-column profile model: 1 - d/max(d) of the standardised columns.
"$PY" -c "
rows = [l.split() for l in open('table.txt') if l.strip()]
rows[0].insert(2, 'age')
for k, r in enumerate(rows[1:]): r.insert(2, str([30, 41, 25, 52, 38, 47][k]))
open('t2.txt', 'w').write(''.join(' '.join(r) + '\\n' for r in rows))"
"$BIN" -mask atlas.nii -dataTableFile t2.txt -model pe score,age:euclid -model pm score,age:mahal -save_rdm pf \
  -nperm 20 -seed 2 -prefix pf.nii > out.txt 2> err.txt || { echo "FAIL profile run"; cat err.txt; fail=1; }
grep -q "score+age:mahal' -- 2 measures, effective rank 2" err.txt || { echo "FAIL mahal notice"; fail=1; }
"$PY" - <<'EOF2' || fail=1
import numpy as np
x = np.array([[1.5, 3, 2.25, 7, 4.5, 5], [30, 41, 25, 52, 38, 47]]).T
z = (x - x.mean(0)) / x.std(0)
d = np.sqrt(((z[:, None, :] - z[None, :, :]) ** 2).sum(-1))
if np.max(np.abs(np.loadtxt("pf_model_pe.1D") - (1 - d / d.max()))) > 1e-4:
    print("FAIL euclid profile model"); raise SystemExit(1)
EOF2
"$BIN" -mask atlas.nii -dataTableFile t2.txt -model pe score,age:nn -prefix pf2.nii > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "must use rule 'euclid'" err.txt || { echo "FAIL profile rule: $rc"; fail=1; }

# Flattened voxel-pattern features.
"$BIN" $RUN -featuretype pattern -prefix pt.nii -quiet > out.txt 2> err.txt || { echo "FAIL pattern run"; cat err.txt; fail=1; }
grep -q "# mode     : IS-RSA (feature=pattern)" pt.nii.rsa.1D || { echo "FAIL pattern header"; fail=1; }
"$PY" "$ORACLE" pattern "$W" pt.nii || fail=1

# Errors of stage 2 stop before any output is written.
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" -prefix e2.nii > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || [ -e e2.nii.rsa.1D ]; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: -roi_sel '3' selected no ROIs from 'atlas.nii'|$RUN -roi_sel 3
Quorrel: can't open -mask dataset 'none.nii'|-mask none.nii -dataTableFile table.txt -model sc score:absdiff
Quorrel: -model refers to column 'nope', not in the data table|$RUN -model x nope:nn
Quorrel: unknown model rule 'bogus'.|$RUN -model x score:bogus
Quorrel: -model 'score' has no rule.|$RUN -model x score
Quorrel: data table column 'group' is not numeric, so a model|$RUN -model x group:nn
Quorrel: -model_contrast 'sc-zz' must be 'A-B' where A and B are|$RUN -model_contrast sc-zz
Quorrel: -metric corr_cov currently requires classic '-mode RSA' with|$RUN -metric corr_cov
Quorrel: -block column 'nope' is not in the data table|$RUN -block nope
Quorrel: -ortvec refers to column 'nope', not in the data table|$RUN -ortvec nope
Quorrel: the matrices would be only 3 x 3.|-mask atlas.nii -dataTable Subj score InputFile a 1 s0.nii b 2 s1.nii c 4 s2.nii -model sc score:absdiff
EOT

# A model from another modality's datasets, rebuilt at every ROI.
"$PY" -c "
import nibabel as nib, numpy as np
g = np.random.default_rng(3)
for k in range(6):
    a = np.asarray(nib.load('s%d.nii' % k).dataobj) + 0.5 * g.standard_normal((6, 5, 4, 12))
    im = nib.Nifti1Image(a.astype(np.float32), np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, 'm%d.nii' % k)
rows = [l.split() for l in open('table.txt') if l.strip()]
rows[0].insert(3, 'Other')
for k, r in enumerate(rows[1:]): r.insert(3, 'm%d.nii' % k)
open('tm.txt', 'w').write(''.join(' '.join(r) + '\\n' for r in rows))"
"$BIN" -mask atlas.nii -dataTableFile tm.txt -model_dset oth Other -seed 4 -prefix ds.nii -save_rdm dsr -progress line \
  > out.txt 2> err.txt || { echo "FAIL -model_dset run"; cat err.txt; fail=1; }
# one loading display, one step per input and per model dataset
grep -qF "Quorrel [3/5] Atlas ROI reduction: 12/12 datasets complete (100.0%)" err.txt ||
  { echo "FAIL loading display total"; grep "Atlas ROI" err.txt; fail=1; }
"$PY" "$ORACLE" dset "$W" ds.nii || fail=1
[ -e dsr_model_oth.1D ] && { echo "FAIL a location-varying model wrote a model file"; fail=1; }

# Commonality of two models.
"$BIN" $RUN -model grp group:match -model_commonality sc,grp -metric pearson -nperm 50 -prefix cm.nii -quiet \
  > out.txt 2> err.txt || { echo "FAIL commonality run"; cat err.txt; fail=1; }
grep -q "# commonality requests: 1 pairwise, 0 three-predictor" cm.nii.rsa.1D || { echo "FAIL commonality header"; fail=1; }
"$PY" "$ORACLE" commonality "$W" cm.nii || fail=1
"$BIN" $RUN -model_commonality sc,sc -prefix cm2.nii > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "must name two or three DISTINCT models" err.txt || { echo "FAIL repeated commonality model: $rc"; fail=1; }

# Split-half reliability (interleaved halves).
"$BIN" $RUN -noise_ceiling -nc_split interleave -nperm 20 -prefix nc.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL noise-ceiling run"; cat err.txt; fail=1; }
"$PY" "$ORACLE" reliability "$W" nc.nii || fail=1

# Representational connectivity with atlas ROI 4 as the seed: ROI 4 itself
# is excluded from the targets.
"$PY" -c "
import nibabel as nib, numpy as np
a = np.asarray(nib.load('atlas.nii').dataobj)
nib.save(nib.Nifti1Image(a, np.eye(4)), 'seed.nii')"
"$BIN" -mask atlas.nii -dataTableFile table.txt -seed_mask seed.nii -seed_roi 4 -seed 3 -prefix sd.nii \
  > out.txt 2> err.txt || { echo "FAIL seed run"; cat err.txt; fail=1; }
grep -q "seed ROI 4: 24 voxels/nodes; excluded 1 of 3" err.txt || { echo "FAIL seed notice"; cat err.txt; fail=1; }
grep -q "# seed ROI: value 4; label -; voxels/nodes 24" sd.nii.rsa.1D || { echo "FAIL seed header"; fail=1; }
"$PY" "$ORACLE" check "$W" sd.nii 4 || fail=1
"$BIN" -mask atlas.nii -dataTableFile table.txt -seed_mask seed.nii -prefix sd2.nii > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "selected 3 ROIs; seed connectivity" err.txt || { echo "FAIL seed without -seed_roi: $rc"; fail=1; }

# Exchangeability blocks: 2 groups of 3 subjects give 3! x 3! relabelings.
"$BIN" $RUN -block group -prefix blk.nii > out.txt 2> err.txt || { echo "FAIL -block run"; cat err.txt; fail=1; }
grep -q "using 36 relabelings (from -nperm 5000)" err.txt || { echo "FAIL -block relabeling count"; fail=1; }
grep -qx "# nperm    : 36   seed: 11   requested: 5000 (exact group enumerated)" blk.nii.rsa.1D || { echo "FAIL -block nperm header"; fail=1; }

# Zero frames as missing data (-zcensor): subject 3 lost frames 2 and 5.
mkdir z && cp table.txt atlas.nii s0.nii s1.nii s2.nii s4.nii s5.nii z/ && "$PY" -c "
import nibabel as nib, numpy as np
a = np.asarray(nib.load('s3.nii').dataobj).copy(); a[..., [2, 5]] = 0
im = nib.Nifti1Image(a, np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, 'z/s3.nii')"
(cd z && "$BIN" -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -zcensor -nperm 20 -seed 1 \
  -prefix zc.nii > out.txt 2> err.txt) || { echo "FAIL -zcensor run"; cat z/err.txt; fail=1; }
grep -q "ROI/searchlight 1 retained at least 10 of 12 TRs" z/err.txt || { echo "FAIL -zcensor notice"; fail=1; }
"$PY" "$ORACLE" zcensor "$W/z" zc.nii || fail=1

# Data in SI units (1e-13) and near 1e9 and beyond, whose float sums of
# squares a product cannot hold: r, p and pFWE as numpy gives them.
for sc in 1e-13 2e9 1e15; do
  mkdir "sc$sc" && cp table.txt atlas.nii "sc$sc/" && "$PY" -c "
import sys, nibabel as nib, numpy as np
for s in range(6):
    a = np.asarray(nib.load('s%d.nii' % s).dataobj, np.float64) * float(sys.argv[1])
    im = nib.Nifti1Image(a.astype(np.float32), np.eye(4)); im.header.set_slope_inter(1, 0)
    nib.save(im, 'sc%s/s%d.nii' % (sys.argv[1], s))" "$sc" || { echo "FAIL scaled fixture $sc"; fail=1; }
  (cd "sc$sc" && "$BIN" $RUN -prefix res.nii -quiet > out.txt 2> err.txt) || { echo "FAIL scale $sc run"; cat "sc$sc/err.txt"; fail=1; }
  "$PY" "$ORACLE" check "$W/sc$sc" res.nii || { echo "FAIL scale $sc against numpy"; fail=1; }
done

# A non-integer atlas label stops the run and names the mask and voxel.
"$PY" -c "
import nibabel as nib, numpy as np
a = np.asarray(nib.load('atlas.nii').dataobj).astype(np.float32); a[2, 0, 0] = 2.5
im = nib.Nifti1Image(a, np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, 'frac.nii')"
"$BIN" -mask frac.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -prefix fr.nii > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "Quorrel: atlas -mask '.*frac.nii' has non-integer label 2.5 at voxel/node 2" err.txt || { echo "FAIL fractional label: status $rc"; cat err.txt; fail=1; }
[ -e fr.nii.rsa.1D ] && { echo "FAIL report written after a fatal error"; fail=1; }
exit $fail
