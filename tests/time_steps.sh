#!/bin/sh
# Dravik and Quorrel on subjects whose series have different time steps:
# one warning naming both steps; equal steps in other units say nothing
# (cases in time_steps.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/time_steps.py" "$ORNU_BIN" "$W"
