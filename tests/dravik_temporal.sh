#!/bin/sh
# Circular-shift and phase-randomisation nulls of each group's synchrony:
# a shared signal reaches the smallest p, an unrelated one does not.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/temporal" temporal
