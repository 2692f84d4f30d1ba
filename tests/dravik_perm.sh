#!/bin/sh
# Exact group permutation over all 20 assignments of 3 + 3 subjects: p, z,
# q, family-wise p and z for each tail and estimator, against an
# independent enumeration in numpy; sampled relabellings of 4 + 4 subjects.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/perm" perm
