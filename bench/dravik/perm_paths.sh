#!/bin/sh
# Dravik's pairwise group relabellings (-nperm) timed across builds, the
# builds run in turn on the same files, at 8 threads and at 1 thread:
#   perm20_median, perm20_mean  20 subjects x 300 time points x 50,000
#       voxels, groups of 10, 1,000 sampled relabellings (run.sh's perm1000),
#       median and Fisher mean;
#   perm26_median, perm26_mean  26 subjects x 200 time points x 2,000
#       voxels, groups of 13, 2,000 sampled relabellings.
# The first build is the reference: each other build's outputs are compared
# with the last build's (same values, or the largest differences), every
# build's 1-thread output with its 8-thread one, and per case the fastest
# and median wall time of each build is printed with its ratio to the
# first build's fastest.
# Usage: bench/dravik/perm_paths.sh WORKDIR RUNS CASES LABEL=BINDIR...
#   (BINDIRs of Release builds holding Dravik, e.g. an earlier commit built
#   in a worktree with target Dravik; RUNS timed runs of each build, after
#   an untimed one; CASES a list of the case names above, or all)
set -e
WORK=${1:?usage: perm_paths.sh WORKDIR RUNS CASES LABEL=BINDIR...}
RUNS=${2:?usage: perm_paths.sh WORKDIR RUNS CASES LABEL=BINDIR...}
CASES=${3:?usage: perm_paths.sh WORKDIR RUNS CASES LABEL=BINDIR...}
shift 3
[ "$CASES" = all ] && CASES="perm20_median perm20_mean perm26_median perm26_mean"
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES
mkdir -p "$WORK" && cd "$WORK"
[ -f table26.txt ] || "$PY" "$HERE/perm_paths.py" make "$WORK"
cat a[0-9]*.nii b[0-9]*.nii > /dev/null
echo "== machine: $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"
now() { date +%s.%N; }
case_args() {
  case $1 in
    perm20_median) echo "-dataTable @table20.txt -nperm 1000 -summary median" ;;
    perm20_mean) echo "-dataTable @table20.txt -nperm 1000 -summary fisher_mean" ;;
    perm26_median) echo "-dataTable @table26.txt -nperm 2000 -summary median" ;;
    perm26_mean) echo "-dataTable @table26.txt -nperm 2000 -summary fisher_mean" ;;
    *) echo "** unknown case $1" >&2; exit 1 ;;
  esac
}
# run LABEL BIN CASE THREADS [untimed]: one run, its wall time to times.txt.
run() {
  t0=$(now)
  # shellcheck disable=SC2046
  OMP_NUM_THREADS=$4 "$2/Dravik" $(case_args "$3") -quiet -progress off -overwrite -prefix "out_$3_$1_$4.nii" \
    > /dev/null 2>&1
  t1=$(now)
  [ -n "$5" ] || echo "$3 $4 $1 $(echo "$t1 - $t0" | bc)" >> times.txt
}
rm -f times.txt
for name in $CASES; do
  for nt in 8 1; do
    for b in "$@"; do run "${b%%=*}" "${b#*=}" "$name" "$nt" untimed; done
    k=0
    while [ "$k" -lt "$RUNS" ]; do
      for b in "$@"; do run "${b%%=*}" "${b#*=}" "$name" "$nt"; done
      k=$((k + 1))
    done
  done
  last=""
  for b in "$@"; do last=${b%%=*}; done
  for b in "$@"; do
    l=${b%%=*}
    "$PY" "$HERE/perm_paths.py" same "out_${name}_${l}_8.nii" "out_${name}_${l}_1.nii" > /dev/null ||
      echo "** $name $l: 1 and 8 threads differ"
    if [ "$l" != "$last" ] && [ "$l" != "${1%%=*}" ]; then
      if "$PY" "$HERE/perm_paths.py" same "out_${name}_${l}_8.nii" "out_${name}_${last}_8.nii"; then
        echo "$name: $l and $last wrote the same values"
      else
        echo "$name: $l and $last differ (above)"
      fi
    fi
  done
done
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
"$PY" "$HERE/perm_paths.py" summary "$WORK"
