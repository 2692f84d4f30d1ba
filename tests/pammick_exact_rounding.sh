#!/bin/sh
# Pammick exact-mode p-values checked against an independent recomputation
# (tests/pammick_exact_rounding.py), and result bricks that do not depend on the
# number of worker threads.
set -u
BIN=${ORNU_BIN:?}/Pammick
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}
W=$(mktemp -d /tmp/pammick_exact_rounding_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0
"$PY" "$SRC/tests/pammick_exact_rounding.py" "$BIN" "$W" || fail=1

# Thread count: the bricks must be bit-identical (the header carries a
# fresh identity code and time stamp, so compare the voxel data).
cd "$W" || exit 1
for th in 1 8; do
  ORNU_NUM_THREADS=$th "$BIN" -conditions 1 -stat onesample -sided bisided -mode random -niter 700 \
    -input ra0.nii ra1.nii ra2.nii ra3.nii ra4.nii ra5.nii ra6.nii ra7.nii ra8.nii ra9.nii ra10.nii ra11.nii -prefix thr_one$th.nii > thr_one$th.log 2>&1 ||
    { echo "FAIL one-sample run with $th threads"; cat thr_one$th.log; fail=1; }
  ORNU_NUM_THREADS=$th "$BIN" -conditions 2 -input g0.nii g1.nii g2.nii g3.nii -input k0.nii k1.nii k2.nii k3.nii k4.nii k5.nii \
    -stat twosample -method shuffle -contrast 1 2 -unpooled -prefix thr_two$th.nii > thr_two$th.log 2>&1 ||
    { echo "FAIL two-sample run with $th threads"; cat thr_two$th.log; fail=1; }
done
"$PY" - <<'PYEOF' || fail=1
import numpy as np, nibabel as nib, sys
bad = 0
for stem in ("thr_one", "thr_two"):
    a = np.asanyarray(nib.load(stem + "1.nii").dataobj)
    b = np.asanyarray(nib.load(stem + "8.nii").dataobj)
    if a.tobytes() != b.tobytes():
        print("FAIL", stem, "differs between 1 and 8 threads"); bad = 1
    else:
        print("ok", stem, "thread-count independent")
sys.exit(bad)
PYEOF
exit $fail
