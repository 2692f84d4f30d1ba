#!/bin/sh
# Pammick's paired and two-sample contrasts find a planted effect where it
# is and nowhere else, and over 100 small null studies each keeps its
# family-wise false-positive rate in the binomial interval of its size
# (studies and checks in pammick_design_effects.py).
set -u
W=$(mktemp -d /tmp/pammick_design_effects_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_design_effects.py" "${ORNU_BIN:?}" "$W"
