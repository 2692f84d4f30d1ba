#!/bin/sh
# Pammick warns, with measured rates, where the data break its tests'
# assumptions (skewed values under sign flips, unequal spreads and an
# outlying subject under the pooled two-sample test, Dravik's pair maps as
# samples) and nowhere else (cases in pammick_assumptions.py).
set -u
W=$(mktemp -d /tmp/pammick_assumptions_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_assumptions.py" "${ORNU_BIN:?}" "$W"
