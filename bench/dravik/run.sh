#!/bin/sh
# Dravik at 8 threads and at 1 thread, beside numpy (on the BLAS it prints)
# loading the same files with nibabel and forming the same group ISC maps,
# with the ratio of the times and the largest difference of the maps:
#  - 20 subjects x 300 time points x 50,000 voxels (two groups of 10):
#    pairwise ISC, leave-one-out ISC, pairwise ISC with 1,000 sampled group
#    permutations;
#  - 10 subjects x 100 time points x 17,280 voxels (.nii.gz inputs):
#    pairwise ISC with 1,000 circular shifts and with 1,000 phase draws.
# Usage: bench/dravik/run.sh BINDIR [WORKDIR] [SMALL]   (BINDIR of a Release
# build; SMALL=small runs the temporal nulls on a 480-voxel mask only, for
# builds too slow for the whole grid)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR] [small]}" && pwd)/Dravik
WORK=${2:-$(mktemp -d /tmp/dravik_bench_XXXXXX)}
SMALL=${3:-}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

. "$(dirname "$0")/../blas_setup.sh"

mkdir -p "$WORK" && cd "$WORK"
[ -f temporal.txt ] || "$PY" "$HERE/dravik_bench.py" make "$WORK"
# Both sides read the inputs from the page cache: the first timed run would
# otherwise be the only one to wait for the disk.
cat s[0-9]*.nii t[0-9]*.nii.gz > /dev/null
now() { date +%s.%N; }
# timed NAME THREADS ARGS...: one run, its wall time, and the bytes of its
# output beside the 8-thread run of the same case.
timed() {
  name=$1 nt=$2
  shift 2
  rm -f "out_${name}_$nt.nii"
  t0=$(now)
  OMP_NUM_THREADS=$nt "$BIN" -prefix "out_${name}_$nt.nii" -quiet -progress off "$@"
  t1=$(now)
  same=""
  if [ "$nt" != 8 ] && [ -f "out_${name}_8.nii" ]; then
    if cmp -s "out_${name}_8.nii" "out_${name}_$nt.nii" 2>/dev/null ||
       "$PY" -c "import nibabel as n,numpy as np,sys; a,b=(np.asarray(n.load(f).dataobj) for f in sys.argv[1:]); sys.exit(0 if a.tobytes()==b.tobytes() else 1)" \
         "out_${name}_8.nii" "out_${name}_$nt.nii"; then
      same=" (same values as 8 threads)"
    else
      same=" (VALUES DIFFER from 8 threads)"
    fi
  fi
  "$PY" -c "print('Dravik %-10s %d thread(s): %7.2f s$same' % ('$name', $nt, $t1 - $t0))"
  "$PY" -c "print('$name $nt %.3f' % ($t1 - $t0))" >> times.txt
}
rm -f times.txt
if [ -n "$SMALL" ]; then TMASK="-mask mask480.nii"; else TMASK=""; fi
for nt in 8 1; do
  # One untimed run before each thread count's cases: the first process
  # after the inputs were made (or after the long temporal cases, while the
  # machine's other work takes the memory back) also pays for the kernel's
  # first handing out of the memory that later runs reuse (at one thread,
  # seconds of system time for the 1.2 GB of subjects).
  OMP_NUM_THREADS=8 "$BIN" -prefix warmup.nii -overwrite -quiet -progress off -dataTable @table.txt
  rm -f warmup.nii
  timed pairwise $nt -dataTable @table.txt
  timed loo $nt -dataTable @table.txt -isc_method loo
  timed perm1000 $nt -dataTable @table.txt -nperm 1000
  timed shift1000 $nt -dataTable @temporal.txt $TMASK -temporal_null timeshift -nnull 1000
  timed phase1000 $nt -dataTable @temporal.txt $TMASK -temporal_null phase -nnull 1000
done
echo "== load: $(uptime)"
for nt in 8 1; do
  echo "== numpy, $nt BLAS thread(s), beside Dravik at $nt thread(s)"
  OPENBLAS_NUM_THREADS=$nt OMP_NUM_THREADS=$nt "$PY" "$HERE/dravik_bench.py" numpy "$WORK" $nt
done
