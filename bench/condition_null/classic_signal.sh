#!/bin/sh
# Quorrel's classic RSA on one estimate a condition where the conditions
# differ in strength (classic_signal.py says how each study is made): the
# rates of the default sign flips and -classic_null conditions for models
# unrelated to the conditions and models that part the strong half from the
# weak one, and how often the run warns that the conditions' pattern
# variance differs.
#   rows    the rows the warning quotes: -neural_metric corr, cosine and
#           euclid at 12, 20, 30, 40 and 60 subjects, the weak half's
#           signal 0.3, 0.5 and 0.7 of the rest's (200 studies a design,
#           100 from 30 subjects on), and equal signal beside them (where
#           the warning must not fire);
#   alarms  the warning on designs whose conditions are as strong as each
#           other in expectation: a real category effect (prototypes of
#           each subject's own, or one pair shared by every subject), and
#           unequal noise (4 times the variance) with unrelated true
#           patterns or patterns sharing half their variance, each metric
#           at 12, 20 and 40 subjects;
#   fresh   fresh studies (other seeds) at 16, 24 and 50 subjects, the weak
#           half's signal 0.3 and 0.6, every metric: the rates the runs
#           quoted beside the measured ones ("verify:" lines);
# then the rows of programs/Quorrel/condition_signal_rows.inc from every
# "rows" design WORK holds.
#   bench/condition_null/classic_signal.sh BINDIR WORKDIR [PART...]
# (PARTs: rows alarms fresh, the default all three).  A design whose output
# WORK holds is not measured again; each prints its seed.  JOBS (default
# 3) studies run at once, each program on one thread.
set -e
BIN=$(cd "${1:?usage: classic_signal.sh BINDIR WORKDIR [PART...]}" && pwd)
WORK=${2:?usage: classic_signal.sh BINDIR WORKDIR [PART...]}
[ $# -ge 2 ] && shift 2
PARTS=${*:-rows alarms fresh}
JOBS=${JOBS:-3}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
design() {  # name seed options...
  out=$WORK/$1.txt seed=$2
  shift 2
  if ! grep -q '^row:' "$out" 2> /dev/null; then
    nice -n 10 "$PY" "$HERE/classic_signal.py" "$BIN" --jobs "$JOBS" --seed "$seed" "$@" > "$out.part"
    mv "$out.part" "$out"
  fi
  cat "$out"
}
for part in $PARTS; do
  case $part in
  rows)
    for m in corr cosine euclid; do
      for S in 12 20 30 40 60; do
        N=200
        [ $S -ge 30 ] && N=100
        for A in 0.3 0.5 0.7 1; do
          design "rows_${m}_${S}_$A" "$(echo "$m $S $A" | cksum | cut -c1-6)" --neural $m --subjects $S \
            --amplitude $A --studies $N
        done
      done
    done
    ;;
  alarms)
    for m in corr cosine euclid; do
      for S in 12 20 40; do
        for d in category category_fixed noise noise_shared; do
          design "alarms_${m}_${S}_$d" "$(echo "$m $S $d" | cksum | cut -c1-6)" --neural $m --subjects $S --data $d \
            --studies 200
        done
      done
    done
    ;;
  fresh)
    for m in corr cosine euclid; do
      for S in 16 24 50; do
        for A in 0.3 0.6; do
          design "fresh_${m}_${S}_$A" "$(echo "fresh $m $S $A" | cksum | cut -c1-6)" --neural $m --subjects $S \
            --amplitude $A --studies 200
        done
      done
    done
    ;;
  *) echo "classic_signal.sh: no part $part" >&2; exit 1 ;;
  esac
done
ls "$WORK"/rows_*.txt > /dev/null 2>&1 && "$PY" "$HERE/classic_signal.py" rows $(ls "$WORK"/rows_*.txt | sort -V)
