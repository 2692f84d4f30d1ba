#!/bin/sh
# Quorrel's temporal nulls hold their level on small null studies whose
# subjects see a shared signal at uneven signal-to-noise (studies and bounds
# in quorrel_temporal_level.py).
set -u
W=$(mktemp -d /tmp/quorrel_temporal_level_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_temporal_level.py" "${ORNU_BIN:?}" "$W"
