#!/bin/sh
# Data missing in other shapes than a whole flat series: a condition
# without data in a subject (classic RSA, IS-RSA -featuretype rdm, its seed) and a
# run without data (-run_analysis separate and mean): each estimate, p and
# count equals numpy on the data that exist, and the run warns once
# (quorrel_left_out_shapes.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in condition condition_rdm seed_rdm runs runs_joint counts help; do
  "$PY" "$HERE/quorrel_left_out_shapes.py" "$ORNU_BIN" "$W/$c" "$c"
done
