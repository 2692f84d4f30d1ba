#!/bin/sh
# Null rejection rates of Dravik's relabelling tests over the designs where
# subjects or stimuli differ (dravik_null.py makes the studies; every
# figure of docs/methods.md on Dravik's nulls comes from here).
# Each line: a cell and estimator, the share of tests with p <= 0.05 and
# the share of studies whose smallest family-wise p is <= 0.05, with their
# standard errors.
#   bench/dravik_null/run.sh BINDIR WORKDIR [STUDIES] [PART...]
# BINDIR of a Release build; PART: perm (-nperm: 6 against 20 subjects and
# 13 against 13, noise whose autocorrelation differs between the groups,
# gains whose spread differs, t3 and skewed noise, T 40-400), cond
# (-condition_contrast -ncondperm: two stimuli or one, 6 against 20 and one
# group of 10-20, subjects alike or not, an outlying subject), temporal
# (-temporal_null phase and timeshift, each group's family-wise rate at 6
# against 20) and edges (-edges_nnull below and at the number of
# alignments), bursts (-temporal_null phase and timeshift where the noise's
# variance bursts at the same times in every subject, true ISC 0, 6-60
# subjects, and -nperm on such data; with the share of studies the run warned
# of it), stationary (the share of stationary null studies, autocorrelated,
# heavy-tailed and skewed noise and real ISC among them, that the run warns
# of bursts), cond300 (the condition test over families of 300 voxels, 45,
# 100 and 200 time points and with censoring), condfresh (the condition
# test where each subject's gain at a voxel is drawn afresh per condition:
# one group of 10, 20 and 40 subjects, AR 0, 0.5 and 0.7-0.9, one stimulus
# for both conditions or one of its own each, and -condition_exact, 50
# voxels) and events (-edges_events:
# the frames' event counts against shifting each subject alone, 10 subjects
# and 40 time points as for edges, 20 subjects and 100 time points, two
# groups, a fifth, a tenth or a twentieth of the frames, autocorrelated and
# heavy-tailed noise, fewer draws); the first four when none is given.
# DRAVIK_NULL_JOBS cells (default 6) run at once, under nice.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART...]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART...]}
STUDIES=${3:-300}
[ $# -ge 3 ] && shift 3 || shift $#
PARTS=${*:-perm cond temporal edges}
PY=${ORNU_PYTHON:-/usr/bin/python3}
JOBS=${DRAVIK_NULL_JOBS:-6}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
CELLS=$WORK/cells.txt
: > "$CELLS"
seed=500
cell() {
  seed=$((seed + 1))
  echo "$seed $STUDIES $*" >> "$CELLS"
}
PW=methods=pairwise/median,pairwise/fisher_mean
AR="ar1=0.6,0.9 ar2=0.2,0.5"
for part in $PARTS; do
  case $part in
  perm)
    for T in 40 100 400; do cell $AR T=$T; done
    cell $AR n1=13 n2=13
    cell ar1=0.2,0.5 ar2=0.6,0.9
    cell $AR noise=t3
    cell $AR noise=skew
    # Equal population ISC, gains spread unevenly: the leave-one-out ISC of 6
    # subjects is no estimate of that of 20 (it grows with the group), so
    # only equal groups make a null for it.
    cell gain=0.6 gsd1=0.3 gsd2=0.1 $PW
    cell gain=0.6 gsd1=0.1 gsd2=0.3 $PW
    cell gain=0.6 gsd1=0.3 gsd2=0.1 n1=13 n2=13
    cell gain=0.6 gsd1=0.5 gsd2=0.5 noise=t3 n1=13 n2=13
    # Each group a stimulus of its own (no subject of one group follows the
    # other's): outside what a relabelling assumes.
    cell gain=0.7 stim=2 n1=13 n2=13 $PW
    ;;
  cond)
    for T in 40 100 400; do cell test=cond n1=10 n2=0 T=$T gain=0.6 gsd1=0.5 gsd2=0.5; done
    cell test=cond n1=10 n2=0 gain=0.6
    cell test=cond n1=10 n2=0 gain=0.6 gsd1=0.5 gsd2=0.5 stim=1
    cell test=cond n1=20 n2=0 T=60 gain=0.4 gsd1=0.5 gsd2=0.5
    cell test=cond n1=6 n2=20 gain=0.6 gsd1=0.5 gsd2=0.5
    cell test=cond n1=13 n2=13 gain=0.6 gsd1=0.5 gsd2=0.1 $AR
    cell test=cond n1=10 n2=0 gain=0.6 gsd1=0.5 gsd2=0.5 outlier=1
    cell test=cond n1=10 n2=0 gain=0.6 gsd1=0.5 gsd2=0.5 noise=t3
    cell test=cond n1=10 n2=0 gain=0.6 gsd1=0.5 gsd2=0.5 noise=skew
    ;;
  condfresh)
    # Nothing differs between the conditions in the population, yet each
    # subject's gain at a voxel differs between them (drawn afresh).
    CF="test=cond n2=0 vox=50 gain=0.6 gsd1=0.5 gsd2=0.5 fresh=1"
    for n in 10 20 40; do
      for ar in 0,0 0.5,0.5 0.7,0.9; do
        for st in stim=1 stim=2; do cell $CF n1=$n ar1=$ar $st; done
      done
    done
    for st in stim=1 stim=2; do cell $CF n1=10 $st extra=-condition_exact; done
    ;;
  temporal)
    for null in phase timeshift; do
      cell test=temporal null=$null nperm=200 $AR $PW
      cell test=temporal null=$null nperm=200 gain=0 $PW
    done
    ;;
  edges)
    # T 40 and -min_shift 1 allow 40 alignments: 39 draws fall just below.
    cell test=edges n1=10 n2=0 T=40 nperm=39 vox=12 methods=pairwise/median
    cell test=edges n1=10 n2=0 T=40 nperm=20 vox=12 methods=pairwise/median
    cell test=edges n1=10 n2=0 T=40 nperm=1000 vox=12 methods=pairwise/median
    cell test=edges n1=6 n2=20 T=40 nperm=1000 vox=12 methods=pairwise/median
    ;;
  events)
    # No shared signal: every frame's count of subjects with an event there
    # is null.  A tenth of the frames and 1000 draws unless said.
    EV="test=events vox=12 methods=pairwise/median nperm=1000"
    for f in 0.05 0.1 0.2; do cell $EV n1=10 n2=0 T=40 frac=$f; done
    for f in 0.05 0.1; do cell $EV n1=20 n2=0 T=100 frac=$f; done
    cell $EV n1=6 n2=20 T=40
    cell $EV n1=10 n2=0 T=100 ar1=0.6,0.9
    cell $EV n1=10 n2=0 T=40 noise=t3
    cell test=events vox=12 methods=pairwise/median n1=10 n2=0 T=40 nperm=100
    ;;
  bursts)
    # A tenth of the time points in bursts of 5 whose noise s.d. is 2.6 or
    # 1.8 times the rest's (every subject and voxel alike).
    for null in phase timeshift; do
      for n in 6 20 60; do
        for b in 0.1,2.6 0.1,1.8; do cell test=temporal null=$null nperm=200 n1=$n n2=0 burst=$b; done
      done
      cell test=temporal null=$null nperm=200 n1=60 n2=0
    done
    for T in 45 200; do cell test=temporal null=phase nperm=200 n1=20 n2=0 T=$T burst=0.1,2.6; done
    cell test=perm n1=13 n2=13 burst=0.1,2.6
    cell test=perm n1=6 n2=20 burst=0.1,2.6
    ;;
  stationary)
    # Only the warning is counted: the fewest draws and one estimator.
    SW="test=temporal nperm=20 methods=loo/fisher_mean n2=0"
    for n in 6 20 60; do
      for T in 45 100 200; do cell $SW n1=$n T=$T ar1=0.6,0.9; done
    done
    for x in noise=normal noise=t3 noise=skew "gain=0.6 gsd1=0.5" "vox=1 ar1=0.6,0.9" "vox=1 noise=t3"; do
      cell $SW n1=6 T=45 $x
    done
    cell $SW n1=60 T=100 gain=0.6 gsd1=0.5
    cell $SW n1=60 T=100 noise=t3
    cell $SW n1=20 T=100 gain=1.0 gsd1=0.5 ar1=0.6,0.9
    ;;
  cond300)
    # Subjects alike or whose gains spread, with and without a tenth of the
    # time points censored; 20 subjects; t3 and autocorrelated noise; two
    # groups whose noise and gains differ.
    C3="test=cond n2=0 vox=300 gain=0.6"
    for T in 45 100 200; do
      for cen in 0 0.1; do
        cell $C3 n1=10 T=$T censor=$cen
        cell $C3 n1=10 T=$T censor=$cen gsd1=0.5 gsd2=0.5
      done
      cell test=cond n1=20 n2=0 vox=300 gain=0.4 T=$T
    done
    # Gains drawn afresh per condition, with one stimulus for both and with one of its own each.
    for T in 45 100 200; do
      for cen in 0 0.1; do
        for st in stim=1 stim=2; do cell $C3 n1=10 T=$T censor=$cen gsd1=0.5 gsd2=0.5 fresh=1 $st; done
      done
    done
    cell $C3 n1=10 T=45 noise=t3
    cell $C3 n1=10 T=45 ar1=0.6,0.9
    cell test=cond n1=13 n2=13 vox=300 gain=0.6 gsd1=0.5 gsd2=0.1 $AR T=45
    ;;
  *) echo "run.sh: no part $part" >&2; exit 1 ;;
  esac
done
i=0
while read -r line; do i=$((i + 1)); echo "$i $line"; done < "$CELLS" |
  xargs -P "$JOBS" -L 1 sh -c 'py=$0 dn=$1 bin=$2 work=$3 i=$4; shift 4; exec nice -n 10 "$py" "$dn" cell "$bin" "$work/c$i" "$@"' \
    "$PY" "$HERE/dravik_null.py" "$BIN" "$WORK"
