#!/bin/sh
# Oskern finds a planted effect with family-wise control, in
# the subject sign-flip test of window model fits: category structure in three windows,
# with noise everywhere else (fixture and checks in effect_fixtures.py).
set -u
W=$(mktemp -d /tmp/oskern_planted_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/effect_fixtures.py" oskern planted "${ORNU_BIN:?}" "$W/study"
