#!/bin/sh
# Subjects without data in the seed ROI of -seed_mask take no part in any
# location's statistics, in IS-RSA and classic RSA (quorrel_left_out.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in seed_isrsa seed_classic; do
  "$PY" "$HERE/quorrel_left_out.py" "$ORNU_BIN" "$W/$c" "$c"
done
