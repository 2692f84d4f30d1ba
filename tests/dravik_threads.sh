#!/bin/sh
# The same output bytes at 1 and 8 threads for every resampling family, and
# leave-one-out synchrony equal to the member-order sums.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_threads.py" "$ORNU_BIN" "$W"
