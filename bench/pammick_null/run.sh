#!/bin/sh
# Null rejection rates of Pammick's tests over designs whose data break (or
# keep) the tests' assumptions (pammick_null.py says how each study is made):
#   signflip  one-sample sign flips, 6, 13 and 40 subjects: normal, skewed
#             (skewness 0.25, 0.5, 1 and 2, both tails), t3 and one outlying
#             subject; 2sided, 1sided (right tail) and bisided;
#   paired    paired sign flips at 13 and 40 subjects (A skewed, heavy-tailed
#             or with an outlying subject; B normal);
#   twosample the pooled test and -unpooled: groups of 5 and 20, 6 and 18,
#             13 and 13 and 5 and 60, the first group's spread 1/3, 1/1.5,
#             1, 1.5, 2 or 3 times the second's; t3 and skewed noise, one
#             outlying subject in either group; every other voxel with
#             spreads 3 and 1 and the rest with 1 and 1 (at 5 and 60 also 3
#             and 1/3); the first group 3 times as spread as the second in
#             the first half of the volume (slices z < 5) and a third as
#             spread in the other half;
#   pairmaps  Dravik's within-group pair maps of two groups of 8 as Pammick's
#             two groups (pure noise; a shared signal that every subject
#             carries at one loading; at loadings of their own).
#   warnings  how often Pammick warns where the data keep an assumption
#             and where they break it, on smooth maps (FWHM 2, 3 and 4
#             voxels) beside independent voxels: sign flips of 6, 13 and 40
#             subjects, symmetric and of skewness 0.5, 1 and 2; the pooled
#             test at equal spreads (normal and t3 noise, groups of 5 and
#             60, 5 and 20, 13 and 13, and a 30 x 30 x 30 volume) and at
#             unequal ones; -unpooled at equal spreads (not in the table).
# Each line: the share of voxels with p <= 0.05, the share of studies with a
# family-wise p <= 0.05, the skewness or spread ratio the data showed, and
# the share of studies in which Pammick warned.
#   bench/pammick_null/run.sh BINDIR WORKDIR [STUDIES] [PART] [SEED]
# BINDIR: a Release build's bin (Pammick and Dravik).  STUDIES: per cell
# (default 1000; the pair-map cells run half as many).  PART: all (default),
# signflip, paired, twosample or pairmaps.  SEED: the first cell's seed less
# one (default 500; another gives a fresh measurement).  At most 5 cells run
# at once, each on one thread, under nice.  MATCH (environment), an extended
# regular expression, runs only the cells whose design it matches, each
# with the seed it has in the whole run; their rows are then to be put
# beside the table's others.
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
    for sd in 0.333333 0.666667 1 1.5 2 3; do
      cell "$STUDIES" $test 5 60 $sd normal
    done
    for sizes in "5 20" "6 18" "13 13"; do
      cell "$STUDIES" $test $sizes 2 normal
    done
    for noise in t3 skew:0.5 skew:1 skew:2 outlier outlierB; do
      cell "$STUDIES" $test 5 60 1 $noise
    done
    for sd in 3/1 3/0.333333; do
      cell "$STUDIES" $test 5 60 $sd normal
    done
    for sizes in "5 20" "6 18" "13 13" "5 60"; do
      cell "$STUDIES" $test $sizes halves:3:0.333333 normal
    done
  done
fi
if [ "$PART" = all ] || [ "$PART" = warnings ]; then
  W=$((STUDIES / 2))
  for n in 6 13 40; do
    for f in 0 2 3 4; do
      cell $W signflip 2sided $n normal@$f
    done
    for s in 0.5 1 2; do
      for f in 0 3; do
        cell $W signflip 2sided $n skew:$s@$f
      done
    done
  done
  for f in 0 2 3 4; do
    cell $W pooled 5 60 1 normal@$f
  done
  for sizes in "5 20" "13 13"; do
    for f in 0 3; do
      cell $W pooled $sizes 1 normal@$f
    done
  done
  for sizes in "5 20" "5 60"; do
    for f in 0 3; do
      cell $W pooled $sizes 1 t3@$f
    done
  done
  for f in 0 3; do
    cell $W unpooled 5 60 1 normal@$f
    cell $W pooled 5 60 1 normal@$f shape:30
    cell $W pooled 5 60 halves:3:0.333333 normal@$f
    cell $W pooled 13 13 halves:3:0.333333 normal@$f
    cell $W pooled 5 20 1.5 normal@$f
    cell $W pooled 5 60 2 normal@$f
  done
fi
if [ "$PART" = all ] || [ "$PART" = pairmaps ]; then
  for test in pooled unpooled; do
    for signal in noise equal loading; do
      cell $((STUDIES / 2)) pairmaps $test 8 $signal
    done
  done
fi
if [ -n "${MATCH:-}" ]; then
  grep -E "$MATCH" "$CELLS" > "$CELLS.match" || true
  mv "$CELLS.match" "$CELLS"
fi
xargs -P 5 -L 1 sh -c 'py=$0 pn=$1 bin=$2 work=$3; seed=$4; shift 4; exec nice -n 10 "$py" "$pn" cell "$bin" "$work/w$seed" "$seed" "$@"' \
  "$PY" "$HERE/pammick_null.py" "$BIN" "$WORK" < "$CELLS" | tee "$WORK/results.txt"
# Pammick's table of measured rates, from these results
"$PY" "$HERE/pammick_null.py" summary "$WORK/results.txt" > "$WORK/pammick_null_rows.inc"
echo "== rows for programs/Pammick/pammick_null_rows.inc: $WORK/pammick_null_rows.inc"
