#!/bin/sh
# Quorrel's searchlight memory estimate beside the peak it measures: the
# whole-brain IS-RSA searchlight of 60 subjects of 200 time points on a 3 mm
# grid (about 60,000 mask voxels, 6 mm spheres), its peak resident size read
# by /usr/bin/time -v, at the thread counts given (default 1 and 15).  The
# estimate is the preflight's line; the ratio is estimate / peak.
# Usage: bench/quorrel/memory_peak.sh BINDIR [WORKDIR] [N T] [THREADS...]
#   (BINDIR of a Release build; the inputs take about 1 GB on disk, 13 GB
#   as whole grids in memory; give the same WORKDIR again to reuse them)
set -e
BIN=$(cd "${1:?usage: memory_peak.sh BINDIR [WORKDIR] [N T] [THREADS...]}" && pwd)/Quorrel
WORK=${2:-$(mktemp -d /tmp/quorrel_memory_XXXXXX)}
N=${3:-60}
T=${4:-200}
[ $# -ge 4 ] && shift 4 || shift $#
THREADS=${*:-1 15}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

mkdir -p "$WORK" && cd "$WORK"
if [ ! -s table.txt ]; then
  "$PY" "$HERE/memory_peak.py" make "$WORK" "$N" "$T" | tee inputs.txt
fi
echo "== inputs: $(cat inputs.txt)"
echo "== memory: $(free -g | awk '/^Mem/ {print $2 " GiB"}'), load: $(uptime | sed 's/.*load average: //')"
for th in $THREADS; do
  rm -f o$th.nii o$th.nii.rsa.1D
  ORNU_NUM_THREADS=$th /usr/bin/time -v "$BIN" -mask mask.nii.gz -searchlight 6 -dataTableFile table.txt \
    -model sc score:absdiff -nperm 100 -seed 1 -progress off -prefix o$th.nii > o$th.out 2> o$th.err
  est=$(sed -n 's/.*memory preflight: estimated peak \([0-9.]*\) GiB.*/\1/p' o$th.err)
  line=$(grep -A1 "memory preflight" o$th.err | tail -1 | sed 's/^ *//')
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' o$th.err)
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' o$th.err)
  "$PY" -c "
est, peak = float('$est'), $kb / 1048576.0
print('  %2d threads: estimated %.3f GiB, measured peak %.3f GiB, estimate/peak %.2f, wall %s' % ($th, est, peak, est / peak, '$wall'))
print('             ($line)')"
done
