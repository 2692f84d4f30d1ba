#!/bin/sh
# Coverage of Quorrel's -loo bootstrap limits by simulation: the AnnaK
# typicality model and the neighbour model, 12 and 24 subjects, at no
# effect and at growing effects (1000 studies of 500 draws each).
# Usage: bench/loo_coverage/run.sh BENCH_BINARY [STUDIES] [NBOOT]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_loo_coverage)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [STUDIES] [NBOOT]}
S=${2:-1000}
B=${3:-500}
for n in 12 24; do
  for g in 0 0.1 0.2 0.3; do "$BIN" "$n" "$g" "$S" "$B" annak 95 typical; done
  for g in 0 0.3 0.6; do "$BIN" "$n" "$g" "$S" "$B" nn 95 graded; done
done
