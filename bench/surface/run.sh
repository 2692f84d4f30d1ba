#!/bin/sh
# Mesh topology benchmark: the edge list and first-neighbour lists of a
# 163,842-node icosphere (best of REPEATS runs each).  Both should take well
# under a second together.
# Usage: bench/surface/run.sh BENCH_BINARY [LEVELS] [REPEATS]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_surface_topology)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [LEVELS] [REPEATS]}
"$BIN" "${2:-7}" "${3:-5}"
