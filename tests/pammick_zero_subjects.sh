#!/bin/sh
# Pammick warns where some subjects hold exactly 0 and the others have
# data, quoting the measured design with the zeros where the run has them
# (cases in pammick_zero_subjects.py).
set -u
W=$(mktemp -d /tmp/pammick_zero_subjects_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_zero_subjects.py" "${ORNU_BIN:?}" "$W"
