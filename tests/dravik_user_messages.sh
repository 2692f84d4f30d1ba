#!/bin/sh
# What Dravik tells its user: -help's options and assumptions, the refusal
# of an existing region table, the time left in its progress lines (checks
# in dravik_user_messages.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_user_messages.py" "$ORNU_BIN" "$W"
