#!/bin/sh
# The no-data rule's false alarms and the gaps it finds (analysis/no_data.h),
# with seeds and standard errors; docs/methods.md, "Where each subject has
# data", quotes these figures.
# Usage: bench/no_data/run.sh BENCH_BINARY [ITEMS] [THREADS] [SEED]
#   (BENCH_BINARY from a Release build: cmake --build <dir> --target bench_no_data)
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [ITEMS] [THREADS] [SEED]}
nice -n 10 "$BIN" all "${2:-1000000}" "${3:-4}" "${4:-16501}"
