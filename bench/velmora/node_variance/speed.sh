#!/bin/sh
# Processor seconds of Velmora runs of two builds, interleaved, the least of
# REPEATS runs each (the machine may be shared): the fixed mode (fields kept
# in the smoothing rows), the fixed mode with -selfcheck (fields in node
# order) and the adaptive mode, on a 163,842-node icosphere of radius 80.
# Usage: bench/velmora/node_variance/speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR]
#        NSIM=400 THREADS=4 REPEATS=5 bench/velmora/node_variance/speed.sh ...
set -e
OLD=$(cd "${1:?usage: speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR]}" && pwd)/Velmora
NEW=$(cd "${2:?usage: speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR]}" && pwd)/Velmora
WORK=${3:-$(mktemp -d /tmp/velmora_speed_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
NSIM=${NSIM:-400} THREADS=${THREADS:-4} REPEATS=${REPEATS:-5}
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
mkdir -p "$WORK" && cd "$WORK"
[ -f ico80.asc ] || "$PY" "$HERE/../velmora_bench.py" make ico80.asc 80
# cpu COMMAND...: the processor seconds (user and system) the command took;
# on a loaded machine they vary less than the wall-clock seconds.
cpu() {
  "$PY" -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f" % (r.ru_utime + r.ru_stime))' "$@"
}
echo "== processor seconds of $NSIM simulations, $THREADS threads, least of $REPEATS (load $(cut -d' ' -f1 /proc/loadavg) at the start)"
for mode in "-fixed -sigma 0.5 -Niter 20" "-fixed -sigma 0.5 -Niter 20 -selfcheck" "-blur 6"; do
  best_old=1e9 best_new=1e9
  for k in $(seq "$REPEATS"); do
    for which in old new; do
      b=$OLD; [ $which = new ] && b=$NEW
      t=$(cpu "$b" -i_fs ico80.asc $mode -niter "$NSIM" -nthreads "$THREADS" -prefix s_$which -overwrite -quiet)
      if [ $which = old ]; then best_old=$("$PY" -c "print(min($best_old, $t))")
      else best_new=$("$PY" -c "print(min($best_new, $t))"); fi
    done
  done
  # The new build prints entries rounded up, the old one to nearest: they
  # agree when every new entry lies within a hundredth above the old one.
  same=$("$PY" -c "
import numpy as np
rows = lambda f: np.array([[float(v) for v in l.split()] for l in open(f) if not l.startswith('#')])
ok = all(np.all((rows('s_new.%s.1D' % m) - rows('s_old.%s.1D' % m) >= -0.0051) &
                (rows('s_new.%s.1D' % m) - rows('s_old.%s.1D' % m) <= 0.0101)) for m in ('1sided', '2sided', 'bisided'))
print('agree' if ok else 'DIFFER')")
  echo "  $mode: old $best_old s, new $best_new s (ratio $("$PY" -c "print('%.3f' % ($best_new / $best_old))")); tables $same"
done
