#!/bin/sh
# Correlation RDM movies for 20 subjects x 40 conditions x 500 time points x
# 200 features: Oskern's stage code beside numpy (batched matrix products
# over standardised patterns) at 8 threads and at 1 thread.  Oskern's RDMs
# must be the same bytes at 1 and at 8 threads.
#   oskern_rdm.sh BENCH_BINARY [WORKDIR] [PAIRS]
# On a shared virtual machine the speed of one core changes by up to half
# between runs, so the two sides run in PAIRS alternating pairs (default 5)
# and the medians are compared, as well as the median of the pairs' ratios.
set -e
BIN=${1:?usage: oskern_rdm.sh BENCH_BINARY [WORKDIR] [PAIRS]}
WORK=${2:-$(mktemp -d /tmp/oskern_bench_XXXXXX)}
PAIRS=${3:-5}
PY=${ORNU_PYTHON:-/usr/bin/python3}
S=20 C=40 T=500 F=200
. "$(dirname "$0")/../blas_setup.sh"
"$PY" - "$WORK" $S $C $T $F <<'PY'
import sys, os, numpy as np
work, S, C, T, F = sys.argv[1], *map(int, sys.argv[2:])
p = os.path.join(work, "data.f32")
if not os.path.exists(p):
    rng = np.random.default_rng(7)
    rng.standard_normal((S, C, T, F), dtype=np.float32).tofile(p)
PY
for th in 8 1; do
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" - "$BIN" "$WORK" $S $C $T $F $th $PAIRS <<'PY'
import sys, os, re, subprocess, time, statistics, numpy as np
binary, work = sys.argv[1], sys.argv[2]
S, C, T, F, th, pairs = map(int, sys.argv[3:9])
X = np.fromfile(os.path.join(work, "data.f32"), dtype=np.float32).reshape(S, C, T, F)
mine_path = os.path.join(work, "oskern_j%d.f32" % th)

def oskern():
    line = subprocess.run([binary, os.path.join(work, "data.f32"), str(S), str(C), str(T), str(F), mine_path, str(th)],
                          check=True, capture_output=True, text=True).stdout
    return float(re.search(r": ([0-9.]+) s ", line).group(1))

def numpy_rdms():
    t0 = time.perf_counter()
    out = np.empty((S, T, C, C), np.float32)
    for s in range(S):
        P = X[s].transpose(1, 0, 2)                       # windows x conditions x features
        Z = P - P.mean(axis=2, keepdims=True)
        Z /= np.sqrt((Z * Z).sum(axis=2, keepdims=True))
        out[s] = 1.0 - np.matmul(Z, Z.transpose(0, 2, 1))
        out[s][:, np.arange(C), np.arange(C)] = 0
    return time.perf_counter() - t0, out

mine, theirs, ratios = [], [], []
for p in range(pairs):
    a = oskern()
    b, out = numpy_rdms()
    mine.append(a); theirs.append(b); ratios.append(b / a)
    print(f"  pair {p + 1}: Oskern {a:.3f} s  numpy {b:.3f} s  ratio {b / a:.1f}x")
got = np.fromfile(mine_path, dtype=np.float32).reshape(S, T, C, C)
mo, mn = statistics.median(mine), statistics.median(theirs)
print(f"{th} thread(s), median of {pairs} pairs: Oskern {mo:.3f} s  numpy {mn:.3f} s  ratio {mn / mo:.1f}x  "
      f"(pair ratios {min(ratios):.1f}-{max(ratios):.1f}x, median {statistics.median(ratios):.1f}x)  "
      f"max |difference| {np.abs(got - out).max():.2e}")
PY
done
if cmp -s "$WORK/oskern_j1.f32" "$WORK/oskern_j8.f32"; then
  echo "Oskern RDMs at 1 and 8 threads: identical bytes"
else
  echo "** Oskern RDMs differ between 1 and 8 threads"
  exit 1
fi
echo "== load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
