# Shared set-up of the Pammick end-to-end scripts, sourced after setting
# PAMMICK_TEST to the script's name: a fresh work directory holding the
# oracle's fixture datasets, and the input lists the scripts use.
BIN=${ORNU_BIN:?}/Pammick
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/pammick_oracle.py
W=$(mktemp -d "/tmp/pammick_${PAMMICK_TEST:?}_XXXXXX")
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
A="s0_a.nii s1_a.nii s2_a.nii s3_a.nii s4_a.nii s5_a.nii"
B="s0_b.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii"
G="g0.nii g1.nii g2.nii g3.nii g4.nii"
