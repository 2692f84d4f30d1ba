#!/bin/sh
# Velmora on a 163,842-node icosphere (radius 100, made here as a FreeSurfer
# ASCII surface): seconds per 1,000 simulations in the adaptive mode to
# FWHM 6, and in the fixed mode beside a numpy/scipy sparse-matrix version
# of the same fixed-mode pipeline (noise, kernel passes, unit-variance
# rescaling, first-neighbour clusters at p = 0.01).
# Usage: bench/velmora/run.sh BINDIR [WORKDIR]   (BINDIR of a Release build)
#        NSIM=100 bench/velmora/run.sh ...       (fewer simulations, scaled)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR]}" && pwd)/Velmora
WORK=${2:-$(mktemp -d /tmp/velmora_bench_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
NSIM=${NSIM:-1000}
SIGMA=${SIGMA:-0.5}
NITER=${NITER:-20}
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
mkdir -p "$WORK" && cd "$WORK"
[ -f ico7.asc ] || "$PY" "$HERE/velmora_bench.py" make ico7.asc
now() { "$PY" -c 'import time; print("%.6f" % time.time())'; }
# Seconds per 1000 simulations of a run from $1 to $2, less the set-up time.
per1000() { "$PY" -c "print('%.2f' % (max(0.0, $2 - $1 - $SETUP) * 1000.0 / $NSIM))"; }

# Set-up (loading, metrics, graph, weights) from a one-simulation run.
rm -f adapt.* fixed.* setup.*
s0=$(now)
"$BIN" -i_fs ico7.asc -fixed -sigma "$SIGMA" -Niter 0 -niter 1 -prefix setup -pthr 0.01 -quiet 2> /dev/null
SETUP=$("$PY" -c "print($(now) - $s0)")
t0=$(now)
"$BIN" -i_fs ico7.asc -compat -target_fwhm 6 -niter "$NSIM" -prefix adapt -pthr 0.01 -quiet
t1=$(now)
"$BIN" -i_fs ico7.asc -fixed -sigma "$SIGMA" -Niter "$NITER" -niter "$NSIM" -prefix fixed -pthr 0.01 -maxarea_1D -quiet
t2=$(now)
A=$(per1000 "$t0" "$t1"); F=$(per1000 "$t1" "$t2"); S=$SETUP; SETUP=0
"$PY" "$HERE/velmora_bench.py" run ico7.asc "$NSIM" "$SIGMA" "$NITER" > numpy.txt
t3=$(now)
echo "== $NSIM simulations on $(sed -n 2p ico7.asc | cut -d' ' -f1) nodes"
echo "set-up of one Velmora run: $S s (left out of the Velmora figures)"
echo "Velmora adaptive (FWHM 6): $A s per 1000 simulations ($(grep -o 'Niter range=[0-9.]*' adapt.1sided.1D))"
echo "Velmora fixed (sigma $SIGMA, $NITER passes): $F s per 1000 simulations"
echo "numpy/scipy fixed (including reading the surface): $(per1000 "$t2" "$t3") s per 1000 simulations"
echo "mean max cluster area at p=0.01, 1sided: Velmora $("$PY" -c "import numpy as np; print('%.2f' % np.loadtxt('fixed.1sided.max.area.0.01').mean())" 2>/dev/null || echo '(use -maxarea_1D)') numpy $(cat numpy.txt)"
