#!/bin/sh
# Times Pammick's two-sample contrast against another build (the commit
# before a change): the files of bench/pammick (20 + 20 inputs, 50,000
# voxels), 10,000 random relabelings, pooled and -unpooled, and its
# one-sample test (16 inputs, 20,000 random sign flips), at 1 and 8
# threads; each side run REPEATS times (default 3), alternating, and the
# fastest kept, beside the median over the pairs of the ratio new / old.
# CPU=1 (environment) measures the processes' CPU time (user and system)
# rather than the time they took.  Both sides include the two groups' sign-flip tests and the
# loading of the inputs.
#   bench/pammick_null/speed.sh NEW_BIN OLD_BIN [WORKDIR]
# (run it under flock /tmp/bench.lock on a shared machine)
set -e
NEW=$(cd "$(dirname "${1:?usage: speed.sh NEW_BIN OLD_BIN [WORKDIR]}")" && pwd)/$(basename "$1")
OLD=$(cd "$(dirname "${2:?usage: speed.sh NEW_BIN OLD_BIN [WORKDIR]}")" && pwd)/$(basename "$2")
WORK=${3:-$(mktemp -d /tmp/pammick_speed_XXXXXX)}
REPEATS=${REPEATS:-3}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES
mkdir -p "$WORK" && cd "$WORK"
"$PY" "$HERE/../pammick/pammick_bench.py" make "$WORK" > /dev/null
GA=$(ls ga_[0-9][0-9].nii | tr '\n' ' ')
GB=$(ls gb_[0-9][0-9].nii | tr '\n' ' ')
ONE=$(ls one_[0-9][0-9].nii | tr '\n' ' ')
# seconds of one run of the command: its time, or with CPU=1 its CPU time
timed() {
  "$PY" - "$@" <<'PYRUN'
import os, subprocess, sys, time
t0 = time.time()
with open("speed.log", "w") as log:
    p = subprocess.Popen(sys.argv[1:], stdout=log, stderr=log)
    _, status, use = os.wait4(p.pid, 0)
if status != 0:
    sys.exit("%s failed (see speed.log)" % sys.argv[1])
print("%.3f" % (use.ru_utime + use.ru_stime if os.environ.get("CPU") == "1" else time.time() - t0))
PYRUN
}
one() {  # bin threads extra...: seconds of one run
  bin=$1; th=$2; shift 2
  rm -f speed_out.nii
  if [ "${1:-}" = onesample ]; then
    # shellcheck disable=SC2086
    timed env ORNU_NUM_THREADS=$th "$bin" -conditions 1 -stat onesample -input $ONE -mode random -niter 20000 \
      -prefix speed_out.nii
  else
    # shellcheck disable=SC2086
    timed env ORNU_NUM_THREADS=$th "$bin" -conditions 2 -input $GA -input $GB -stat twosample -method shuffle \
      -contrast 1 2 -mode random -niter 10000 "$@" -prefix speed_out.nii
  fi
  rm -f speed_out.nii
}
for th in 1 8; do
  for form in onesample pooled unpooled; do
    extra=""
    [ $form = unpooled ] && extra=-unpooled
    [ $form = onesample ] && extra=onesample
    bn=1e9 bo=1e9 ratios=""
    r=0
    while [ $r -lt "$REPEATS" ]; do
      # each side first in every other pair: the first run of a pair is the
      # slower by a few per cent on a loaded machine
      if [ $((r % 2)) -eq 0 ]; then
        # shellcheck disable=SC2086
        tn=$(one "$NEW" $th $extra)
        # shellcheck disable=SC2086
        to=$(one "$OLD" $th $extra)
      else
        # shellcheck disable=SC2086
        to=$(one "$OLD" $th $extra)
        # shellcheck disable=SC2086
        tn=$(one "$NEW" $th $extra)
      fi
      ratios="$ratios $tn/$to,"
      bn=$("$PY" -c "print(min($bn, $tn))")
      bo=$("$PY" -c "print(min($bo, $to))")
      r=$((r + 1))
    done
    "$PY" -c "import statistics; print('%d thread(s), %-8s new %6.2f s  old %6.2f s  ratio %.2f  median pair ratio %.3f  (load %s)' % ($th, '$form', $bn, $bo, $bn / $bo, statistics.median([$ratios]), '$(cut -d' ' -f1-3 /proc/loadavg)'))"
  done
done
