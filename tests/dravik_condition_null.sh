#!/bin/sh
# Dravik's condition contrast (-condition_contrast -ncondperm) of two conditions
# with stimuli of their own, and of one stimulus whose gains are drawn afresh
# per condition (family-wise too), holds its level over small null studies
# (designs and counts in dravik_relabel_null.py).
set -u
W=$(mktemp -d /tmp/dravik_condition_null_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/dravik_relabel_null.py" "${ORNU_BIN:?}" "$W" condition fresh
