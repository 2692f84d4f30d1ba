#!/bin/sh
# Dravik finds a planted effect with family-wise control, in
# the group permutation of the ISC difference: one group synchronous in a few voxels,
# with noise everywhere else (fixture and checks in effect_fixtures.py).
set -u
W=$(mktemp -d /tmp/dravik_planted_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/effect_fixtures.py" dravik planted "${ORNU_BIN:?}" "$W/study"
