#!/bin/sh
# Dravik where a subject's series holds a stretch of equal values inside it
# (zero-filled or padded volumes, a dropout): its points hold no data, and
# the estimates, N, -nboot limits, -nperm family, temporal null, leave-one-
# out, -missing common, region table and edges equal numpy's on the data
# that remain (cases in dravik_stretches.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
"$PY" "$HERE/dravik_stretches.py" "$ORNU_BIN" "$W/pairwise" pairwise
"$PY" "$HERE/dravik_stretches.py" "$ORNU_BIN" "$W/loo" loo
"$PY" "$HERE/dravik_stretches.py" "$ORNU_BIN" "$W/regions" regions
"$PY" "$HERE/dravik_stretches.py" "$ORNU_BIN" "$W/contrast" contrast
