#!/bin/sh
# Dravik's subject-bootstrap limits, pairwise (symmetric studentised: the
# median and the Fisher mean, one group and two) and leave-one-out, at voxels
# with and without shared signal against an independent numpy computation of
# the same seeded draws and rules; on null
# data over many voxels and two seeds a 95% limit excludes 0 no more often
# than its level allows, and the leave-one-out interval holds its estimate
# as the pairwise one does; where subjects share a fixed stimulus the
# leave-one-out limits hold the truth and their own estimate; at every group
# size Dravik accepts the limits stay within what a resample can reach (or
# the run refuses them) and a group below the measured size is warned; on
# tied series the median's limits hold the truth.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/boot" boot
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/null" bootnull
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/cover" bootcover
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/sizes" bootsizes
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/ties" bootties
