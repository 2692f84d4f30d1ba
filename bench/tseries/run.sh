#!/bin/sh
# Correlation benchmark beside numpy doing the same in one vectorised call,
# at 8 threads and at 1 thread (numpy's BLAS threads; our routines are
# single-threaded). Prints the time ratios ours / numpy.
# Usage: bench/tseries/run.sh BENCH_BINARY [NVOX] [NVOX_PAIRWISE]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_tseries)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [NVOX] [NVOX_PAIRWISE]}
NVOX=${2:-50000}
NPV=${3:-5000}
PY=${ORNU_PYTHON:-/usr/bin/python3}
. "$(dirname "$0")/../blas_setup.sh"
OURS=$("$BIN" "$NVOX" "$NPV")
echo "$OURS"
T1=$(echo "$OURS" | awk '/^reference_corr/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { sub("seconds=", "", $i); print $i } }')
T2=$(echo "$OURS" | awk '/^pairwise_corr/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { sub("seconds=", "", $i); print $i } }')
for th in 8 1; do
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" - "$NVOX" "$NPV" "$T1" "$T2" "$th" <<'PY'
import sys, time, numpy as np
nvox, npv, t1, t2, th = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
try:
    import threadpoolctl
    blas = ", ".join(f"{i['internal_api']} ({i['num_threads']} threads)" for i in threadpoolctl.threadpool_info())
except Exception:
    import os
    blas = "libblas.so.3 -> " + os.path.realpath("/usr/lib/x86_64-linux-gnu/libblas.so.3")
rng = np.random.default_rng(1)
X = rng.standard_normal((nvox, 300), dtype=np.float32)
r = rng.standard_normal(300, dtype=np.float32)
S = rng.standard_normal((npv, 20, 300), dtype=np.float32)
def best(fn, reps=3):
    b = 1e30
    for _ in range(reps):
        t0 = time.perf_counter(); fn(); b = min(b, time.perf_counter() - t0)
    return b
def ref_corr():
    Xc = X - X.mean(axis=1, keepdims=True)
    rc = r - r.mean()
    return (Xc @ rc) / np.sqrt((Xc * Xc).sum(axis=1) * (rc @ rc))
def pair_corr():
    Sc = S - S.mean(axis=2, keepdims=True)
    Sc /= np.linalg.norm(Sc, axis=2, keepdims=True)
    C = Sc @ Sc.transpose(0, 2, 1)
    iu = np.triu_indices(20, 1)
    return C[:, iu[0], iu[1]]
n1, n2 = best(ref_corr), best(pair_corr)
print(f"numpy [{th} threads; BLAS: {blas}]")
print(f"  reference_corr numpy={n1:.6f}s ours={t1:.6f}s ratio(ours/numpy)={t1 / n1:.2f}")
print(f"  pairwise_corr  numpy={n2:.6f}s ours={t2:.6f}s ratio(ours/numpy)={t2 / n2:.2f}")
PY
done
