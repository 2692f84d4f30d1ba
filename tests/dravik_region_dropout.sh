#!/bin/sh
# Dravik's region series over the voxels with data where a dropout covers
# part of a region (-roi_only, the region table, -save_matrix; cases in
# dravik_region_dropout.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
"$PY" "$HERE/dravik_region_dropout.py" "$ORNU_BIN" "$W"
