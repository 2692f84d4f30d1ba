#!/bin/sh
# Velmora's speed: seconds per 1,000 simulations at 8 threads and at 1 thread
# (a) on the predefined 163,842-node sphere (-i rd7) and (b) on a brain-sized
# 163,842-node icosphere of radius 80 (made here as a FreeSurfer ASCII
# surface), in the adaptive mode to FWHM 6 and 10; and the fixed-mode
# pipeline on (b) beside a numpy/scipy sparse-matrix version of it (noise,
# kernel passes as sparse products over blocks of 10 fields, unit-variance
# rescaling, first-neighbour clusters at p = 0.01) at the same thread count
# (numpy: that many processes), with the agreement of their maxima.
# Usage: bench/velmora/run.sh BINDIR [WORKDIR]   (BINDIR of a Release build)
#        NSIM8=200 NSIM1=20 bench/velmora/run.sh ...   (simulations per run;
#        the figures are scaled to 1,000)
#        ADAPTIVE=0 bench/velmora/run.sh ...   (the fixed-mode comparison only)
#        FIXED=0 bench/velmora/run.sh ...      (the adaptive mode only)
#        REPEATS=5 bench/velmora/run.sh ...    (runs of each side of the fixed-mode
#        comparison, the fastest kept; 3 by default)
#        bench/velmora/run.sh BINDIR WORKDIR N mthresh   (not speed: the
#        -mthresh tables' family-wise rate on fresh null fields, N tables at
#        -niter 1000 and NBIG (N/2 by default) at -niter 10000, each scored on
#        FRESH (10000) new fields; see mthresh_null.py; ORNU_NUM_THREADS, 4
#        when unset)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR [N PART]]}" && pwd)/Velmora
WORK=${2:-$(mktemp -d /tmp/velmora_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
case "${4:-speed}" in
  speed) ;;
  mthresh) N=${3:-50}
    exec "$PY" "$HERE/mthresh_null.py" "$BIN" "$WORK" "$N" "${FRESH:-10000}" "${NBIG:-$((N / 2))}" ;;
  *) echo "run.sh: unknown PART '$4' (speed or mthresh)" >&2; exit 2 ;;
esac
NSIM8=${NSIM8:-1000}
NSIM1=${NSIM1:-100}
SIGMA=${SIGMA:-0.5}
NITER=${NITER:-20}
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
unset ORNU_NUM_THREADS OMP_NUM_THREADS
. "$HERE/../blas_setup.sh"
mkdir -p "$WORK" && cd "$WORK"
[ -f ico80.asc ] || "$PY" "$HERE/velmora_bench.py" make ico80.asc 80
now() { "$PY" -c 'import time; print("%.6f" % time.time())'; }
load() { cut -d' ' -f1 /proc/loadavg; }

REPEATS=${REPEATS:-3}
# secs REPEATS SURFACE NSIM THREADS ARGS...: seconds per 1000 simulations of
# a run, less the set-up (loading, metrics, graph, kernel) of a
# one-simulation run; with several repeats, the fastest run of each.
secs() {
  reps=$1 surf=$2 nsim=$3 nt=$4; shift 4
  setup=1e9 run=1e9
  for k in $(seq "$reps"); do
    rm -f b.* s.*
    s0=$(now)
    "$BIN" $surf -fixed -sigma "$SIGMA" -Niter 0 -niter 1 -prefix s -pthr 0.01 -nthreads 1 -quiet 2> /dev/null
    s1=$(now)
    "$BIN" $surf "$@" -niter "$nsim" -nthreads "$nt" -prefix b -pthr 0.01 -quiet 2> /dev/null
    s2=$(now)
    setup=$("$PY" -c "print(min($setup, $s1 - $s0))") run=$("$PY" -c "print(min($run, $s2 - $s1))")
  done
  "$PY" -c "print('%.2f' % (max(0.0, $run - $setup) * 1000.0 / $nsim))"
}

[ "${ADAPTIVE:-1}" = 0 ] || echo "== Velmora adaptive mode, seconds per 1000 simulations (load at the start of each run)"
[ "${ADAPTIVE:-1}" = 0 ] || for surf in "-i rd7" "-i_fs ico80.asc"; do
  for fwhm in 6 10; do
    l8=$(load); t8=$(secs 1 "$surf" "$NSIM8" 8 -compat -target_fwhm $fwhm)
    range=$(grep -o 'Niter range=[0-9.]*' b.1sided.1D)
    l1=$(load); t1=$(secs 1 "$surf" "$NSIM1" 1 -compat -target_fwhm $fwhm)
    echo "  $surf FWHM $fwhm ($range): 8 threads $t8 s (load $l8), 1 thread $t1 s (load $l1)"
  done
done

[ "${FIXED:-1}" = 0 ] && exit 0
echo "== fixed mode on the radius-80 icosphere (sigma $SIGMA, $NITER passes, 1sided), seconds per 1000 simulations (fastest of $REPEATS runs each)"
for nt in 8 1; do
  n=$NSIM8; [ $nt = 1 ] && n=$NSIM1
  l=$(load); v=$(secs "$REPEATS" "-i_fs ico80.asc" "$n" "$nt" -fixed -sigma "$SIGMA" -Niter "$NITER" -1sided -maxarea_1D)
  cp b.1sided.max.area.0.01 velmora_maxima.$nt
  ln=$(load); p=1e9
  for k in $(seq "$REPEATS"); do
    q=$("$PY" "$HERE/velmora_bench.py" run ico80.asc "$n" "$SIGMA" "$NITER" "$nt" numpy_maxima.$nt)
    p=$("$PY" -c "print(min($p, $q))")
  done
  p=$("$PY" -c "print('%.1f' % ($p * 1000.0 / $n))")
  echo "  $nt thread(s): Velmora $v s (load $l), numpy/scipy $p s (load $ln); ratio $("$PY" -c "print('%.1f' % ($p / max($v, 1e-9)))")"
done
echo "== agreement (8-thread runs)"
"$PY" "$HERE/velmora_bench.py" agree velmora_maxima.8 numpy_maxima.8
