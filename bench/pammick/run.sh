#!/bin/sh
# Pammick beside a vectorised numpy version of the same tests on the same
# files, at 8 threads and at 1 thread:
#   1. one-sample sign-flip test, exact: 16 inputs (65,536 relabelings),
#      50,000 voxels;
#   2. two-sample label-shuffle test, random: 10,000 iterations, 20 + 20
#      inputs, 50,000 voxels (numpy draws Pammick's relabelings, so the
#      p-values of both tests are compared).
# Usage: bench/pammick/run.sh BINDIR [WORKDIR]   (BINDIR of a Release build)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR]}" && pwd)/Pammick
WORK=${2:-$(mktemp -d /tmp/pammick_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

. "$(dirname "$0")/../blas_setup.sh"

mkdir -p "$WORK" && cd "$WORK"
"$PY" "$HERE/pammick_bench.py" make "$WORK"
ONE=$(ls one_[0-9][0-9].nii | tr '\n' ' ')
GA=$(ls ga_[0-9][0-9].nii | tr '\n' ' ')
GB=$(ls gb_[0-9][0-9].nii | tr '\n' ' ')

now() { "$PY" -c 'import time; print("%.6f" % time.time())'; }
run_pammick() {  # threads prefix args...
  th=$1; pre=$2; shift 2
  rm -f "$pre.nii"
  t0=$(now)
  ORNU_NUM_THREADS=$th "$BIN" "$@" -prefix "$pre.nii" > "$pre.log" 2>&1
  t1=$(now)
  "$PY" -c "print('%.3f' % ($t1 - $t0))"
}

for th in 8 1; do
  p1=$(run_pammick $th res_one_$th -conditions 1 -stat onesample -input $ONE -mode exact)
  n1=$(OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" "$HERE/pammick_bench.py" onesample res_one_$th.nii $ONE)
  p2=$(run_pammick $th res_two_$th -conditions 2 -input $GA -input $GB -stat twosample -method shuffle -contrast 1 2 \
        -mode random -niter 10000)
  n2=$(OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" "$HERE/pammick_bench.py" twosample res_two_$th.nii $GA -- $GB)
  echo "== $th thread(s) (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$PY" - "$p1" "$n1" "$p2" "$n2" <<'PY'
import sys
p1, n1, p2, n2 = sys.argv[1:5]
n1t, n1x = n1.split()[0], ' '.join(n1.split()[1:])
n2t, n2x = n2.split()[0], ' '.join(n2.split()[1:])
print('  one-sample exact, 16 inputs, 65536 relabelings: Pammick %7.2f s  numpy %7.2f s  ratio %5.1fx  (%s)'
      % (float(p1), float(n1t), float(n1t) / float(p1), n1x))
print('  two-sample random, 20+20, 10000 iterations:     Pammick %7.2f s  numpy %7.2f s  ratio %5.1fx  (%s)'
      % (float(p2), float(n2t), float(n2t) / float(p2), n2x))
PY
done
echo "== Pammick's results at 8 and at 1 thread"
"$PY" - <<'PY'
import nibabel as nib, numpy as np
for t in ('one', 'two'):
    a = np.asarray(nib.load('res_%s_8.nii' % t).dataobj)
    b = np.asarray(nib.load('res_%s_1.nii' % t).dataobj)
    print('  %s-sample: %s' % (t, 'the same bits' if np.array_equal(a.view(np.uint32), b.view(np.uint32)) else 'DIFFERENT'))
PY
echo "(Both sides' times include loading the inputs; Pammick's also writing its result.  The group"
echo " sign-flip tests of the two-sample run are part of Pammick's work and also done by the numpy version.)"
