#!/bin/sh
# Subjects without data at a location (a region or searchlight all zero in
# them, or in a -model_dset model's other modality) take no part there: estimate, p, family-wise p and limits equal
# numpy on the subjects with data, too few leave NaN, the count is reported
# and the run warns once (quorrel_left_out.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in isrsa classic searchlight runs dset; do
  "$PY" "$HERE/quorrel_left_out.py" "$ORNU_BIN" "$W/$c" "$c"
done
