#!/bin/sh
# Rejection rates of the condition nulls on true-null data whose conditions
# are, or are not, exchangeable (condition_null.py says how each study is
# made), beside the default sign flips of whole subjects on the same data,
# and the share of runs that warn that the conditions' noise differs:
#   classic  Quorrel -mode RSA -runwiseTable (crossnobis) -classic_null
#            conditions; 10 ROIs of 20 voxels, 4 runs, -nperm 2000:
#            12 subjects, 8 conditions, the noisier half's noise variance
#            1 (equal), 1.25, 1.5, 2 and 4 times the rest's; 60 subjects,
#            8 conditions at 1, 2, 4; 12 subjects, 20 conditions at 1, 2, 4;
#            6 conditions with a 3-v-3 model (10 distinct relabellings);
#            12 subjects, 8 conditions at 4 with -metric pearson;
#   oskern   Oskern -metric crossnobis -temporal_null conditions; 8 windows
#            of 10 features, 4 partitions, -nperm 2000: 12 subjects, 12
#            conditions at 1, 1.5, 2, 4; 60 subjects, 12 conditions at 1, 2;
#            12 subjects, 8 conditions at 1, 2; 6 conditions with a 3-v-3
#            model; -metric corr with 4 trials a condition and 36 features,
#            12 subjects, 12 conditions at 1, 2 and 4 and 8 conditions at
#            2; 12 subjects, 12 conditions at 4 with -compare pearson;
#   and      pure noise (no true patterns) at 4 times the variance: Quorrel
#            at 12 and 60 subjects, Oskern at 12; Quorrel -metric pearson
#            at 60 subjects.
# Each design prints, per null and model, the share of tests with p <= 0.05,
# the share of studies with a family-wise p <= 0.05, the share of runs that
# warned (on equal noise: the warning's false alarms), the median ratio the
# warnings named, the share that named too few relabellings and the smallest
# p; then its "row:" line, and at the end the rows of
# analysis/condition_null_rows.inc (the designs with the default true
# patterns and -compare).
#   bench/condition_null/run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]
# BINDIR: a Release build's bin.  STUDIES: per design (default 500).  PART:
# all (default), classic or oskern.  JOBS: studies at once (default 4, each
# program on one thread).  SEED: the studies' seed (default 143; another
# gives a fresh measurement).  A design whose output WORK already holds is
# not measured again (give a new WORK for a fresh run).
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]}
STUDIES=${3:-500}
PART=${4:-all}
JOBS=${5:-4}
SEED=${6:-143}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
ROWS=""
n=0
design() {  # program row|norow options...
  prog=$1 keep=$2
  shift 2
  n=$((n + 1))  # every design keeps its number (its seed and file) whatever PART runs
  [ "$PART" = all ] || [ "$PART" = "$prog" ] || return 0
  out=$WORK/$prog.$n.txt
  # A design already measured in WORK (a finished "row:" line) is kept, so
  # a stopped run goes on where it stopped.
  if ! grep -q '^row:' "$out" 2> /dev/null; then
    nice "$PY" "$HERE/condition_null.py" "$prog" "$BIN" --studies "$STUDIES" --jobs "$JOBS" --seed $((SEED + n)) "$@" \
      > "$out.part"
    mv "$out.part" "$out"
  fi
  cat "$out"
  [ "$keep" = row ] && ROWS="$ROWS $out"
  return 0
}
for r in 1 1.25 1.5 2 4; do design classic row --subjects 12 --conditions 8 --ratio $r; done
for r in 1 2 4; do design classic row --subjects 60 --conditions 8 --ratio $r; done
for r in 1 2 4; do design classic row --subjects 12 --conditions 20 --ratio $r; done
design classic norow --subjects 12 --conditions 6 --ratio 1 --models half
design classic norow --subjects 12 --conditions 8 --ratio 4 --compare pearson
for r in 1 1.5 2 4; do design oskern row --subjects 12 --conditions 12 --ratio $r; done
for r in 1 2; do design oskern row --subjects 60 --conditions 12 --ratio $r; done
for r in 1 2; do design oskern row --subjects 12 --conditions 8 --ratio $r; done
design oskern norow --subjects 12 --conditions 6 --ratio 1 --models half
for r in 1 2; do design oskern row --subjects 12 --conditions 12 --ratio $r --metric corr --features 36; done
design oskern norow --subjects 12 --conditions 12 --ratio 4 --compare pearson
# Pure noise (no true patterns: the sign flips' scores are then symmetric
# about 0), -metric pearson at 60 subjects, corr at 4 times the variance and
# at 8 conditions.
for s in 12 60; do design classic norow --subjects $s --conditions 8 --ratio 4 --signal 0; done
design classic norow --subjects 60 --conditions 8 --ratio 4 --compare pearson
design oskern row --subjects 12 --conditions 12 --ratio 4 --metric corr --features 36
design oskern row --subjects 12 --conditions 8 --ratio 2 --metric corr --features 24
design oskern norow --subjects 12 --conditions 12 --ratio 4 --signal 0
# shellcheck disable=SC2086
"$PY" "$HERE/condition_null.py" rows $ROWS
