#!/bin/sh
# Pammick's fixed cost: the time a run spends outside the relabelings, and
# the file-system calls behind it, with 30 single-brick inputs of 51,200
# voxels (a one-sample test).  For each Pammick given, the median of five
# runs at -niter 1 and at -niter 1000, and the counts of opens and stats of
# the inputs and of the settings files (strace, when installed).
# Usage: bench/pammick/fixed_cost.sh PAMMICK [PAMMICK ...]   (Release builds)
set -e
PY=${ORNU_PYTHON:-/usr/bin/python3}
WORK=$(mktemp -d /tmp/pammick_fixed_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export ORNU_DONT_LOGFILE=YES
BINS=""
for b in "$@"; do BINS="$BINS $(cd "$(dirname "$b")" && pwd)/$(basename "$b")"; done
cd "$WORK"
"$PY" - <<'PYEOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(5)
for i in range(30):
    v = rng.standard_normal((40, 40, 32)).astype(np.float32)
    nib.save(nib.Nifti1Image(v, np.diag([3.0, 3.0, 3.0, 1.0])), 'in_%02d.nii' % i)
PYEOF
IN=$(ls in_*.nii | tr '\n' ' ')
median() {  # bin niter: median wall seconds of five runs
  for r in 1 2 3 4 5; do
    rm -f o.nii
    "$PY" -c 'import subprocess, sys, time
t = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print("%.4f" % (time.perf_counter() - t))' "$1" -conditions 1 -stat onesample -input $IN -mode random -niter "$2" \
      -prefix o.nii
  done | sort -n | sed -n 3p
}
for b in $BINS; do
  t1=$(median "$b" 1)
  t1000=$(median "$b" 1000)
  line="$b: niter 1 ${t1}s, niter 1000 ${t1000}s"
  if command -v strace > /dev/null; then
    rm -f o.nii
    strace -f -e trace=openat,newfstatat,stat,statx -o calls.txt "$b" -conditions 1 -stat onesample -input $IN \
      -mode random -niter 1 -prefix o.nii > /dev/null 2>&1
    opens=$(grep -c 'openat(.*in_00\.nii' calls.txt || true)
    rc=$(grep -c 'ornurc' calls.txt || true)
    line="$line; opens of one input $opens, settings-file calls $rc"
  fi
  echo "$line"
done
