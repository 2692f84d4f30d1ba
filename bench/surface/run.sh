#!/bin/sh
# Surface benchmarks.
#   bench/surface/run.sh TOPOLOGY_BINARY [LEVELS] [REPEATS]
#     the edge list and first-neighbour lists of a 163,842-node icosphere
#     (best of REPEATS runs each); both should take well under a second.
#   bench/surface/run.sh --smoothing SMOOTHING_BINARY [DEPTH] [FIELDS] [PASSES]
#     PASSES heat-kernel passes of FIELDS fields and their FWHM, beside the
#     numpy/scipy version, at 1 and at 8 BLAS threads.
#   bench/surface/run.sh --state-list STATE_LIST_BINARY [LARGEST_COUNT]
#     surface list files of 25,000 up to LARGEST_COUNT "StateDef" lines; the
#     time per line should stay flat.
# Binaries from a Release build:
#   cmake --build <dir> --target bench_surface_topology bench_surface_smoothing bench_surface_state_list
set -e
if [ "$1" = "--state-list" ]; then
  BIN=${2:?usage: run.sh --state-list BENCH_BINARY [LARGEST_COUNT]}
  "$BIN" "${3:-400000}"
  exit 0
fi
if [ "$1" != "--smoothing" ]; then
  BIN=${1:?usage: run.sh BENCH_BINARY [LEVELS] [REPEATS]}
  "$BIN" "${2:-7}" "${3:-5}"
  exit 0
fi
BIN=${2:?usage: run.sh --smoothing BENCH_BINARY [DEPTH] [FIELDS] [PASSES]}
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
DIR=$(mktemp -d "${TMPDIR:-/tmp}/ornu_smoothing_bench.XXXXXX")
trap 'rm -rf "$DIR"' EXIT
PASSES=${5:-100}
"$BIN" "$DIR" "${3:-7}" "${4:-10}" "$PASSES" > "$DIR/ornu.txt"
cat "$DIR/ornu.txt"
TS=$(sed -n 's/^ornu smoothing seconds=//p' "$DIR/ornu.txt")
TF=$(sed -n 's/^ornu fwhm seconds=//p' "$DIR/ornu.txt")
"$PY" -c "import numpy; numpy.show_config()" 2>/dev/null | grep -i -A3 "blas" | head -8 || true
for t in 1 8; do
  echo "-- numpy/scipy at $t thread(s)"
  OPENBLAS_NUM_THREADS=$t OMP_NUM_THREADS=$t "$PY" "$HERE/smoothing_bench.py" "$DIR" "$PASSES" "$TS" "$TF"
done
