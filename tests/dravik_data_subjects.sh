#!/bin/sh
# Dravik where some subjects have no data at a voxel (zeros or a constant
# outside their own masks, no finite value under -missing common): each such
# subject takes no part there, and the estimates, N, -nboot limits, -nperm
# family and timeshift null equal numpy's on the subjects with data; too few
# subjects with data give NaN (cases in dravik_data_subjects.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
"$PY" "$HERE/dravik_data_subjects.py" "$ORNU_BIN" "$W/pairwise" pairwise
"$PY" "$HERE/dravik_data_subjects.py" "$ORNU_BIN" "$W/common" common
