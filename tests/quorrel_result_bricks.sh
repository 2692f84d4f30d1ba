#!/bin/sh
# The result dataset's sub-brick labels, z bricks and values against the
# report, with and without relabellings and in classic RSA; -no_dset writes
# none (quorrel_result_bricks.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$(dirname "$0")/quorrel_result_bricks.py" "$ORNU_BIN" "$W"
