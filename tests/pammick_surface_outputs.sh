#!/bin/sh
# Pammick on surface data and on one-row grids: GIFTI inputs read on many
# threads give the same result every time; an output name the result cannot
# be written as is refused before the permutations, naming the name; a
# surface result is a surface dataset or 1-D text; a name ending in .nii is
# a NIfTI file also for a grid of one row.
set -u
PAMMICK_TEST=surface_outputs
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
rng = np.random.default_rng(7)
for i in range(10):
    v = (rng.normal(size=3000) + 0.4).astype(np.float32)
    enc = ['B64GZ', 'B64BIN', 'ASCII'][i % 3]
    nib.save(GiftiImage(darrays=[GiftiDataArray(v, datatype='NIFTI_TYPE_FLOAT32', encoding=enc)]), 'v%d.gii' % i)
    nib.save(nib.Nifti1Image(v[:50].reshape(50, 1, 1), np.eye(4)), 'row%d.nii' % i)
PY
GI="v0.gii v1.gii v2.gii v3.gii v4.gii v5.gii v6.gii v7.gii v8.gii v9.gii"
RO="row0.nii row1.nii row2.nii row3.nii row4.nii row5.nii row6.nii row7.nii row8.nii row9.nii"
RUN="-conditions 1 -stat onesample -mode random -niter 200 -seed 5"

# Many threads reading GIFTI at once: every run succeeds with one result.
for k in 1 2 3 4; do
  ORNU_NUM_THREADS=8 "$BIN" $RUN -input $GI -prefix t$k.1D > t$k.log 2>&1 || { echo "FAIL threaded GIFTI run $k"; tail -5 t$k.log; fail=1; }
done
for k in 2 3 4; do
  grep -v '^#' t1.1D > a.txt; grep -v '^#' t$k.1D > b.txt
  [ -s a.txt ] && cmp -s a.txt b.txt || { echo "FAIL threaded GIFTI run $k differs"; fail=1; }
done

# Output names surface results cannot be written as.
for pfx in out.nii out.nii.gz out out.gii; do
  "$BIN" $RUN -input $GI -prefix $pfx > bad.log 2>&1
  rc=$?
  if [ $rc != 1 ] || ! grep -qF "output '$pfx'" bad.log || grep -q "relabelings complete" bad.log; then
    echo "FAIL output name $pfx: status $rc"; cat bad.log; fail=1
  fi
  ls $pfx* > /dev/null 2>&1 && { echo "FAIL output name $pfx wrote a file"; fail=1; }
done
"$BIN" $RUN -input $GI -prefix surf.zarl.dset > surf.log 2>&1 || { echo "FAIL surface dataset output"; cat surf.log; fail=1; }
grep -q "<ORNU_dataset" surf.zarl.dset 2>/dev/null || { echo "FAIL surf.zarl.dset is not a surface dataset"; fail=1; }
"$BIN" $RUN -input $RO -prefix row.gii > rowgii.log 2>&1
[ $? = 1 ] && grep -qF "output 'row.gii'" rowgii.log && ! grep -q "relabelings complete" rowgii.log ||
  { echo "FAIL GIFTI output of volume inputs not refused first"; cat rowgii.log; fail=1; }

# One row of voxels named .nii / .nii.gz: NIfTI files.
for pfx in rowa.nii rowb.nii.gz; do
  "$BIN" $RUN -input $RO -prefix $pfx > row.log 2>&1 || { echo "FAIL one-row run $pfx"; cat row.log; fail=1; }
  "$PY" -c "
import sys, nibabel as nib
im = nib.load('$pfx')
assert isinstance(im, nib.Nifti1Image), type(im)
assert im.shape[:3] == (50, 1, 1), im.shape
" || { echo "FAIL $pfx is not a NIfTI file of 50x1x1"; fail=1; }
done
# -pad_to_node d:DSET takes the largest node index of a surface dataset
# (the start-up's trace names the value) and pads the result to it; a
# dataset that cannot be opened is said so.
cat > far.zarl.dset <<'DSET'
<ORNU_dataset dset_type="Node_Bucket" self_idcode="PAD_TEST_FAR" ni_form="ni_group">
<SPARSE_DATA ni_type="int" ni_dimen="2" data_type="Node_Bucket_data">
1
1
</SPARSE_DATA>
<INDEX_LIST ni_type="int" ni_dimen="2" data_type="Node_Bucket_node_indices">
5
3999
</INDEX_LIST>
</ORNU_dataset>
DSET
ORNU_TRACE=yes "$BIN" $RUN -input $GI -prefix padded.zarl.dset -pad_to_node d:far.zarl.dset > pad.log 2>&1 ||
  { echo "FAIL -pad_to_node d:far.zarl.dset"; cat pad.log; fail=1; }
grep -qx "d: pad_to_node 3999" pad.log || { echo "FAIL -pad_to_node d: did not read node 3999"; cat pad.log; fail=1; }
grep -aq 'ni_dimen="4000"' padded.zarl.dset || { echo "FAIL padded.zarl.dset does not hold nodes 0..3999"; fail=1; }
# 1-D text is padded too: the result's 3000 rows, then zeros up to node 3999.
"$BIN" $RUN -input $GI -prefix padded.1D -pad_to_node 3999 > pad1d.log 2>&1 || { echo "FAIL -pad_to_node to .1D"; cat pad1d.log; fail=1; }
grep -v '^#' padded.1D > p.txt
{ [ "$(wc -l < p.txt)" = 4000 ] && head -3000 p.txt | cmp -s - a.txt && ! tail -1000 p.txt | grep -qv '^ 0 0 0 0 0 0$'; } ||
  { echo "FAIL padded.1D is not the result padded with zero rows to node 3999"; fail=1; }
"$BIN" $RUN -input $GI -prefix nopad.1D -pad_to_node d:missing.zarl.dset > nopad.log 2>&1
grep -qF "Could not load dset missing.zarl.dset to determine padding" nopad.log ||
  { echo "FAIL -pad_to_node d: on a missing dataset"; cat nopad.log; fail=1; }
[ $fail = 0 ] && echo "all surface output checks passed"
exit $fail
