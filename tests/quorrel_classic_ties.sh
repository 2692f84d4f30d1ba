#!/bin/sh
# Classic RSA's sign-flip p and pFWE when subjects' fits tie: twelve
# subjects share four condition geometries, so many of the 4,096 flips reach
# the observed t exactly; each must count, as in an exact enumeration in
# double precision (quorrel_classic_ties.py).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_classic_ties.py
W=$(mktemp -d /tmp/quorrel_classic_ties_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
"$BIN" -mode RSA -mask atlas.nii -dataTableFile table.txt -model_mat cat cat.1D -seed 3 -prefix t.nii \
  > out.txt 2> err.txt || { echo "FAIL run: status $?"; cat err.txt; exit 1; }
grep -q "using 4096 relabelings" err.txt || { echo "FAIL not the whole flip group"; cat err.txt; exit 1; }
"$PY" "$ORACLE" check "$W" t.nii.rsa.1D || exit 1
echo "quorrel_classic_ties: p and pFWE count every tied flip"
