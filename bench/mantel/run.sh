#!/bin/sh
# Mantel benchmark: 300 locations x 5,000 relabellings on 20-item RDMs,
# uncached and cached, at 8 threads and at 1 thread, beside numpy doing
# the same test with one matrix product over all locations and relabellings
# (numpy's BLAS threads).  Prints times, ratios ours / numpy, and how many
# p-values differ between the two implementations.
# Usage: bench/mantel/run.sh BENCH_BINARY [NLOC] [NPERM]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_mantel)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [NLOC] [NPERM]}
NLOC=${2:-300}
NPERM=${3:-5000}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
. "$(dirname "$0")/../blas_setup.sh"
OUT=$(mktemp -d /tmp/ornu_mantel_bench.XXXXXX)
trap 'rm -rf "$OUT"' EXIT
for th in 8 1; do
  OURS=$("$BIN" "$NLOC" "$NPERM" "$th" "$OUT")
  echo "$OURS"
  TU=$(echo "$OURS" | awk '/^mantel_uncached/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { sub("seconds=", "", $i); print $i } }')
  TC=$(echo "$OURS" | awk '/^mantel_cached/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { sub("seconds=", "", $i); print $i } }')
  OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" "$HERE/mantel_numpy.py" "$OUT" "$NLOC" "$NPERM" "$TU" "$TC" "$th"
done
