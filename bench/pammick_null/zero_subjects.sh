#!/bin/sh
# Pammick's null rejection rates where some subjects hold exactly 0 in half
# the volume and the others have data (zero_subjects.py says how each study
# is made), each beside its design without zeros.  PART table (default):
#   one-sample sign flips of 12, 20 and 40 subjects, 1, 2, 4 or 8 of them at
#   0, 2sided and 1sided;
#   the pooled two-sample test and -unpooled, 2sided and 1sided: groups of
#   12 and 12 (1, 2, 4 or 8 of the first at 0), 6 and 18 (1-4 of the 6, or
#   3, 6, 9 or 12 of the 18) and 10 and 30 (2 or 5 of the 10, or 5, 10, 15
#   or 20 of the 30);
#   the paired test with 1, 3 or 6 of 12 or 20 subjects at 0 in the second
#   condition only (1sided also in the first), the values centred on 0, 1,
#   3, 10 or 100;
# PART fresh: other seeds, the designs of the warning's checks (check with
# zero_subjects.py check): the two-sample ones above at 6 and 18, 18 and 6
# and 10 and 30, every subject of the 18 at 0 in a ball of its own, paired
# 3 of 12 centred on 1, 10 and 100, 6 of 20 on 30, 1sided sign flips, 13 subjects (no
# measured size), and maps rounded to steps of 0.01 (no zeros but values:
# how often the run warns, 300 studies each).
# Each line: the shares of voxels at p <= 0.05 and of studies with a
# family-wise p <= 0.05, at the voxels with zeros and at the others, with
# their standard errors over the studies, the baseline the data showed, the
# share of studies in which Pammick warned and the warning's quote.
#   bench/pammick_null/zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED] [PART]
# BINDIR: a Release build's bin.  STUDIES: per cell (the table's first 33
# designs ran 2000, seeds 901-933, the others 1000).  SEED: the first cell's
# seed less one (default 900 for the table, 1900 for fresh; each line ends
# with its cell's seed).  Designs the table already holds are left out of
# PART table (their seeds too, so every design keeps its seed).  At most
# JOBS cells (default 4) run at once, each on one thread, under nice.  The
# rows for programs/Pammick/pammick_zero_rows.inc (the table's rows pooled
# with these) are written beside the results.
set -e
BIN=$(cd "${1:?usage: zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED] [PART]}" && pwd)
WORK=${2:?usage: zero_subjects.sh BINDIR WORKDIR [STUDIES] [SEED] [PART]}
STUDIES=${3:-1000}
PART=${5:-table}
if [ "$PART" = fresh ]; then seed=${4:-1900}; else seed=${4:-900}; fi
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
TABLE=$HERE/../../programs/Pammick/pammick_zero_rows.inc
mkdir -p "$WORK"
CELLS=$WORK/cells.txt
KNOWN=$WORK/known.txt
: > "$CELLS"
sed -n 's|^ *{.*}, *// ||p' "$TABLE" > "$KNOWN"
cell() {  # studies design...: a cell unless the table holds the design
  seed=$((seed + 1))
  studies=$1
  shift
  if [ "$PART" = fresh ] || ! grep -qxF -- "$*" "$KNOWN"; then echo "$seed $studies $*" >> "$CELLS"; fi
}
if [ "$PART" = table ]; then
  # the first rows measured (2sided, the zeros in the first group)
  for n in 12 20 40; do
    for k in 0 1 2 4 8; do
      cell "$STUDIES" signflip $n $k
    done
  done
  for test in pooled unpooled; do
    for k in 0 1 2 4 8; do
      cell "$STUDIES" $test 12 12 $k
    done
    for k in 0 1 2 4; do
      cell "$STUDIES" $test 6 18 $k
    done
  done
  for n in 12 20 40; do
    for k in 0 1 2 4 8; do
      cell "$STUDIES" signflip $n $k sided:1sided
    done
  done
  # 2sided designs carry no sided word (the first rows' form)
  for sided in "" sided:1sided; do
    for test in pooled unpooled; do
      for k in 0 1 2 4 8; do
        cell "$STUDIES" $test 12 12 $k $sided
      done
      for k in 0 1 2 3 4; do
        cell "$STUDIES" $test 6 18 $k $sided
      done
      for k in 3 6 9 12; do
        cell "$STUDIES" $test 6 18 $k zeros:second $sided
      done
      for k in 0 2 5; do
        cell "$STUDIES" $test 10 30 $k $sided
      done
      for k in 5 10 15 20; do
        cell "$STUDIES" $test 10 30 $k zeros:second $sided
      done
    done
  done
  for n in 12 20; do
    for sided in "" sided:1sided; do
      cell "$STUDIES" paired $n 0 $sided
      for k in 1 3 6; do
        for base in 0 1 3 100; do
          cell "$STUDIES" paired $n $k base:$base $sided
          if [ -n "$sided" ] && [ $base != 0 ]; then
            cell "$STUDIES" paired $n $k base:$base zeros:first $sided
          fi
        done
      done
    done
  done
  # a baseline between 3 and 100, where the rates already reach 100's
  for n in 12 20; do
    for sided in "" sided:1sided; do
      for k in 1 3 6; do
        cell "$STUDIES" paired $n $k base:10 $sided
        [ -n "$sided" ] && cell "$STUDIES" paired $n $k base:10 zeros:first $sided
      done
    done
  done
fi
if [ "$PART" = fresh ]; then
  for test in pooled unpooled; do
    cell "$STUDIES" $test 6 18 12 zeros:second
    cell "$STUDIES" $test 6 18 6 zeros:second
    cell "$STUDIES" $test 18 6 12
    cell "$STUDIES" $test 10 30 15 zeros:second
    cell "$STUDIES" $test 6 18 0 zeros:second caps:3
  done
  cell "$STUDIES" pooled 6 18 12 zeros:second sided:1sided
  for base in 1 100; do
    cell "$STUDIES" paired 12 3 base:$base
    cell "$STUDIES" paired 12 3 base:$base sided:1sided
  done
  cell "$STUDIES" signflip 20 4 sided:1sided
  cell "$STUDIES" signflip 13 2
  cell 300 signflip 13 0 step:0.01
  cell 300 pooled 12 12 0 step:0.01
  cell 300 paired 12 0 step:0.01
  cell "$STUDIES" paired 12 3 base:10
  cell "$STUDIES" paired 12 3 base:10 sided:1sided
  cell "$STUDIES" paired 20 6 base:30
fi
xargs -P "${JOBS:-4}" -L 1 sh -c 'py=$0 zs=$1 bin=$2 work=$3; seed=$4; shift 4; exec nice -n 10 "$py" "$zs" cell "$bin" "$work/w$seed" "$seed" "$@"' \
  "$PY" "$HERE/zero_subjects.py" "$BIN" "$WORK" < "$CELLS" | tee "$WORK/results.txt"
if [ "$PART" = table ]; then
  "$PY" "$HERE/zero_subjects.py" summary "$TABLE" "$WORK/results.txt" > "$WORK/pammick_zero_rows.inc"
  echo "== rows for programs/Pammick/pammick_zero_rows.inc: $WORK/pammick_zero_rows.inc"
else
  "$PY" "$HERE/zero_subjects.py" check "$WORK/results.txt"
fi
