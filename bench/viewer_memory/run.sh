#!/bin/sh
# The viewer's memory over Switch Dset choices and "Load Dset" dialog loads
# (the benchmark starts its own private Xvfb; DISPLAY is not used).
#   bench/viewer_memory/run.sh BENCH_BINARY [CHOICES] [LOADS]
# Binary from a Release build with the tests on:
#   cmake --build <dir> --target bench_viewer_memory
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [CHOICES] [LOADS]}
env -u DISPLAY LIBGL_ALWAYS_SOFTWARE=1 "$BIN" "${2:-1000}" "${3:-100}"
