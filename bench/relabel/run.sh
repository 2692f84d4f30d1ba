#!/bin/sh
# Condition-relabelling benchmark of classic RSA at 8 threads and at 1 thread.
# Usage: bench/relabel/run.sh BENCH_BINARY [NLOC] [S] [K] [NPERM]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_relabel)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [NLOC] [S] [K] [NPERM]}
for th in 8 1; do
  "$BIN" "${2:-64}" "${3:-20}" "${4:-40}" "${5:-2000}" "$th"
done
