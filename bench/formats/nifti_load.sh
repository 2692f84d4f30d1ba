#!/bin/sh
# Loads a 91x109x91x300 float32 NIfTI file (uncompressed and .nii.gz) with
# the dataset layer and with nibabel's get_fdata(dtype=float32), and prints
# both times.  Usage: nifti_load.sh BENCH_BINARY [WORKDIR]
set -e
BIN=${1:?usage: nifti_load.sh BENCH_BINARY [WORKDIR]}
WORK=${2:-$(mktemp -d /tmp/nifti_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
"$PY" - "$WORK" <<'PY'
import sys, os, numpy as np, nibabel as nib
work = sys.argv[1]
rng = np.random.default_rng(1)
data = rng.standard_normal((91, 109, 91, 300), dtype=np.float32)
img = nib.Nifti1Image(data, np.diag([-2.0, 2.0, 2.0, 1.0]))
for name in ('bold.nii', 'bold.nii.gz'):
    p = os.path.join(work, name)
    if not os.path.exists(p):
        nib.save(img, p)
PY
for f in bold.nii bold.nii.gz; do
  echo "== $f"
  "$BIN" "$WORK/$f" 3
  "$PY" - "$WORK/$f" <<'PY'
import sys, time, numpy as np, nibabel as nib
# nibabel maps an uncompressed file and reads it lazily; with mmap=False it
# reads everything, as our loader does.
for mm in (True, False):
    best = 1e30
    for r in range(3):
        t0 = time.perf_counter()
        d = nib.load(sys.argv[1], mmap=mm).get_fdata(dtype=np.float32)
        best = min(best, time.perf_counter() - t0)
    print('nibabel (mmap=%s) %.3f s  sum %.6e' % (mm, best, float(np.sum(d, dtype=np.float64))))
PY
done
