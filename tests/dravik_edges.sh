#!/bin/sh
# Node, edge and amplitude synchrony of atlas region pairs, .netcc
# matrices, event frames and the edge null, against numpy; an edge null
# asked for more draws than it has alignments enumerates them and holds its
# level on null data; one asked for fewer draws them from every alignment,
# the identity among them, and holds its level too.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/edges" edges
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/exact" edgeexact
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/sampled" edgesampled
