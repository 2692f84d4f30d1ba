#!/bin/sh
# Null rejection rates of Dravik's relabelling tests over the designs where
# subjects or stimuli differ (dravik_null.py makes the studies; every
# figure of the README's paragraph on Dravik's nulls comes from here).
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
# alignments); all four when none is given.  At most 6 cells run at once,
# under nice.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART...]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART...]}
STUDIES=${3:-300}
[ $# -ge 3 ] && shift 3 || shift $#
PARTS=${*:-perm cond temporal edges}
PY=${ORNU_PYTHON:-/usr/bin/python3}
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
  *) echo "run.sh: no part $part" >&2; exit 1 ;;
  esac
done
i=0
while read -r line; do i=$((i + 1)); echo "$i $line"; done < "$CELLS" |
  xargs -P 6 -L 1 sh -c 'py=$0 dn=$1 bin=$2 work=$3 i=$4; shift 4; exec nice -n 10 "$py" "$dn" cell "$bin" "$work/c$i" "$@"' \
    "$PY" "$HERE/dravik_null.py" "$BIN" "$WORK"
