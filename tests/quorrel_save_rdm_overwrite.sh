#!/bin/sh
# -save_rdm in a plain IS-RSA run never replaces an existing model file
# without -overwrite: the run stops with status 1 before writing anything,
# naming the file, and the file keeps its content; with -overwrite the
# model matrix replaces it.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_save_rdm_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" > /dev/null || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -nperm 10 -seed 1 -progress off -save_rdm S"

echo keep > S_model_sc.1D
"$BIN" $RUN -prefix o > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || bad "an existing model file: status $rc"
grep -qF "output file 'S_model_sc.1D' already exists (use -overwrite to replace it)" err.txt ||
  bad "the refusal does not name the model file: $(tail -2 err.txt)"
[ "$(cat S_model_sc.1D)" = keep ] || bad "the existing model file was replaced"
ls o.* S_roi* > /dev/null 2>&1 && bad "a refused run wrote $(ls o.* S_roi* 2> /dev/null)"

"$BIN" $RUN -prefix o -overwrite > out.txt 2> err.txt || bad "-overwrite: status $?: $(tail -2 err.txt)"
# The model matrix: 6 x 6, zero diagonal.
awk 'NF != 6 || $NR != 0 {exit 1} END {exit NR != 6}' S_model_sc.1D || bad "-overwrite did not write the model matrix"
[ $fail = 0 ] && echo "Quorrel -save_rdm overwrite: all passed"
exit $fail
