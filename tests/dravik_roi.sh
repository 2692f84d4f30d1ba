#!/bin/sh
# Atlas region tables (-atlas with -roi_sel and -mask, -save_matrix):
# headers, rows and values against numpy, for both estimators; -roi_only
# with its region table and painted bucket.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/roi" roi
