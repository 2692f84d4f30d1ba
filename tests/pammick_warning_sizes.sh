#!/bin/sh
# Pammick's warnings quote the rates measured at the run's own group sizes,
# or either side of them, or say the run lies beyond them (cases in
# pammick_warning_sizes.py).
set -u
W=$(mktemp -d /tmp/pammick_warning_sizes_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/pammick_warning_sizes.py" "${ORNU_BIN:?}" "$W" \
  "$ORNU_SOURCE_ROOT/programs/Pammick/pammick_null_rows.inc"
