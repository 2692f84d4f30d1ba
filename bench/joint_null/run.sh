#!/bin/sh
# Null rejection rates of Quorrel's -ortvec and -model_joint tests over the
# grid of model kinds (nn, annak, absdiff, a -model_mat, and annak + nn
# jointly), 8, 12, 16 and 24 subjects, one to three nuisance columns,
# collinear with the score or not (joint_null.py says how the studies are
# made).  Each line: the share of tests with p <= 0.05 and the share of
# families whose family-wise p reaches 0.05.
#   bench/joint_null/run.sh BIN WORKDIR [STUDIES] [PART]
# PART: grid (30 regions, 500 relabellings; the default), fwe (family-wise
# rates at 30 and 300 regions), temporal (-null timeshift and phase, 12
# subjects and 200-point series, every named design of joint_null.py and
# every model kind), temporal_sizes (6 to 40 subjects, series of 60 to 400
# points, the designs that differ most), levels (the relabelling tests of
# every group size from 6 to 12 and of 16 and 24 subjects beside one to three
# columns, at 30 regions and, for the family-wise p, 300: the table of the
# joint tests' warning), superiority (plain model contrasts under
# -contrast_hypothesis superiority), joint0 (-model_joint with no nuisance
# column), runs (-run_analysis mean with -model_joint), fitted (the contrast
# of two fitted models under -contrast_hypothesis superiority and legacy, in
# classic RSA with and without -fit_condfold and in IS-RSA, 12 subjects, 8
# conditions, 30 regions, 199 draws, and classic superiority at 24 and 40
# subjects; fitted_null.py says how the studies are made), bursts (-null
# timeshift and phase at 12 and 40 subjects and 200 points where the noise's
# variance bursts at the same times in every subject: a tenth of the points
# in bursts of 5 at 2.6 or 3.5 times the noise s.d.; the same designs
# without the bursts beside them; each line also gives the share of studies
# the run warned of bursts), bursts0 (the same without any shared signal:
# white noise alone, whose bursts are 2.6 or 3.5 times its s.d., and
# without bursts), bursts_joint (-model_joint of b:annak and b:nn beside one
# -ortvec column, a shared signal or none, bursts of 3.5 times the s.d. or
# none), drift (-null timeshift and phase of b:nn on white noise, 12
# subjects and series of 20, 200 and 2,000 points, 40 subjects and 200
# points, where a linear drift or a global signal of 1 or 3 times the
# noise's s.d. is the same in every subject and region, beside the same
# studies without it; and a shared signal alike in every subject beside
# the drifts of 3; 2,000-point cells and 40-subject phase cells half the
# studies).  At most JOINT_NULL_JOBS cells (6; 4 in fitted) run at once,
# under nice; each line is also kept in WORK/lines.txt as its cell ends.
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
DRIVER=$HERE/joint_null.py
JOBS=${JOINT_NULL_JOBS:-6}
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
temporal)  # the phase draws are slower: three quarters of the studies
  for null in timeshift phase; do
    st=$STUDIES
    [ $null = phase ] && st=$((STUDIES * 3 / 4))
    for design in even snr load load2 ar t3 skew outlier mixed; do
      for cell in "annak 0 0" "nn 0 0" "absdiff 0 0" "euclid 0 0" "mat 0 0" "contrast 0 0" "joint 1 0" \
        "ortvec 2 0"; do
        seed=$((seed + 1))
        echo "$seed $st 12 $cell 30 500 design=$design T=200 -null $null" >> "$CELLS"
      done
    done
    for design in even snr mixed; do
      seed=$((seed + 1))
      echo "$seed $st 12 nn 0 0 30 500 design=$design T=200 -neural_metric euclid -null $null" >> "$CELLS"
    done
  done ;;
temporal_sizes)  # the phase draws of 20 and 40 subjects are slow: a quarter of the studies
  for null in timeshift phase; do
    for size in "6 60" "8 60" "20 400" "40 200"; do
      set -- $size
      st=$STUDIES
      [ $null = phase ] && [ "$1" -ge 20 ] && st=$((STUDIES / 4))
      for design in snr load2 mixed; do
        for cell in "annak 0 0" "nn 0 0" "joint 1 0"; do
          seed=$((seed + 1))
          echo "$seed $st $1 $cell 30 500 design=$design T=$2 -null $null" >> "$CELLS"
        done
      done
    done
  done ;;
levels)
  for n in 6 7 8 9 10 11 12 16 24; do
    seed=$((seed + 1))
    echo "$seed $STUDIES $n joint 0 0 30 500" >> "$CELLS"
    for cols in 1 2 3; do
      for k in annak nn mat joint; do
        for c in 0 1; do
          seed=$((seed + 1))
          echo "$seed $STUDIES $n $k $cols $c 30 500" >> "$CELLS"
        done
      done
      seed=$((seed + 1))
      echo "$seed $STUDIES $n annak $cols 1 300 1000" >> "$CELLS"
    done
  done ;;
superiority)
  for n in 8 12 20 40; do
    for design in subjects mixed; do
      seed=$((seed + 1))
      echo "$seed $STUDIES $n contrast 0 0 30 1000 design=$design T=200 -contrast_hypothesis superiority" >> "$CELLS"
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
fitted)  # the slowest cells first
  DRIVER=$HERE/fitted_null.py
  JOBS=4
  for cell in "classic superiority none -" "classic superiority equal -" "classic superiority none 2" \
    "classic superiority equal 2" "classic legacy none -" "classic legacy equal -" "classic legacy none 2" \
    "classic legacy equal 2" "isrsa superiority none -" "isrsa superiority equal -" "isrsa legacy none -" \
    "isrsa legacy equal -"; do
    seed=$((seed + 1))
    echo "$seed $STUDIES $cell" >> "$CELLS"
  done
  # the same groups at even noise levels, and the larger groups (slower:
  # half and a fifth of the studies)
  for cell in "$STUDIES classic superiority equal_even -" "$STUDIES classic superiority equal_even 2" \
    "$((STUDIES / 2)) classic superiority equal - 24 8 30 199" \
    "$((STUDIES / 5)) classic superiority equal - 40 8 30 199"; do
    seed=$((seed + 1))
    echo "$seed $cell" >> "$CELLS"
  done ;;
bursts)  # the phase draws of 40 subjects are slow: half the studies
  for null in timeshift phase; do
    for n in 12 40; do
      st=$STUDIES
      [ $null = phase ] && [ $n -ge 40 ] && st=$((STUDIES / 2))
      for b in burst=0.1,2.6 burst=0.1,3.5 ""; do
        for design in even snr; do
          [ -z "$b" ] || [ $design = even ] || [ $b = burst=0.1,2.6 ] || continue
          for cell in "annak 0 0" "nn 0 0" "contrast 0 0" "ortvec 2 0"; do
            seed=$((seed + 1))
            echo "$seed $st $n $cell 30 500 design=$design T=200 $b -null $null" >> "$CELLS"
          done
        done
      done
    done
  done ;;
bursts0)  # white noise alone: no signal that every subject shares
  seed=300
  for null in timeshift phase; do
    for n in 12 40; do
      st=$STUDIES
      [ $null = phase ] && [ $n -ge 40 ] && st=$((STUDIES / 2))
      for b in burst=0.1,2.6 burst=0.1,3.5 ""; do
        for cell in "annak 0 0" "nn 0 0" "contrast 0 0" "ortvec 2 0"; do
          seed=$((seed + 1))
          echo "$seed $st $n $cell 30 500 design=noise T=200 $b -null $null" >> "$CELLS"
        done
      done
    done
  done ;;
bursts_joint)
  seed=400
  for null in timeshift phase; do
    for n in 12 40; do
      st=$STUDIES
      [ $null = phase ] && [ $n -ge 40 ] && st=$((STUDIES / 2))
      for b in burst=0.1,3.5 ""; do
        for design in even noise; do
          seed=$((seed + 1))
          echo "$seed $st $n joint 1 0 30 500 design=$design T=200 $b -null $null" >> "$CELLS"
        done
      done
    done
  done ;;
drift)  # 2,000-point cells and 40-subject phase cells: half the studies
  seed=500
  for null in timeshift phase; do
    for cell in "12 20 noise" "12 200 noise" "12 2000 noise" "40 200 noise" "12 200 even"; do
      set -- $cell
      st=$STUDIES
      [ $2 -ge 2000 ] && st=$((STUDIES / 2))
      [ $null = phase ] && [ $1 -ge 40 ] && st=$((STUDIES / 2))
      for d in "" drift=linear,1 drift=linear,3 drift=global,1 drift=global,3; do
        [ $1 -ge 40 ] || [ $3 = even ] && { [ "$d" = drift=linear,1 ] || [ "$d" = drift=global,1 ]; } && continue
        seed=$((seed + 1))
        echo "$seed $st $1 nn 0 0 30 500 design=$3 T=$2 $d -null $null" >> "$CELLS"
      done
    done
  done ;;
*)
  echo "run.sh: unknown PART '$PART'" >&2
  exit 2 ;;
esac
xargs -P "$JOBS" -L 1 sh -c 'py=$0 jn=$1 bin=$2 work=$3; shift 3; exec nice -n 10 "$py" "$jn" cell "$bin" "$work/w$1" "$@"' \
  "$PY" "$DRIVER" "$BIN" "$WORK" < "$CELLS" | tee "$WORK/lines.txt" | sort -t= -k2,2n -k3
