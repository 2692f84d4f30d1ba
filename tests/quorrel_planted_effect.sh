#!/bin/sh
# Quorrel finds a planted effect with family-wise control, in
# the atlas IS-RSA Mantel test: subject RDMs that follow the score model in two regions,
# with noise everywhere else (fixture and checks in effect_fixtures.py).
set -u
W=$(mktemp -d /tmp/quorrel_planted_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/effect_fixtures.py" quorrel planted "${ORNU_BIN:?}" "$W/study"
