#!/bin/sh
# Condition contrasts per group, the group-by-condition interaction and the
# exact within-subject swap test over all 2^6 sign patterns (p, z, q and
# family-wise values) against an independent enumeration in numpy.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/contrast" contrast
