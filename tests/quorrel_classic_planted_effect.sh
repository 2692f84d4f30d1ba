#!/bin/sh
# Quorrel's classic RSA finds a planted effect with family-wise control:
# subjects' condition RDMs follow the category model in two atlas regions,
# with noise everywhere else (fixture in quorrel_classic_effects.py).
set -u
W=$(mktemp -d /tmp/quorrel_classic_planted_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_classic_effects.py" planted "${ORNU_BIN:?}" "$W/study"
