#!/bin/sh
# Pammick's null rejection rates where some subjects hold exactly 0 in half
# the volume and the others have data (zero_subjects.py says how each study
# is made): one-sample sign flips of 12, 20 and 40 subjects, 1, 2, 4 or 8
# of them at 0; the pooled two-sample test and -unpooled with groups of 12
# and 12 and of 6 and 18, that many of the first group at 0; each beside its
# design without zeros.  Each line: the shares of voxels at p <= 0.05 and of
# studies with a family-wise p <= 0.05, at the voxels with zeros and at the
# others, with their standard errors over the studies, and the share of
# studies in which Pammick warned.
#   bench/pammick_null/zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED]
# BINDIR: a Release build's bin.  STUDIES: per cell (default 2000).  SEED:
# the first cell's seed less one (default 900; each line ends with its
# cell's seed).  At most 4 cells run at once, each on one thread,
# under nice.  The rows for programs/Pammick/pammick_zero_rows.inc are
# written beside the results.
set -e
BIN=$(cd "${1:?usage: zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED]}" && pwd)
WORK=${2:?usage: zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED]}
STUDIES=${3:-2000}
seed=${4:-900}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
CELLS=$WORK/cells.txt
: > "$CELLS"
cell() {
  seed=$((seed + 1))
  echo "$seed $*" >> "$CELLS"
}
for n in 12 20 40; do
  for k in 0 1 2 4 8; do
    cell signflip $n $k
  done
done
for test in pooled unpooled; do
  for k in 0 1 2 4 8; do
    cell $test 12 12 $k
  done
  for k in 0 1 2 4; do
    cell $test 6 18 $k
  done
done
xargs -P 4 -L 1 sh -c 'py=$0 zs=$1 bin=$2 work=$3 studies=$4; seed=$5; shift 5; exec nice -n 10 "$py" "$zs" cell "$bin" "$work/w$seed" "$seed" "$studies" "$@"' \
  "$PY" "$HERE/zero_subjects.py" "$BIN" "$WORK" "$STUDIES" < "$CELLS" | tee "$WORK/results.txt"
"$PY" "$HERE/zero_subjects.py" summary "$WORK/results.txt" > "$WORK/pammick_zero_rows.inc"
echo "== rows for programs/Pammick/pammick_zero_rows.inc: $WORK/pammick_zero_rows.inc"
