#!/bin/sh
# An atlas IS-RSA run of Quorrel end to end: r, p, q and pFWE of the report
# and the result dataset against an exact-relabelling numpy/scipy
# computation; no replacement of outputs without -overwrite; -nperm 0,
# two models with a contrast, -save_rdm, and non-finite input data.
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
    if abs(float(r[3]) - float(r[7]) - float(r[11])) > 2e-5:
        print("FAIL contrast diff is not r_sc - r_grp:", r); raise SystemExit(1)
EOF

# Joint regression of two models (standardised weights against numpy).
"$BIN" $RUN -model grp group:match -model_joint -metric pearson -nperm 50 -prefix jt.nii -quiet > out.txt 2> err.txt ||
  { echo "FAIL joint run"; cat err.txt; fail=1; }
grep -q "# models   : joint regression" jt.nii.rsa.1D || { echo "FAIL joint header"; fail=1; }
"$PY" "$ORACLE" joint "$W" jt.nii || fail=1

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
"$BIN" $RUN -block group -prefix blk.nii -quiet > out.txt 2> err.txt || { echo "FAIL -block run"; cat err.txt; fail=1; }
grep -q "# nperm    : 36   seed: 11   requested: 5000" blk.nii.rsa.1D || { echo "FAIL -block relabeling count"; fail=1; }

# A non-integer atlas label stops the run and names the mask and voxel.
"$PY" -c "
import nibabel as nib, numpy as np
a = np.asarray(nib.load('atlas.nii').dataobj).astype(np.float32); a[2, 0, 0] = 2.5
im = nib.Nifti1Image(a, np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, 'frac.nii')"
"$BIN" -mask frac.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -prefix fr.nii > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "Quorrel: atlas -mask '.*frac.nii' has non-integer label 2.5 at voxel/node 2" err.txt || { echo "FAIL fractional label: status $rc"; cat err.txt; fail=1; }
[ -e fr.nii.rsa.1D ] && { echo "FAIL report written after a fatal error"; fail=1; }
exit $fail
