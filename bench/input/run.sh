#!/bin/sh
# Pick latency on two hemispheres of 163,842 nodes.
#   bench/input/run.sh PICK_BINARY [PICKS] [WIDTH HEIGHT]
# The pick-buffer half needs a display: without DISPLAY the benchmark is
# run under xvfb-run (24-bit screen, Mesa's software GL) when it exists.
# Binary from a Release build:
#   cmake --build <dir> --target bench_input_pick
set -e
BIN=${1:?usage: run.sh PICK_BINARY [PICKS] [WIDTH HEIGHT]}
shift
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$BIN" "$@"
fi
exec "$BIN" "$@"
