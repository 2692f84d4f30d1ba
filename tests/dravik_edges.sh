#!/bin/sh
# Node, edge and amplitude synchrony of atlas region pairs, .netcc
# matrices, event frames and the edge null, against numpy.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/edges" edges
