#!/bin/sh
# Correlation RDM movies for 20 subjects x 40 conditions x 500 time points x
# 200 features: Oskern's stage code beside numpy (batched matrix products
# over standardised patterns) at 8 threads and at 1 thread.
#   oskern_rdm.sh BENCH_BINARY [WORKDIR]
set -e
BIN=${1:?usage: oskern_rdm.sh BENCH_BINARY [WORKDIR]}
WORK=${2:-$(mktemp -d /tmp/oskern_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
S=20 C=40 T=500 F=200
echo "== BLAS behind numpy"
update-alternatives --display libblas.so.3-x86_64-linux-gnu 2>/dev/null | sed -n 2p || true
"$PY" -c "import numpy; print('numpy', numpy.__version__)"
"$PY" - "$WORK" $S $C $T $F <<'PY'
import sys, os, numpy as np
work, S, C, T, F = sys.argv[1], *map(int, sys.argv[2:])
p = os.path.join(work, "data.f32")
if not os.path.exists(p):
    rng = np.random.default_rng(7)
    rng.standard_normal((S, C, T, F), dtype=np.float32).tofile(p)
PY
"$BIN" "$WORK/data.f32" $S $C $T $F "$WORK/oskern_s0.f32"
for th in 8 1; do
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" - "$WORK" $S $C $T $F $th <<'PY'
import sys, os, time, numpy as np
work, S, C, T, F, th = sys.argv[1], *map(int, sys.argv[2:])
X = np.fromfile(os.path.join(work, "data.f32"), dtype=np.float32).reshape(S, C, T, F)
t0 = time.perf_counter()
out = np.empty((S, T, C, C), np.float32)
for s in range(S):
    P = X[s].transpose(1, 0, 2)                       # windows x conditions x features
    Z = P - P.mean(axis=2, keepdims=True)
    Z /= np.sqrt((Z * Z).sum(axis=2, keepdims=True))
    out[s] = 1.0 - np.matmul(Z, Z.transpose(0, 2, 1))
    out[s][:, np.arange(C), np.arange(C)] = 0
sec = time.perf_counter() - t0
mine = np.fromfile(os.path.join(work, "oskern_s0.f32"), dtype=np.float32).reshape(T, C, C)
print(f"numpy ({th} threads): {sec:.3f} s; max |difference| from Oskern on subject 0: {np.abs(mine - out[0]).max():.2e}")
PY
done
