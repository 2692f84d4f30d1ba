#!/bin/sh
# The README demo: makes twenty synthetic subjects (NIfTI) with an effect in
# one block of the volume, runs a real Pammick one-sample permutation test
# on them, and shows where the result is and how to look at it.
# Usage: sh scripts/demo-run.sh BINDIR
set -e
BIN=${1:?usage: demo-run.sh BINDIR}
PY=/usr/bin/python3
DEMO=$(mktemp -d "${TMPDIR:-/tmp}/ornu_demo_XXXXXX")
echo "++ demo directory: $DEMO"
cd "$DEMO"
"$PY" - <<'PY'
import numpy as np, nibabel as nib
rng = np.random.default_rng(2026)
shape = (24, 28, 20)
aff = np.diag([3.0, 3.0, 3.0, 1.0])
aff[:3, 3] = [-36.0, -42.0, -30.0]
effect = np.zeros(shape, dtype=np.float32)
effect[6:12, 8:14, 6:11] = 1.0          # the planted effect
np.save('effect_region.npy', effect > 0)
for s in range(20):
    smooth = rng.standard_normal(shape).astype(np.float32)
    v = 0.6 * smooth + 0.4 * rng.standard_normal(shape).astype(np.float32) + effect
    nib.save(nib.Nifti1Image(v.astype(np.float32), aff), 'subj%02d_effect.nii.gz' % s)
print('++ made 20 subjects of %dx%dx%d voxels; effect in a 6x6x5 block' % shape)
PY
"$BIN/Pammick" -conditions 1 -cond_labels effect -stat onesample \
    -input 'subj*_effect.nii.gz' -mode random -niter 2000 -seed 1234567 \
    -prefix demo_result.nii.gz
echo
echo "++ result: $DEMO/demo_result.nii.gz"
echo "   six sub-bricks: effect_mean effect_t effect_p_unc effect_p_fwe effect_z_unc effect_z_fwe"
echo "   threshold effect_z_fwe (sub-brick 5); |z| > 1.96 is family-wise p < 0.05."
echo "++ look at it, for example with nibabel:"
LOOK="import nibabel as nib, numpy as np; d = np.asarray(nib.load('demo_result.nii.gz').dataobj); z = d.reshape(d.shape[:3] + (-1,))[..., 5]; r = np.load('effect_region.npy'); print('z_fwe max inside the effect region %.2f, outside %.2f; voxels with z_fwe > 1.96: %d of %d inside, %d outside' % (z[r].max(), z[~r].max(), (z[r] > 1.96).sum(), r.sum(), (z[~r] > 1.96).sum()))"
echo "   cd $DEMO && $PY -c \"$LOOK\""
"$PY" -c "$LOOK"
