#!/bin/sh
# Null rejection rates of Pammick's tests over designs whose data break (or
# keep) the tests' assumptions (pammick_null.py says how each study is made):
#   signflip  one-sample sign flips, 6, 13 and 40 subjects: normal, skewed
#             (skewness 0.25, 0.5, 1 and 2, both tails), t3 and one outlying
#             subject; 2sided, 1sided (right tail) and bisided;
#   paired    paired sign flips at 13 and 40 subjects (A skewed, heavy-tailed
#             or with an outlying subject; B normal);
#   twosample the pooled test and -unpooled: groups of 5 and 20, 6 and 18,
#             13 and 13, the first group's spread 1/3, 1/1.5, 1, 1.5 or 3
#             times the second's; t3 and skewed noise, one outlying subject
#             in either group; half the voxels with spreads 3 and 1 and half
#             with 1 and 1;
#   pairmaps  Dravik's within-group pair maps of two groups of 8 as Pammick's
#             two groups (pure noise; a shared signal that every subject
#             carries at one loading; at loadings of their own).
# Each line: the share of voxels with p <= 0.05, the share of studies with a
# family-wise p <= 0.05, the skewness or spread ratio the data showed, and
# the share of studies in which Pammick warned.
#   bench/pammick_null/run.sh BINDIR WORKDIR [STUDIES] [PART] [SEED]
# BINDIR: a Release build's bin (Pammick and Dravik).  STUDIES: per cell
# (default 1000; the pair-map cells run half as many).  PART: all (default),
# signflip, paired, twosample or pairmaps.  SEED: the first cell's seed less
# one (default 500; another gives a fresh measurement).  At most 5 cells run
# at once, each on one thread, under nice.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [SEED]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [SEED]}
STUDIES=${3:-1000}
PART=${4:-all}
seed=${5:-500}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
CELLS=$WORK/cells.txt
: > "$CELLS"
cell() {  # studies design...
  seed=$((seed + 1))
  echo "$seed $*" >> "$CELLS"
}
if [ "$PART" = all ] || [ "$PART" = signflip ]; then
  for n in 6 13 40; do
    for noise in normal skew:0.25 skew:0.5 skew:1 skew:2 t3 outlier; do
      cell "$STUDIES" signflip 2sided $n $noise
    done
  done
  for n in 13 40; do
    for noise in normal skew:0.25 skew:0.5 skew:1 skew:2 skew:-0.25 skew:-0.5 skew:-1 skew:-2 t3 outlier; do
      cell "$STUDIES" signflip 1sided $n $noise
    done
    for noise in normal skew:1 skew:2; do
      cell "$STUDIES" signflip bisided $n $noise
    done
  done
fi
if [ "$PART" = all ] || [ "$PART" = paired ]; then
  for n in 13 40; do
    for noise in normal skew:2 t3 outlier; do
      cell "$STUDIES" paired 2sided $n $noise
    done
  done
fi
if [ "$PART" = all ] || [ "$PART" = twosample ]; then
  for test in pooled unpooled; do
    for sizes in "5 20" "6 18"; do
      for sd in 0.333333 0.666667 1 1.5 3; do
        cell "$STUDIES" $test $sizes $sd normal
      done
    done
    for sd in 1 1.5 3; do
      cell "$STUDIES" $test 13 13 $sd normal
    done
    for sizes in "5 20" "13 13"; do
      for noise in t3 skew:1 skew:2 outlier; do
        cell "$STUDIES" $test $sizes 1 $noise
      done
    done
    cell "$STUDIES" $test 5 20 1 outlierB
    for sizes in "5 20" "6 18"; do
      cell "$STUDIES" $test $sizes 3/1 normal
    done
  done
fi
if [ "$PART" = all ] || [ "$PART" = pairmaps ]; then
  for test in pooled unpooled; do
    for signal in noise equal loading; do
      cell $((STUDIES / 2)) pairmaps $test 8 $signal
    done
  done
fi
xargs -P 5 -L 1 sh -c 'py=$0 pn=$1 bin=$2 work=$3; seed=$4; shift 4; exec nice -n 10 "$py" "$pn" cell "$bin" "$work/w$seed" "$seed" "$@"' \
  "$PY" "$HERE/pammick_null.py" "$BIN" "$WORK" < "$CELLS" | tee "$WORK/results.txt"
# Pammick's table of measured rates, from these results
"$PY" "$HERE/pammick_null.py" summary "$WORK/results.txt" > "$WORK/pammick_null_rows.inc"
echo "== rows for programs/Pammick/pammick_null_rows.inc: $WORK/pammick_null_rows.inc"
