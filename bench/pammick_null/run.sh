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
#   sizes     the sign flips' designs of the warnings (2sided normal and
#             skewness 0.25-2, 1sided of either tail, bisided 1 and 2) at
#             every number of subjects from 4 to 30 and in steps of about a
#             tenth to 60;
#   pairs     the two-sample designs of the warnings (spread ratios 1 to 3,
#             and 1/3 to 2/3 where the larger group is under twice the
#             smaller, an outlying subject in either group, -unpooled's
#             skewed residuals) at every pair of the group sizes 2-60 of
#             PAIR_SIZES; then the spread ratios alone (1 to 3, and 1/3 to
#             2/3 where the larger group is under twice the smaller) at
#             every unequal pair of a size of PAIR_SIZES or WIDE_SIZES with
#             a larger one of WIDE_SIZES (100 to 200 a group);
#   fresh     designs that warn at every size from 4 to 60 subjects and at
#             pairs of group sizes on and off the measured ones (to 170 a
#             group), whose
#             results check_quotes.py holds against what the warnings quote
#             (run it with another SEED and a build that holds the rows).
# Each line: the share of voxels with p <= 0.05, the share of studies with a
# family-wise p <= 0.05, the skewness or spread ratio the data showed, and
# the share of studies in which Pammick warned.
#   bench/pammick_null/run.sh BINDIR WORKDIR [STUDIES] [PART] [SEED]
# BINDIR: a Release build's bin (Pammick and Dravik).  STUDIES: per cell
# (default 1000; the pair-map cells run half as many; the wide pairs'
# rows of the table ran 500).  PART: all (default),
# signflip, paired, twosample or pairmaps; sizes and pairs (below) are not
# in all, nor fresh (for check_quotes.py).  SEED: the first cell's seed less
# one (default 500; another gives a fresh measurement).  At most 5 cells run
# at once (JOBS in the environment, default 5), each on one thread, under
# nice.  MATCH (environment), an extended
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
# The warnings' rows at every group size a run may have: sizes, the sign
# flips' designs at every number of subjects from 4 (the fewest whose skew
# can be judged) to 30 and in steps of about a tenth to 60; pairs, the
# two-sample designs at every pair of group sizes from PAIR_SIZES (both
# orders of a spread ratio, one of equal sizes).  Designs that the table
# already holds are left out (their seeds too, so every design keeps its
# seed).
KNOWN=$WORK/known.txt
sed -n 's|^ *{.*}, *// ||p' "$HERE/../../programs/Pammick/pammick_null_rows.inc" > "$KNOWN"
newcell() {  # studies design...: a cell unless the table holds the design
  seed=$((seed + 1))
  studies=$1
  shift
  grep -qxF -- "$*" "$KNOWN" || echo "$seed $studies $*" >> "$CELLS"
}
SIGNFLIP_SIZES="4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 32 34 36 38 40 43 46 50 55 60"
PAIR_SIZES="2 3 4 6 8 11 15 20 28 40 60"
WIDE_SIZES="100 140 200"
if [ "$PART" = sizes ]; then
  for n in $SIGNFLIP_SIZES; do
    for noise in normal skew:0.25 skew:0.5 skew:1 skew:2; do
      newcell "$STUDIES" signflip 2sided $n $noise
    done
    for noise in normal skew:0.25 skew:0.5 skew:1 skew:2 skew:-0.25 skew:-0.5 skew:-1 skew:-2; do
      newcell "$STUDIES" signflip 1sided $n $noise
    done
    for noise in normal skew:1 skew:2; do
      newcell "$STUDIES" signflip bisided $n $noise
    done
  done
fi
pair_cells() {  # n1 n2: the two-sample designs of the warnings at groups of n1 and n2
  for test in pooled unpooled; do
    for sd in 0.333333 0.5 0.666667 1 1.5 2 3; do
      # the larger group the more spread: at equal sizes the same design as
      # its inverse, and at twice the size or more the test errs on the safe
      # side (under 2.1% of the voxels at 5 and 20, 6 and 18, 5 and 60)
      case $sd in 0.*) if [ "$1" -eq "$2" ] || [ "$2" -ge $(($1 * 2)) ]; then continue; fi ;; esac
      newcell "$STUDIES" $test $1 $2 $sd normal
    done
    # an outlying subject is judged in groups of 3 or more
    if [ "$1" -ge 3 ]; then newcell "$STUDIES" $test $1 $2 1 outlier; fi
    if [ "$1" -ne "$2" ]; then newcell "$STUDIES" $test $1 $2 1 outlierB; fi
  done
  for noise in skew:0.5 skew:1 skew:2; do
    newcell "$STUDIES" unpooled $1 $2 1 $noise
  done
}
wide_cells() {  # n1 n2: the spread ratios alone at groups of n1 and n2 (n1 < n2)
  for test in pooled unpooled; do
    for sd in 0.333333 0.5 0.666667 1 1.5 2 3; do
      case $sd in 0.*) if [ "$2" -ge $(($1 * 2)) ]; then continue; fi ;; esac
      newcell "$STUDIES" $test $1 $2 $sd normal
    done
  done
}
if [ "$PART" = pairs ]; then
  for n1 in $PAIR_SIZES; do
    for n2 in $PAIR_SIZES; do
      if [ "$n2" -ge "$n1" ]; then pair_cells $n1 $n2; fi
    done
  done
  # after every pair above, so that each of theirs keeps its seed
  for n2 in $WIDE_SIZES; do
    for n1 in $PAIR_SIZES $WIDE_SIZES; do
      if [ "$n1" -lt "$n2" ]; then wide_cells $n1 $n2; fi
    done
  done
fi
# Fresh measurements (run with another SEED) of designs that warn, at every
# number of subjects from 4 to 60 and at pairs of group sizes on and off
# the measured ones, for check_quotes.py to hold the warnings' quotes
# against.
if [ "$PART" = fresh ]; then
  n=4
  while [ $n -le 60 ]; do
    for noise in skew:1 skew:2; do
      cell "$STUDIES" signflip 2sided $n $noise
    done
    cell "$STUDIES" signflip 1sided $n skew:-2
    n=$((n + 1))
  done
  for pair in "2 7" "3 11" "4 4" "5 13" "6 17" "7 7" "7 22" "9 33" "11 14" "13 13" "14 27" "18 55" "22 35" \
              "27 27" "33 60" "45 45" "60 60"; do
    n1=${pair% *}
    n2=${pair#* }
    for sd in 0.333333 1.5 2; do
      cell "$STUDIES" pooled $n1 $n2 $sd normal
    done
    cell "$STUDIES" unpooled $n1 $n2 3 normal
    if [ "$n1" -ge 3 ]; then cell "$STUDIES" pooled $n1 $n2 1 outlier; fi
    if [ "$n1" -ne "$n2" ]; then cell "$STUDIES" pooled $n1 $n2 1 outlierB; fi
    cell "$STUDIES" unpooled $n1 $n2 1 skew:2
  done
  # where the data keep the assumptions: how often a run warns there
  for pair in "2 7" "3 11" "4 4" "5 13" "6 17" "7 7" "7 22" "9 33" "11 14" "13 13" "14 27" "18 55" "22 35" \
              "27 27" "33 60" "45 45" "60 60"; do
    cell $((STUDIES / 2)) pooled ${pair% *} ${pair#* } 1 normal
    cell $((STUDIES / 2)) unpooled ${pair% *} ${pair#* } 1 normal
  done
  for n in 9 31 47; do
    cell $((STUDIES / 2)) signflip 2sided $n normal
  done
  # beyond 60 a group (the wide pairs' spread ratios), after the others so
  # that theirs keep their seeds
  for pair in "20 100" "15 120" "60 170"; do
    n1=${pair% *}
    n2=${pair#* }
    for sd in 1.5 2 3; do
      cell "$STUDIES" pooled $n1 $n2 $sd normal
    done
    cell "$STUDIES" unpooled $n1 $n2 3 normal
    cell $((STUDIES / 2)) pooled $n1 $n2 1 normal
    cell $((STUDIES / 2)) unpooled $n1 $n2 1 normal
  done
fi
if [ -n "${MATCH:-}" ]; then
  grep -E "$MATCH" "$CELLS" > "$CELLS.match" || true
  mv "$CELLS.match" "$CELLS"
fi
xargs -P "${JOBS:-5}" -L 1 sh -c 'py=$0 pn=$1 bin=$2 work=$3; seed=$4; shift 4; exec nice -n 10 "$py" "$pn" cell "$bin" "$work/w$seed" "$seed" "$@"' \
  "$PY" "$HERE/pammick_null.py" "$BIN" "$WORK" < "$CELLS" | tee "$WORK/results.txt"
# Pammick's table of measured rates, from these results
"$PY" "$HERE/pammick_null.py" summary "$WORK/results.txt" > "$WORK/pammick_null_rows.inc"
echo "== rows for programs/Pammick/pammick_null_rows.inc: $WORK/pammick_null_rows.inc"
