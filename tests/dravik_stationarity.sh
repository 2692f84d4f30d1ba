#!/bin/sh
# Dravik's temporal nulls warn where the noise's variance bursts at the same
# times in every subject of a group, naming the group, the measure (against
# numpy's) and the burst times, and stay quiet on stationary autocorrelated
# noise with a shared signal (cases in dravik_stationarity.py).
set -u
W=$(mktemp -d /tmp/dravik_stationarity_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/dravik_stationarity.py" "${ORNU_BIN:?}" "$W"
