#!/bin/sh
# The null rejection rate of Quorrel's fitted-model contrasts in classic RSA over
# 20 null studies of 30 regions at fixed seeds: superiority (both models
# fitted again on every outer-subject draw) rejects no more often than its
# level, the relabelling test about as often (quorrel_fitted_null.py).
set -u
W=$(mktemp -d /tmp/quorrel_fitted_null_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"${ORNU_PYTHON:-/usr/bin/python3}" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_fitted_null.py" check classic "${ORNU_BIN:?}" "$W"
