#!/bin/sh
# The viewer's memory over closes and reopens of the Surface Controller (the
# benchmark starts its own private Xvfb; DISPLAY is not used).
#   bench/viewer_memory/run_reopen.sh BENCH_BINARY [ROUNDS]
# Binary from a Release build with the tests on:
#   cmake --build <dir> --target bench_controller_reopen
set -e
BIN=${1:?usage: run_reopen.sh BENCH_BINARY [ROUNDS]}
env -u DISPLAY LIBGL_ALWAYS_SOFTWARE=1 "$BIN" "${2:-100}"
