#!/bin/sh
# -unpooled's family-wise level over 100 null studies whose groups differ in
# spread (pammick_unpooled_null.py).
set -u
W=$(mktemp -d /tmp/pammick_unpooled_null_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_unpooled_null.py" "${ORNU_BIN:?}" "$W"
