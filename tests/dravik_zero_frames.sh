#!/bin/sh
# Dravik where values hold no data one by one: volumes given as zeros, exact
# zeros standing out of a series, short series; each map equals numpy's over
# the values with data, ValidTR holds each voxel's count, pair maps write NaN
# for a subject without data, -zcensor keeps its meaning (cases in
# dravik_zero_frames.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
"$PY" "$HERE/dravik_zero_frames.py" "$ORNU_BIN" "$W/volumes" volumes
"$PY" "$HERE/dravik_zero_frames.py" "$ORNU_BIN" "$W/short" short
