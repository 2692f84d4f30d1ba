#!/bin/sh
# Inputs whose condition labels disagree are taken by their labels or
# refused by name, never by position; a comment that names every condition
# of the run is refused as a condition line written otherwise, unless the
# condition line is there; a repeated-run table says its subject order
# (quorrel_condition_labels.py).
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
for c in classic runwise isrsa comment runs; do
  "$PY" "$HERE/quorrel_condition_labels.py" "$ORNU_BIN" "$W/$c" "$c"
done
