#!/bin/sh
# Atlas Fisher-z pair maps and group-model tables of -save_pairwise on a long
# table with two conditions, against numpy.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/pairwise" pairwise
