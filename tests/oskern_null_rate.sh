#!/bin/sh
# The family-wise false-positive rate of Oskern over 100 small null studies
# at fixed seeds lies in the binomial interval of its size, at 0.05 and at
# 0.5 (studies and checks in effect_fixtures.py).
set -u
W=$(mktemp -d /tmp/oskern_null_rate_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/effect_fixtures.py" oskern null "${ORNU_BIN:?}" "$W/runs"
