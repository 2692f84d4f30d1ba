#!/bin/sh
# Models without variance at a location: a -model_dset whose second modality
# holds no data in an ROI gets NaN statistics there with one warning, one
# without variance anywhere is refused, and classic ROIs of one voxel are
# counted in a warning (quorrel_model_variance.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
for c in dataset voxel; do
  "$PY" "$HERE/quorrel_model_variance.py" "$ORNU_BIN" "$W/$c" "$c"
done
