#!/bin/sh
# Values without data judged one by one where Quorrel reads a subject's data:
# each estimate, p and count equals numpy over the values with data, and a
# row without a test reads NaN throughout (quorrel_values_without_data.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
for c in run_ranks run_no_test isrsa_gaps leave_bound runs_gaps classic_partial classic_integer rdm_triangle help; do
  "$PY" "$HERE/quorrel_values_without_data.py" "$ORNU_BIN" "$W/$c" "$c"
done
