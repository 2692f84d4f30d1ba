#!/bin/sh
# Correlation RDM movies for 20 subjects x 40 conditions x 500 time points x
# 200 features: Oskern's stage code beside numpy (batched matrix products
# over standardised patterns) at 8 threads and at 1 thread.  Oskern's RDMs
# must be the same bytes at 1 and at 8 threads.
#   oskern_rdm.sh BENCH_BINARY [WORKDIR]
set -e
BIN=${1:?usage: oskern_rdm.sh BENCH_BINARY [WORKDIR]}
WORK=${2:-$(mktemp -d /tmp/oskern_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
S=20 C=40 T=500 F=200
echo "== machine: $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), $(nproc) processors;" \
     "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== BLAS behind numpy"
"$PY" - <<'PY'
import os, numpy as np
np.dot(np.ones((64, 64)), np.ones((64, 64)))
libs = sorted({l.split()[-1] for l in open('/proc/self/maps') if 'blas' in l.lower() and '/' in l})
print('  numpy', np.__version__)
for l in libs:
    print('  loaded:', l, '->', os.path.realpath(l))
if not any('openblas' in os.path.realpath(l).lower() or 'blis' in l.lower() or 'mkl' in l.lower() for l in libs):
    print('  (the reference BLAS: numpy matrix products are unoptimised on this machine)')
PY
"$PY" - "$WORK" $S $C $T $F <<'PY'
import sys, os, numpy as np
work, S, C, T, F = sys.argv[1], *map(int, sys.argv[2:])
p = os.path.join(work, "data.f32")
if not os.path.exists(p):
    rng = np.random.default_rng(7)
    rng.standard_normal((S, C, T, F), dtype=np.float32).tofile(p)
PY
for th in 8 1; do
  o=$("$BIN" "$WORK/data.f32" $S $C $T $F "$WORK/oskern_j$th.f32" $th)
  echo "$o"
  echo "$o" | sed 's/.*: \([0-9.]*\) s .*/\1/' > "$WORK/oskern_j$th.sec"
done
if cmp -s "$WORK/oskern_j1.f32" "$WORK/oskern_j8.f32"; then
  echo "Oskern RDMs at 1 and 8 threads: identical bytes"
else
  echo "** Oskern RDMs differ between 1 and 8 threads"
  exit 1
fi
for th in 8 1; do
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" - "$WORK" $S $C $T $F $th "$(cat "$WORK/oskern_j$th.sec")" <<'PY'
import sys, os, time, numpy as np
work, S, C, T, F, th = sys.argv[1], *map(int, sys.argv[2:7])
osk = float(sys.argv[7])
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
mine = np.fromfile(os.path.join(work, "oskern_j%d.f32" % th), dtype=np.float32).reshape(S, T, C, C)
print(f"{th} thread(s): Oskern {osk:.3f} s  numpy {sec:.3f} s  ratio {sec / osk:.1f}x  "
      f"max |difference| {np.abs(mine - out).max():.2e}")
PY
done
echo "== load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
