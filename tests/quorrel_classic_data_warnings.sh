#!/bin/sh
# Classic RSA warns of data that break its tests' assumptions: regions of so
# few voxels that the subjects' fits are skewed (the sign flips' measured
# row), and conditions whose pattern variance differs (unequal strength),
# each with the measured row of the run's design (quorrel_classic_data_warnings.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in regions strength; do
  "$PY" "$HERE/quorrel_classic_data_warnings.py" "$ORNU_BIN" "$W/$c" "$c"
done
