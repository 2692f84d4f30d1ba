#!/bin/sh
# Pammick's block-by-block judgement of the groups' spreads and its
# outlying-subject ratio against numpy's reckoning of them (cases in
# pammick_spread_blocks.py).
set -u
W=$(mktemp -d /tmp/pammick_spread_blocks_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_spread_blocks.py" "${ORNU_BIN:?}" "$W"
