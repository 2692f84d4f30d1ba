#!/bin/sh
# The viewer's drawing benchmark at 1 and 8 threads of Mesa's software
# renderer (llvmpipe), each run under a private Xvfb that the benchmark
# starts itself (skipped with a message where Xvfb is missing).
#   bench/viewer_draw/run.sh BENCH_BINARY [FRAMES] [DEPTH]
# Binary from a Release build:
#   cmake --build <dir> --target bench_viewer_draw
# The GL calls of each frame (array draws and immediate-mode calls), with
# the preload library of the target bench_gl_call_count:
#   LD_PRELOAD=<dir>/bench/viewer_draw/libbench_gl_call_count.so \
#     bench/viewer_draw/run.sh BENCH_BINARY 2 7
set -e
BIN=${1:?usage: run.sh BENCH_BINARY [FRAMES] [DEPTH]}
for t in 1 8; do
  echo "-- LP_NUM_THREADS=$t"
  LP_NUM_THREADS=$t LIBGL_ALWAYS_SOFTWARE=1 "$BIN" "${2:-30}" "${3:-7}"
done
