#!/bin/sh
# Classic RSA's -bootstrap limits where draws without spread broke them: a
# category model at its ceiling, groups of 2-5 (refused, or warned with the
# measured share), subjects without spread (no limits) and commonality
# parts (never below 0), against each subject's own r computed in numpy.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in ceiling sizes parts; do
  "$PY" "$HERE/quorrel_classic_limits.py" "$ORNU_BIN" "$W/$c" "$c"
done
