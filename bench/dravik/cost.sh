#!/bin/sh
# The cost of a change to Dravik: two builds timed side by side, in turns,
# on the fixtures of run.sh (dravik_bench.py make): the plain leave-one-out
# ISC (20 subjects x 300 time points x 50,000 voxels) and the leave-one-out
# ISC with 100 phase draws and with 100 circular shifts (10 subjects x 100
# time points x 17,280 voxels), at 8 threads and at 1; each case run RUNS
# times per build (alternating), the median printed with the ratio.
#   bench/dravik/cost.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [RUNS]
set -e
OLD=$(cd "${1:?usage: cost.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [RUNS]}" && pwd)/Dravik
NEW=$(cd "${2:?usage: cost.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [RUNS]}" && pwd)/Dravik
WORK=${3:-$(mktemp -d /tmp/dravik_cost_XXXXXX)}
RUNS=${4:-5}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES
mkdir -p "$WORK" && cd "$WORK"
[ -f temporal.txt ] || "$PY" "$HERE/dravik_bench.py" make "$WORK"
cat s[0-9]*.nii t[0-9]*.nii.gz > /dev/null
echo "== load: $(uptime)"
one() {  # BIN THREADS ARGS...: the wall time of one run
  bin=$1 nt=$2
  shift 2
  t0=$(date +%s.%N)
  OMP_NUM_THREADS=$nt "$bin" -prefix cost_out.nii -overwrite -quiet -progress off "$@" 2>/dev/null
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
case_() {  # NAME THREADS ARGS...
  name=$1 nt=$2
  shift 2
  one "$NEW" "$nt" "$@" > /dev/null  # warm-up
  : > old.t
  : > new.t
  i=0
  while [ $i -lt "$RUNS" ]; do
    one "$OLD" "$nt" "$@" >> old.t
    one "$NEW" "$nt" "$@" >> new.t
    i=$((i + 1))
  done
  "$PY" -c "
import numpy as np
o, n = np.loadtxt('old.t', ndmin=1), np.loadtxt('new.t', ndmin=1)
print('%-10s %d thread(s): old %6.2f s  new %6.2f s  new/old %.3f  (medians of %d; old %s, new %s)' % (
    '$name', $nt, np.median(o), np.median(n), np.median(n) / np.median(o), len(o),
    ' '.join('%.2f' % v for v in o), ' '.join('%.2f' % v for v in n)))"
}
for nt in 8 1; do
  case_ loo "$nt" -dataTable @table.txt -isc_method loo
  case_ phase100 "$nt" -dataTable @temporal.txt -isc_method loo -temporal_null phase -nnull 100
  case_ shift100 "$nt" -dataTable @temporal.txt -isc_method loo -temporal_null timeshift -nnull 100
done
echo "== load: $(uptime)"
