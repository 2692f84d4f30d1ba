#!/bin/sh
# Loads a 91x109x91x300 float32 NIfTI file (uncompressed and .nii.gz) with
# the dataset layer (bench_nifti_load, brick statistics included) and with
# nibabel's get_fdata(dtype=float32), at 1 and 8 threads (OMP_NUM_THREADS),
# and prints both times, their ratio and the agreement (largest difference
# of the sub-brick sums).  Usage: nifti_load.sh BENCH_BINARY [WORKDIR]
# Run it under flock /tmp/bench.lock on a shared machine.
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
echo "load: $(uptime)"
for f in bold.nii bold.nii.gz; do
  for t in 1 8; do
    echo "== $f  OMP_NUM_THREADS=$t"
    ORNU_T=$(OMP_NUM_THREADS=$t "$BIN" "$WORK/$f" 3 "$WORK/sums.txt" | sed -n 's/^ornu \([0-9.]*\) s.*/\1/p')
    OMP_NUM_THREADS=$t "$PY" - "$WORK/$f" "$WORK/sums.txt" "$ORNU_T" <<'PY'
import sys, time, numpy as np, nibabel as nib
# The BLAS library numpy loaded, from this process's mappings.
blas = sorted({l.split()[-1] for l in open('/proc/self/maps') if 'blas' in l.lower() and '/' in l})
print('numpy %s BLAS: %s' % (np.__version__, ', '.join(blas) or 'none loaded'))
ornu_t = float(sys.argv[3])
sums = np.loadtxt(sys.argv[2])
# nibabel maps an uncompressed file and reads it lazily; with mmap=False it
# reads everything, as our loader does.
for mm in (True, False):
    best = 1e30
    for r in range(3):
        t0 = time.perf_counter()
        d = nib.load(sys.argv[1], mmap=mm).get_fdata(dtype=np.float32)
        best = min(best, time.perf_counter() - t0)
    ns = d.reshape(-1, d.shape[-1], order='F').astype(np.float64).sum(axis=0)
    print('ornu %.3f s  nibabel (mmap=%s) %.3f s  ratio nibabel/ornu %.2f  max |sum difference| %.3g'
          % (ornu_t, mm, best, best / ornu_t, float(np.max(np.abs(ns - sums)))))
PY
  done
done
