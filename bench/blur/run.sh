#!/bin/sh
# Gaussian blur benchmark: a 256^3 float volume (1 mm voxels) blurred to
# FWHM 6 mm by our dataset-brick blur (direct convolution, and FFTs) beside
# scipy.ndimage.gaussian_filter with the same half-width, at 8 threads and
# at 1 thread (the thread settings reach numpy/scipy; our blur is
# single-threaded).  Prints the time ratios ours / scipy.
# Usage: bench/blur/run.sh BENCH_BINARY [N] [FWHM]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_blur)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [N] [FWHM]}
N=${2:-256}
FWHM=${3:-6}
PY=${ORNU_PYTHON:-/usr/bin/python3}
. "$(dirname "$0")/../blas_setup.sh"
OURS=$("$BIN" "$N" "$FWHM")
echo "$OURS"
secs() { echo "$OURS" | awk -v key="$1" '$1 == key { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { sub("seconds=", "", $i); print $i } }'; }
TFIR=$(secs blur_fir)
TFFT=$(secs blur_fft)
for th in 8 1; do
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" - "$N" "$FWHM" "$TFIR" "$TFFT" "$th" <<'PY'
import sys, time, math, numpy as np, scipy, scipy.ndimage as nd
n, fwhm, tfir, tfft, th = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
try:
    import threadpoolctl
    blas = ", ".join(f"{i['internal_api']} ({i['num_threads']} threads)" for i in threadpoolctl.threadpool_info())
except Exception:
    import os
    blas = "libblas.so.3 -> " + os.path.realpath("/usr/lib/x86_64-linux-gnu/libblas.so.3")
sigma = fwhm * 0.4246609
m = math.ceil(2.5 * sigma)                      # our direct half-width
v = np.random.default_rng(1).standard_normal((n, n, n), dtype=np.float32)
def best(fn, reps=3):
    b = 1e30
    for _ in range(reps):
        t0 = time.perf_counter(); fn(); b = min(b, time.perf_counter() - t0)
    return b
ts = best(lambda: nd.gaussian_filter(v, sigma, mode='mirror', truncate=(m + 0.25) / sigma))
print(f"scipy {scipy.__version__} [{th} threads; BLAS: {blas}]")
print(f"  gaussian_filter scipy={ts:.6f}s ours_fir={tfir:.6f}s ratio(ours/scipy)={tfir / ts:.2f}"
      f"  ours_fft={tfft:.6f}s ratio(ours/scipy)={tfft / ts:.2f}")
PY
done
