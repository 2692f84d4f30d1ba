#!/bin/sh
# Null rejection rates of Quorrel's -ortvec and -model_joint tests over the
# grid of model kinds (nn, annak, absdiff, a -model_mat, and annak + nn
# jointly), 8, 12, 16 and 24 subjects, one to three nuisance columns,
# collinear with the score or not (joint_null.py says how the studies are
# made).  Each line: the share of tests with p <= 0.05 and the share of
# families whose family-wise p reaches 0.05.
#   bench/joint_null/run.sh BIN WORKDIR [STUDIES] [PART]
# PART: grid (30 regions, 500 relabellings; the default), fwe (family-wise
# rates at 30 and 300 regions), temporal (-null timeshift and phase), joint0
# (-model_joint with no nuisance column), runs (-run_analysis mean with
# -model_joint).  At most 6 cells run at once,
# under nice.
set -e
BIN=$(cd "$(dirname "${1:?usage: run.sh BIN WORKDIR [STUDIES] [PART]}")" && pwd)/$(basename "$1")
WORK=${2:?usage: run.sh BIN WORKDIR [STUDIES] [PART]}
STUDIES=${3:-600}
PART=${4:-grid}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
CELLS=$WORK/cells.txt
: > "$CELLS"
seed=100
case $PART in
grid)
  for n in 8 12 16 24; do
    for k in nn annak absdiff mat joint; do
      for cc in "1 0" "1 1" "2 0" "2 1" "3 0" "3 1"; do
        seed=$((seed + 1))
        echo "$seed $STUDIES $n $k $cc 30 500" >> "$CELLS"
      done
    done
  done ;;
fwe)  # JOINT_NULL_NUISANCE=0 for neural data that no column explains
  for regions in 30 300; do
    for cell in "8 nn 1 0" "8 annak 3 1" "12 nn 2 1" "16 annak 2 1" "12 joint 2 1"; do
      seed=$((seed + 1))
      echo "$seed $STUDIES $cell $regions 1000" >> "$CELLS"
    done
  done ;;
temporal)  # run it with JOINT_NULL_SUBJECTS=0 (joint_null.py says why)
  for null in timeshift phase; do
    for cell in "8 annak 1 0" "12 nn 2 0" "16 absdiff 1 0" "12 joint 1 0" "12 nn 0 0"; do
      seed=$((seed + 1))
      echo "$seed $STUDIES $cell 30 500 -null $null" >> "$CELLS"
    done
  done ;;
joint0)  # -model_joint of two collinear models with no nuisance column
  for n in 8 12 16 24; do
    seed=$((seed + 1))
    echo "$seed $STUDIES $n joint 0 0 30 500" >> "$CELLS"
  done ;;
runs)
  for n in 8 16; do
    seed=$((seed + 1))
    echo "$seed $STUDIES $n runs 0 1 30 500" >> "$CELLS"
  done ;;
esac
xargs -P 6 -L 1 sh -c 'py=$0 jn=$1 bin=$2 work=$3; shift 3; exec nice -n 10 "$py" "$jn" cell "$bin" "$work/w$1" "$@"' \
  "$PY" "$HERE/joint_null.py" "$BIN" "$WORK" < "$CELLS" | sort -t= -k2,2n -k3
