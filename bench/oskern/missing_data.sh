#!/bin/sh
# Oskern's windows where some subjects have no data (missing_data.py says
# how each study is made): 12 and 40 subjects, 1, 2, 4 and 8 of them whose
# recording ends after window 3 or whose one condition holds 0 from window
# 4 on, null studies (the rates at the windows with gaps and without) and
# studies with a true effect of 0.3 (the mean Effect at both), under -metric
# corr; crossnobis at 12 subjects with 2 missing.  With OLD_BINDIR each
# study also runs the older build.
#   bench/oskern/missing_data.sh BINDIR [OLD_BINDIR] [STUDIES] [JOBS]
# STUDIES: null studies a design (default 300; a third of them with the
# effect); JOBS: studies at once (default 2).  Design n takes seed 158 + n.
set -e
BIN=${1:?usage: missing_data.sh BINDIR [OLD_BINDIR] [STUDIES] [JOBS]}
OLD=${2:-}
STUDIES=${3:-300}
JOBS=${4:-2}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
n=0
one() {  # studies options...
  studies=$1
  shift
  n=$((n + 1))
  nice "$PY" "$HERE/missing_data.py" "$BIN" ${OLD:+--old "$OLD"} --studies "$studies" --jobs "$JOBS" \
    --seed $((158 + n)) "$@"
}
for s in 12 40; do
  for f in 1 2 4 8; do
    for shape in ended condition; do
      one "$STUDIES" --subjects $s --missing $f --shape $shape
      one $((STUDIES / 3)) --subjects $s --missing $f --shape $shape --effect 0.3
    done
  done
done
for shape in ended condition; do
  one "$STUDIES" --subjects 12 --missing 2 --shape $shape --metric crossnobis
  one $((STUDIES / 3)) --subjects 12 --missing 2 --shape $shape --metric crossnobis --effect 0.3
done
