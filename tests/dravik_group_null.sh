#!/bin/sh
# Dravik's group relabelling (-nperm) with 6 against 20 subjects whose noise
# differs in autocorrelation holds its level over small null studies
# (designs and counts in dravik_relabel_null.py).
set -u
W=$(mktemp -d /tmp/dravik_group_null_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/dravik_relabel_null.py" "${ORNU_BIN:?}" "$W" group
