#!/bin/sh
# Normal-deviate fills: nanoseconds per deviate for k fields of N deviates
# drawn one stream after another, all k streams at once (dispatched, and
# the portable form), and numpy's float32 standard normal for scale.
# Usage: bench/ziggurat/run.sh BENCH_BINARY [N] [REPEATS]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_ziggurat)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [N] [REPEATS]}
N=${2:-163842}
REPEATS=${3:-20}
PY=${ORNU_PYTHON:-/usr/bin/python3}
"$BIN" "$N" "$REPEATS"
"$PY" - "$N" "$REPEATS" <<'PY'
import sys, time, numpy as np
n, reps = int(sys.argv[1]), int(sys.argv[2])
g = np.random.default_rng(1)
out = np.empty(n, dtype=np.float32)
best = 1e30
for _ in range(reps):
    t0 = time.perf_counter(); g.standard_normal(out=out, dtype=np.float32); best = min(best, time.perf_counter() - t0)
print(f"numpy_standard_normal k=1 n={n} ns_per_deviate={best * 1e9 / n:.3f} ms_per_field={best * 1e3:.4f}")
PY
