#!/bin/sh
# Dravik's subject-store paths timed against an earlier build, the two run
# in turn on the same files (20 float32 NIfTI subjects of 40 x 40 x 32
# voxels and 300 time points, leave-one-out ISC):
#   nomask   no mask: the full grid, every dataset held whole
#   mask     a mask of 9,600 voxels: the compact float store
#   float16  -float16: the compact 16-bit store over every voxel
#   roi      -atlas -roi_only: the ROI-mean store (16 regions)
#   atlas    -atlas with no mask: the full grid and the ROI summaries
# Every case checks that both builds wrote the same bytes (apart from each
# run's identity code and dates, and the names of the side files), then
# prints the median wall time of each
# side and the median of the paired ratios (today / base).
# Usage: bench/dravik/store_paths.sh TODAY_BINDIR BASE_BINDIR [WORKDIR] [RUNS] [CASES]
#   (BINDIRs of Release builds holding Dravik, e.g. the base a worktree of an
#   earlier commit built with target Dravik; RUNS paired runs, default 9;
#   CASES a list of the case names above)
set -e
TODAY=$(cd "${1:?usage: store_paths.sh TODAY_BINDIR BASE_BINDIR [WORKDIR] [RUNS] [CASES]}" && pwd)/Dravik
BASE=$(cd "${2:?usage: store_paths.sh TODAY_BINDIR BASE_BINDIR [WORKDIR] [RUNS] [CASES]}" && pwd)/Dravik
WORK=${3:-$(mktemp -d /tmp/dravik_stores_XXXXXX)}
RUNS=${4:-9}
CASES=${5:-"nomask mask float16 roi atlas"}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

mkdir -p "$WORK" && cd "$WORK"
[ -f atlas16.nii ] || "$PY" "$HERE/store_paths.py" make "$WORK"
echo "== machine: $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"
cat s[0-9]*.nii > /dev/null
now() { date +%s.%N; }
case_args() {
  case $1 in
    nomask) echo "" ;;
    mask) echo "-mask $WORK/mask9600.nii" ;;
    float16) echo "-float16" ;;
    roi) echo "-atlas $WORK/atlas16.nii -roi_only" ;;
    atlas) echo "-atlas $WORK/atlas16.nii" ;;
  esac
}
# run SIDE BIN CASE: one run in its own folder, its wall time to times.txt.
run() {
  side=$1 bin=$2 name=$3
  rm -rf "run_${name}_$side" && mkdir "run_${name}_$side"
  t0=$(now)
  # shellcheck disable=SC2046
  (cd "run_${name}_$side" && "$bin" -dataTable "@$WORK/table.txt" -isc_method loo -quiet -progress off \
     -prefix out.nii $(case_args "$name") > log.txt 2>&1)
  t1=$(now)
  echo "$name $side $(echo "$t1 - $t0" | bc)" >> times.txt
}
rm -f times.txt
for name in $CASES; do
  # One untimed run of each side first (page cache, first memory hand-out).
  run base "$BASE" "$name"
  run today "$TODAY" "$name"
  for f in run_"${name}"_base/*; do
    g=run_${name}_today/$(basename "$f")
    # Side files named after the prefix lost its .nii (out.nii.roi.1D became out.roi.1D).
    [ -e "$g" ] || g=run_${name}_today/$(basename "$f" | sed 's/\.nii\././')
    if ! "$PY" "$HERE/store_paths.py" same "$f" "$g"; then echo "** $name: $(basename "$f") differs between the builds"; exit 1; fi
  done
  echo "$name: the two builds wrote the same bytes ($(ls run_"${name}"_base | tr '\n' ' '))"
  k=0
  while [ "$k" -lt "$RUNS" ]; do
    run base "$BASE" "$name"
    run today "$TODAY" "$name"
    k=$((k + 1))
  done
done
# The untimed first runs are not in the figures.
"$PY" - "$WORK/times.txt" <<'PYCUT'
import sys
seen, keep = set(), []
for line in open(sys.argv[1]):
    case, side, _ = line.split()
    if (case, side) in seen:
        keep.append(line)
    seen.add((case, side))
open(sys.argv[1], "w").writelines(keep)
PYCUT
"$PY" "$HERE/store_paths.py" summary "$WORK"
