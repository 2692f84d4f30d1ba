#!/bin/sh
# Pairwise and leave-one-out synchrony maps (Pearson/Spearman, median/Fisher
# mean, one and two groups, a zero-variance series, data in SI units and near
# 1e9 and beyond, a common censor and
# -missing common, -zcensor, the 16-bit store, inputs of several storage kinds)
# against an independent numpy
# computation; bootstrap limits are ordered.
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/maps" maps
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/scales" scales
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/censor" censor
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/float16" float16
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/zcensor" zcensor
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/inputs" inputs
"$PY" "$HERE/dravik_oracle.py" "$ORNU_BIN" "$W/stores" stores
