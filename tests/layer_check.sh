#!/bin/sh
# The layer check over the libraries of this build: no layer uses a symbol
# that only a higher layer defines.  Then the same check over a copy of the
# libraries into whose runtime archive one upward call is planted (a runtime
# object that opens a dataset): it must fail and name the symbol, the planted
# file and the dataset file that defines it.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}
BUILD=$(dirname "${ORNU_BIN:?}")
CHECK="$SRC/scripts/check-layers.py"
fail=0

if ! "$PY" "$CHECK" "$BUILD"; then
  echo "FAIL: the built libraries call upward" >&2
  fail=1
fi

W=$(mktemp -d /tmp/layer_check_XXXXXX)
trap 'rm -rf "$W"' EXIT
for layer in $(sed 's/#.*//' "$SRC/scripts/layers.txt"); do
  mkdir -p "$W/$layer"
  cp "$BUILD/$layer/libornu_$layer.a" "$W/$layer/" || { echo "FAIL: no library for $layer" >&2; exit 1; }
done
cat > "$W/planted_upward.cpp" <<'CPP'
struct THD_3DIM_DATASET;
THD_3DIM_DATASET *THD_open_dataset(const char *pathname);
void *planted_upward_call(const char *name) { return THD_open_dataset(name); }
CPP
c++ -c "$W/planted_upward.cpp" -o "$W/planted_upward.cpp.o" || exit 1
ar q "$W/runtime/libornu_runtime.a" "$W/planted_upward.cpp.o" || exit 1
"$PY" "$CHECK" "$W" 2> "$W/err"
rc=$?
if [ "$rc" -ne 1 ]; then
  echo "FAIL: a planted upward call gave status $rc, not 1" >&2
  fail=1
fi
if ! grep -q '^\*\* upward call: runtime: planted_upward.cpp (runtime) uses _Z16THD_open_datasetPKc, defined only in dataset (' "$W/err"; then
  echo "FAIL: the planted call is not named as expected:" >&2
  cat "$W/err" >&2
  fail=1
fi
exit $fail
