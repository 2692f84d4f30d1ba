#!/bin/sh
# Dravik pairwise ISC for 20 subjects x 300 time points x 50,000 voxels with
# 1,000 sampled group permutations (two groups of 10), at 8 threads and at
# 1 thread, beside numpy forming the same subject x subject correlations.
# Usage: bench/dravik/run.sh BINDIR [WORKDIR]   (BINDIR of a Release build)
set -e
BIN=${1:?usage: run.sh BINDIR [WORKDIR]}/Dravik
WORK=${2:-$(mktemp -d /tmp/dravik_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

# A fair comparison needs an optimised BLAS under numpy.
if ! dpkg -s libopenblas0-pthread > /dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libopenblas0-pthread > /dev/null
  else
    echo "** libopenblas0-pthread is not installed (needs root); numpy may use the reference BLAS"
  fi
fi
echo "== BLAS used by numpy"
"$PY" -c "import numpy as np; np.show_config()" 2>/dev/null | grep -iE "blas|lapack" | head -4 || true

mkdir -p "$WORK" && cd "$WORK"
[ -f table.txt ] || "$PY" "$HERE/dravik_bench.py" make "$WORK"
now() { "$PY" -c 'import time; print("%.6f" % time.time())'; }
for nt in 8 1; do
  rm -f isc_$nt.nii
  t0=$(now)
  OMP_NUM_THREADS=$nt "$BIN" -dataTable @table.txt -prefix isc_$nt.nii -nperm 1000 -quiet
  t1=$(now)
  "$PY" -c "print('Dravik, $nt thread(s): %.2f s' % ($t1 - $t0))"
done
for nt in 8 1; do
  echo "== numpy, $nt BLAS thread(s)"
  OPENBLAS_NUM_THREADS=$nt OMP_NUM_THREADS=$nt "$PY" "$HERE/dravik_bench.py" numpy "$WORK"
done
