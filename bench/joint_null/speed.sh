#!/bin/sh
# Times Quorrel's joint tests and temporal nulls against another build (the
# commit before a change): atlas IS-RSA of 24 subjects and 300 regions with
# 2,000 relabellings, (1) one AnnaK model beside two -ortvec columns, (2)
# AnnaK and NN models with -model_joint beside one, (3) the same under 500
# time-shift draws, (4) AnnaK and NN models with their contrast under 500
# time-shift draws and (5) under 500 phase draws, (6) the same models and
# contrast over searchlights of 9 voxels on the 300-voxel line under 500
# time-shift draws; one thread and eight.  The builds run in turns, PAIRS
# pairs (default 9), by the CPU time of the whole process (bench/pair_cpu.py).
#   bench/joint_null/speed.sh NEW_BIN OLD_BIN [WORKDIR] [PAIRS]
# (run it under flock /tmp/bench.lock on a shared machine)
set -e
NEW=${1:?usage: speed.sh NEW_BIN OLD_BIN [WORKDIR]}
OLD=${2:?usage: speed.sh NEW_BIN OLD_BIN [WORKDIR]}
WORK=${3:-$(mktemp -d /tmp/joint_speed_XXXXXX)}
PAIRS=${4:-9}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES
A1=$("$PY" "$HERE/joint_null.py" make "$WORK/ortvec" 7 24 annak 2 1 300)
A2=$("$PY" "$HERE/joint_null.py" make "$WORK/joint" 8 24 joint 1 1 300)
A3="-model ma b:annak -model mn b:nn -model_contrast ma-mn"
sync
run() {  # name dir threads args...
  name=$1 dir=$2 thr=$3
  shift 3
  echo "== $name, $thr thread(s)"
  common="-mask $dir/atlas.nii -dataTableFile $dir/table.txt -seed 3 -no_dset -quiet -overwrite"
  ORNU_NUM_THREADS=$thr "$PY" "$HERE/../pair_cpu.py" --pairs "$PAIRS" "$OLD $common -prefix $dir/old $*" \
    "$NEW $common -prefix $dir/new $*"
}
for thr in 1 8; do
  run "-ortvec, 2 columns" "$WORK/ortvec" $thr $A1 -nperm 2000
  run "-model_joint, 1 column" "$WORK/joint" $thr $A2 -nperm 2000
  run "-model_joint, time shifts" "$WORK/joint" $thr $A2 -null timeshift -nperm 500
  run "two models and a contrast, time shifts" "$WORK/joint" $thr $A3 -null timeshift -nperm 500
  run "two models and a contrast, phases" "$WORK/joint" $thr $A3 -null phase -nperm 500
  run "two models and a contrast, time shifts, searchlight" "$WORK/joint" $thr $A3 -null timeshift -nperm 500 \
    -searchlight 4
done
