#!/bin/sh
# Rejection rates of the condition nulls on true-null data whose conditions
# are, or are not, exchangeable (condition_null.py says how each study is
# made), beside the default sign flips of whole subjects on the same data,
# and the share of runs that warn that the conditions' noise differs:
#   classic  Quorrel -mode RSA -runwiseTable (crossnobis) -classic_null
#            conditions; 10 ROIs of 20 voxels, 4 runs, -nperm 2000:
#            12 subjects, 8 conditions, the noisier half's noise variance
#            1 (equal), 1.25, 1.5, 2 and 4 times the rest's; 60 subjects,
#            8 conditions at 1, 2, 4; 12 subjects, 20 conditions at 1, 2, 4;
#            6 conditions with a 3-v-3 model (10 distinct relabellings);
#            12 subjects, 8 conditions at 4 with -metric pearson;
#   oskern   Oskern -metric crossnobis -temporal_null conditions; 8 windows
#            of 10 features, 4 partitions, -nperm 2000: 12 subjects, 12
#            conditions at 1, 1.5, 2, 4; 60 subjects, 12 conditions at 1, 2;
#            12 subjects, 8 conditions at 1, 2; 6 conditions with a 3-v-3
#            model; -metric corr with 4 trials a condition and 36 features,
#            12 subjects, 12 conditions at 1, 2 and 4 and 8 conditions at
#            2; 12 subjects, 12 conditions at 4 with -compare pearson;
#   and      pure noise (no true patterns) at 4 times the variance: Quorrel
#            at 12 and 60 subjects, Oskern at 12; Quorrel -metric pearson
#            at 60 subjects.
#   classic_sizes, oskern_sizes, corr_sizes, cosine_sizes, euclid_sizes,
#   betas_sizes
#            the rows the warnings quote at every group size from 2 subjects
#            (the fewest the sign flips take) to 60: 2, 3, 4, 5, 6, 8, 12,
#            16, 24, 32, 45 and 60 subjects (corr and cosine, whose rates
#            stay near the level: 2, 4, 5, 6, 8, 12, 16, 32 and 60), -nperm 500, 500
#            studies a design (Oskern at 45 and 60 subjects 250): Quorrel's
#            run-wise input at 8 conditions and 1.5, 2 and 4 times the
#            variance and at 20 conditions and 2 and 4 times; Oskern
#            crossnobis at 12 conditions and 1.5, 2 and 4 times and at 8
#            conditions and 2 and 4 times; euclid (150 studies a design) at
#            12 conditions and 1.5, 2 and 4 times (at 4 times 2, 3, 4, 6, 8,
#            12, 24 and 60 subjects) and at 8 conditions and 2 times;
#            corr and cosine at 12 conditions and 2 and 4 times and at 8
#            and 2 times; and Quorrel -neural_metric euclid on one estimate
#            a condition (a K-brick dataset a subject, no noise to see) at
#            8 conditions and 2 and 4 times and at 20 and 2 times;
#   metrics  the metrics side by side (-nperm 1000, models half, split and
#            three): Oskern corr, cosine, euclid (36 features, 4 trials a
#            condition) and crossnobis (10 features, 4 partitions) at 12
#            subjects, 12 conditions, the second half's trial s.d. twice the
#            rest's, and equal trial noise with 2 trials in the second half
#            and 8 in the first (crossnobis: 2 partitions), in pure noise
#            and with true patterns; Quorrel corr and euclid on one estimate
#            a condition and crossnobis on run-wise input, 12 subjects, 8
#            conditions, twice the s.d., in pure noise and with true patterns;
#   shared   the same metrics at twice the s.d. where the conditions' true
#            patterns (sd 1) share half of their variance (a common pattern),
#            and corr and cosine there with -center_conditions subject;
#   signal   conditions of unequal signal at equal noise: true patterns of
#            one shape (sd 1), the second half's scaled by 0.3, trials of sd
#            1 (4 a condition; crossnobis 4 partitions of 10 features), the
#            models half, split and three, -nperm 500: Oskern corr, cosine,
#            euclid (36 features) and crossnobis at 12 conditions, Quorrel
#            on one estimate a condition (corr, cosine, euclid) and run-wise
#            (crossnobis) at 8, each at 12, 20, 30, 40 and 60 subjects (from
#            30 on 100 studies a design);
#   signal_equal  the same at equal signal (scaled by 1), 12 and 60
#            subjects, Oskern corr, cosine and euclid and Quorrel's
#            one estimate a condition: where the warning must not fire;
#   signal_mild  the signal part's Oskern designs with the second half's
#            patterns at 0.8 of the first's strength, at every size (the
#            rows of milder ratios);
#   category  a true category effect at equal signal (--category 0.5 and 1:
#            each half's conditions share a pattern of the study's own, of
#            equal expected strength), Oskern corr, cosine and euclid at 12
#            and 24 subjects: where the signal warning must not fire;
#   shared_sizes  the shared part's designs (-nperm 500) at 20, 30, 40
#            and 60 subjects;
#   fresh_classic, fresh_xn, fresh_corr, fresh_cosine, fresh_euclid
#            measurements at sizes between the rows' (5, 10, 20, 28, 40 and
#            52 subjects, and 24), each with the design its warnings quoted
#            and whether the quoted rates lie within two standard errors of
#            the measurement ("verify:" lines): Quorrel's run-wise input at
#            8 conditions and 2 and 4 times the variance and at 20 and 2
#            times; Oskern crossnobis at 12 conditions and 2 and 4 times;
#            corr and cosine at 4 times; euclid at 1.5 and 2 times, and
#            with 2 trials against 8 at 5, 10 and 20 subjects; Quorrel's
#            euclid on one estimate a condition at 8 conditions and 2 times.
# Each design prints, per null and model, the share of tests with p <= 0.05
# and its standard error (over the studies), the share of studies with a
# family-wise p <= 0.05 and its standard error, the share of runs that
# warned (on equal noise: the warning's false alarms), the median ratio the
# warnings named, the share that named too few relabellings and the
# smallest p; then its "row:" line, and at the end the rows of
# analysis/condition_null_rows.inc (the designs with the default true
# patterns and -compare) from every design measured in WORK, and the rows
# of the rows file for the designs WORK does not hold.
#   bench/condition_null/run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]
# BINDIR: a Release build's bin.  STUDIES: per design (default 500).  PART:
# all (default), classic, oskern, one of the parts above, or rows (measure
# nothing: print the rows of what WORK holds).  JOBS: studies at once
# (default 4, each program on one thread).  SEED: the studies' seed
# (default 143; another gives a fresh measurement).  A design whose output
# WORK already holds is not measured again (give a new WORK for a fresh
# run), nor one that another run of the script is measuring there.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [STUDIES] [PART] [JOBS] [SEED]}
STUDIES=${3:-500}
PART=${4:-all}
JOBS=${5:-4}
SEED=${6:-143}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
ROWS=""
n=0
# The lock of the design being measured goes when the run stops.
LOCK=""
trap 'if [ -n "$LOCK" ]; then rmdir "$LOCK" 2> /dev/null; fi' EXIT
trap 'exit 1' INT TERM
design() {  # part program row|norow options...
  part=$1 prog=$2 keep=$3
  shift 3
  n=$((n + 1))  # every design keeps its number (its seed and file) whatever PART runs
  out=$WORK/$prog.$n.txt
  args="$prog --studies $STUDIES --seed $((SEED + n)) $*"
  if [ "$PART" = all ] || [ "$PART" = "$part" ]; then
    # A design already measured in WORK (a finished "row:" line, after the
    # same arguments where the file names them) is kept, so a stopped run
    # goes on where it stopped.
    had=$(sed -n 's/^# args: //p' "$out" 2> /dev/null || true)
    if ! grep -q '^row:' "$out" 2> /dev/null || { [ -n "$had" ] && [ "$had" != "$args" ]; }; then
      # A design that another run of this script took (its lock, made
      # within the last four hours) is left to it: two runs of one part
      # share its designs.
      [ -z "$(find "$out.lock" -maxdepth 0 -mmin +240 2> /dev/null)" ] || rmdir "$out.lock"
      if ! mkdir "$out.lock" 2> /dev/null; then
        echo "# $out: being measured by another run"
        return 0
      fi
      LOCK=$out.lock
      echo "# args: $args" > "$out.part"
      nice "$PY" "$HERE/condition_null.py" "$prog" "$BIN" --studies "$STUDIES" --jobs "$JOBS" --seed $((SEED + n)) "$@" \
        >> "$out.part"
      mv "$out.part" "$out"
      rmdir "$out.lock"
      LOCK=""
    fi
    cat "$out"
  fi
  if [ "$keep" = row ] && grep -q '^row:' "$out" 2> /dev/null; then ROWS="$ROWS $out"; fi
  return 0
}
for r in 1 1.25 1.5 2 4; do design classic classic row --subjects 12 --conditions 8 --ratio $r; done
for r in 1 2 4; do design classic classic row --subjects 60 --conditions 8 --ratio $r; done
for r in 1 2 4; do design classic classic row --subjects 12 --conditions 20 --ratio $r; done
design classic classic norow --subjects 12 --conditions 6 --ratio 1 --models half
design classic classic norow --subjects 12 --conditions 8 --ratio 4 --compare pearson
for r in 1 1.5 2 4; do design oskern oskern row --subjects 12 --conditions 12 --ratio $r; done
for r in 1 2; do design oskern oskern row --subjects 60 --conditions 12 --ratio $r; done
for r in 1 2; do design oskern oskern row --subjects 12 --conditions 8 --ratio $r; done
design oskern oskern norow --subjects 12 --conditions 6 --ratio 1 --models half
for r in 1 2; do design oskern oskern row --subjects 12 --conditions 12 --ratio $r --metric corr --features 36; done
design oskern oskern norow --subjects 12 --conditions 12 --ratio 4 --compare pearson
# Pure noise (no true patterns: the sign flips' scores are then symmetric
# about 0), -metric pearson at 60 subjects, corr at 4 times the variance and
# at 8 conditions.
for s in 12 60; do design classic classic norow --subjects $s --conditions 8 --ratio 4 --signal 0; done
design classic classic norow --subjects 60 --conditions 8 --ratio 4 --compare pearson
design oskern oskern row --subjects 12 --conditions 12 --ratio 4 --metric corr --features 36
design oskern oskern norow --subjects 12 --conditions 8 --ratio 2 --metric corr --features 24
design oskern oskern norow --subjects 12 --conditions 12 --ratio 4 --signal 0
# The rows across group sizes (those measured above at 12 and 60 subjects
# are not measured again).  Each part numbers its designs from its own
# base, so that a change in one part leaves the others' seeds alone.
SIZES="2 3 4 6 8 12 16 24 32 45 60"
FEW="2 4 8 16 32 60"
sizes() {  # part program base sizes "conditions:ratio ..." options...
  part=$1 prog=$2 list=$4 combos=$5
  n=$3
  shift 5
  for kr in $combos; do
    k=${kr%:*} r=${kr#*:}
    for s in $list; do
      case "$part $s $k $r" in
        "classic_sizes 12 8 "* | "classic_sizes 12 20 "* | "classic_sizes 60 8 "[24] | \
          "oskern_sizes 12 12 "* | "oskern_sizes 12 8 2" | "oskern_sizes 60 12 2" | "corr_sizes 12 12 "*)
          n=$((n + 1))
          continue
          ;;
      esac
      # Oskern's largest groups take 250 studies a design.
      few=""
      [ "$prog" = oskern ] && [ "$part" != euclid_sizes ] && [ "$s" -ge 45 ] && few="--studies 250"
      # shellcheck disable=SC2086
      design "$part" "$prog" row --subjects "$s" --conditions "$k" --ratio "$r" --nperm 500 "$@" $few
    done
  done
}
sizes classic_sizes classic 1000 "$SIZES" "8:1.5 8:2 8:4 20:2 20:4"
sizes oskern_sizes oskern 1100 "$SIZES" "12:1.5 12:2 12:4 8:2 8:4"
sizes corr_sizes oskern 1200 "$FEW" "12:2 12:4 8:2" --metric corr --features 36
sizes cosine_sizes oskern 1300 "$FEW" "12:2 12:4 8:2" --metric cosine --features 36
# Euclidean distances reject at rates far from the level, where fewer
# studies give a small error.
sizes euclid_sizes oskern 1400 "$SIZES" "12:1.5 12:2 8:2" --metric euclid --features 36 --studies 150
# At 4 times the variance every test of 12 subjects rejected: the sizes between are bracketed.
sizes euclid_sizes oskern 1450 "2 3 4 6 8 12 24 60" "12:4" --metric euclid --features 36 --studies 150
sizes betas_sizes classic 1500 "$SIZES" "8:2 8:4 20:2" --input betas --neural euclid
# Five subjects, the largest group whose sign flips cannot give a p below
# 0.05 (32 sign patterns), and with corr and cosine six: rows of their own.
sizes classic_sizes classic 1600 5 "8:1.5 8:2 8:4 20:2 20:4"
sizes oskern_sizes oskern 1700 5 "12:1.5 12:2 12:4 8:2 8:4"
sizes corr_sizes oskern 1800 "5 6" "12:2 12:4 8:2" --metric corr --features 36
sizes cosine_sizes oskern 1850 "5 6" "12:2 12:4 8:2" --metric cosine --features 36
sizes euclid_sizes oskern 1900 5 "12:1.5 12:2 8:2 12:4" --metric euclid --features 36 --studies 150
sizes betas_sizes classic 1950 5 "8:2 8:4 20:2" --input betas --neural euclid
# corr and cosine at 12 subjects (corr's 12 conditions were measured above).
sizes corr_sizes oskern 1870 12 "8:2" --metric corr --features 36
sizes cosine_sizes oskern 1880 12 "12:2 12:4 8:2" --metric cosine --features 36
n=288
# The metrics side by side (twice the trial s.d., or 2 trials against 8).
for sig in 0 0.5; do
  for m in corr cosine euclid; do
    design metrics oskern norow --subjects 12 --conditions 12 --ratio 4 --metric $m --features 36 --signal $sig \
      --models half,split,three --nperm 1000
    design metrics oskern norow --subjects 12 --conditions 12 --ratio 1 --trials 8,2 --metric $m --features 36 \
      --signal $sig --models half,split,three --nperm 1000
  done
  design metrics oskern norow --subjects 12 --conditions 12 --ratio 4 --signal $sig --models half,split,three \
    --nperm 1000
  design metrics oskern norow --subjects 12 --conditions 12 --ratio 1 --trials 8,2 --runs 2 --signal $sig \
    --models half,split,three --nperm 1000
  for m in corr euclid; do
    design metrics classic norow --subjects 12 --conditions 8 --ratio 4 --input betas --neural $m --signal $sig \
      --models half,split,three --nperm 1000
  done
  design metrics classic norow --subjects 12 --conditions 8 --ratio 4 --signal $sig --models half,split,three \
    --nperm 1000
done
n=2000
# The metrics where the conditions share a pattern (half of the true
# patterns' variance, sd 1): noise lowers the correlations of the noisier
# conditions too.
for m in corr cosine euclid crossnobis; do
  f=36
  [ $m = crossnobis ] && f=10
  design shared oskern norow --subjects 12 --conditions 12 --ratio 4 --metric $m --features $f --signal 1 --shared 0.5 \
    --models half,split,three --nperm 1000
done
for m in corr euclid; do
  design shared classic norow --subjects 12 --conditions 8 --ratio 4 --input betas --neural $m --signal 1 --shared 0.5 \
    --models half,split,three --nperm 1000
done
design shared classic norow --subjects 12 --conditions 8 --ratio 4 --signal 1 --shared 0.5 --models half,split,three \
  --nperm 1000
# Removing each feature's mean over the conditions does not mend corr and cosine.
for m in corr cosine; do
  design shared oskern norow --subjects 12 --conditions 12 --ratio 4 --metric $m --features 36 --signal 1 --shared 0.5 \
    --center subject --models half,split,three --nperm 1000
done
# Fresh measurements at sizes between the rows (and at 24 subjects, the
# size of a run that once quoted the 12-subject row), each printing the
# design its warnings quoted beside it ("verify:" lines); run with another
# SEED and a build whose rows are those of the parts above.
n=3000
fresh() {  # part program sizes "conditions:ratio ..." options...
  part=$1 prog=$2 list=$3 combos=$4
  shift 4
  for kr in $combos; do
    for s in $list; do
      design "$part" "$prog" norow --subjects "$s" --conditions "${kr%:*}" --ratio "${kr#*:}" --nperm 500 "$@"
    done
  done
}
BETWEEN="5 10 20 28 40 52"
fresh fresh_classic classic "$BETWEEN 24" "8:4 8:2"
fresh fresh_classic classic "$BETWEEN" "20:2"
fresh fresh_classic classic "$BETWEEN" "8:2" --input betas --neural euclid
n=3100
# (Oskern's, each metric a part of its own)
fresh fresh_xn oskern "$BETWEEN" "12:2 12:4"
fresh fresh_corr oskern "$BETWEEN" "12:4" --metric corr --features 36
fresh fresh_cosine oskern "$BETWEEN" "12:4" --metric cosine --features 36
fresh fresh_euclid oskern "$BETWEEN" "12:1.5 12:2" --metric euclid --features 36 --studies 150
fresh fresh_euclid oskern "5 10 20" "12:1" --metric euclid --features 36 --trials 8,2 --studies 150
# Conditions of unequal signal at equal noise: true patterns of one shape
# (each subject's conditions share one pattern, sd 1), the second half's
# scaled by 0.3, every trial as noisy as the others (sd 1); models that part
# the halves or split the faint one; every metric of both programs at every
# size; equal signal (scaled by 1) beside them, where the warning must not
# fire.
n=4000
SIGNAL_SIZES="12 20 30 40 60"
for sz in $SIGNAL_SIZES; do
  # From 30 subjects on, 100 studies a design (every rate there lies near 0 or 1).
  few=""
  [ "$sz" -ge 30 ] && few="--studies 100"
  for m in corr cosine euclid; do
    # shellcheck disable=SC2086
    design signal oskern row --subjects "$sz" --conditions 12 --ratio 1 --metric $m --features 36 --signal 1 \
      --shared 1 --amplitude 0.3 --models half,split,three --nperm 500 $few
  done
  # shellcheck disable=SC2086
  design signal oskern norow --subjects "$sz" --conditions 12 --ratio 1 --signal 1 --shared 1 --amplitude 0.3 \
    --models half,split,three --nperm 500 $few
  for m in corr cosine euclid; do
    # shellcheck disable=SC2086
    design signal classic norow --subjects "$sz" --conditions 8 --ratio 1 --input betas --neural $m --signal 1 \
      --shared 1 --amplitude 0.3 --models half,split,three --nperm 500 $few
  done
  # shellcheck disable=SC2086
  design signal classic norow --subjects "$sz" --conditions 8 --ratio 1 --signal 1 --shared 1 --amplitude 0.3 \
    --models half,split,three --nperm 500 $few
done
for sz in 12 60; do
  for m in corr cosine euclid; do
    design signal_equal oskern row --subjects "$sz" --conditions 12 --ratio 1 --metric $m --features 36 --signal 1 \
      --shared 1 --amplitude 1 --models half,split,three --nperm 500
    design signal_equal classic norow --subjects "$sz" --conditions 8 --ratio 1 --input betas --neural $m \
      --signal 1 --shared 1 --amplitude 1 --models half,split,three --nperm 500
  done
done
# Milder unequal signal (the second half's patterns at 0.8 of the first's
# strength, patterns of one shape), the rows the warning quotes for runs
# whose ratio lies below 3.33's, at every size.
n=4400
for amp in 0.8; do
  for sz in $SIGNAL_SIZES; do
    few=""
    [ "$sz" -ge 30 ] && few="--studies 100"
    for m in corr cosine euclid; do
      # shellcheck disable=SC2086
      design signal_mild oskern row --subjects "$sz" --conditions 12 --ratio 1 --metric $m --features 36 --signal 1 \
        --shared 1 --amplitude $amp --models half,split,three --nperm 500 $few
    done
  done
done
# A true category effect at equal signal: each half's conditions share a
# pattern of their own (one pair for the study, every subject's alike), of
# equal expected strength, whose realized norms differ by chance: where the
# warning must not fire.
n=4500
for cat in 0.5 1; do
  for sz in 12 24; do
    for m in corr cosine euclid; do
      design category oskern norow --subjects "$sz" --conditions 12 --ratio 1 --metric $m --features 36 --signal 1 \
        --category $cat --models half,split,three --nperm 500
    done
  done
done
# The designs of the shared part at every size from 20 subjects to 60.
n=4200
for sz in 20 30 40 60; do
  for m in corr cosine euclid crossnobis; do
    f=36
    [ $m = crossnobis ] && f=10
    design shared_sizes oskern norow --subjects "$sz" --conditions 12 --ratio 4 --metric $m --features $f --signal 1 \
      --shared 0.5 --models half,split,three --nperm 500
  done
  for m in corr euclid; do
    design shared_sizes classic norow --subjects "$sz" --conditions 8 --ratio 4 --input betas --neural $m \
      --signal 1 --shared 0.5 --models half,split,three --nperm 500
  done
  design shared_sizes classic norow --subjects "$sz" --conditions 8 --ratio 4 --signal 1 --shared 0.5 \
    --models half,split,three --nperm 500
done
# The rows of designs that WORK does not hold are kept from the rows file,
# where an earlier run of this script measured them.
KEEP=$HERE/../../analysis/condition_null_rows.inc
[ -f "$KEEP" ] || KEEP=""  # a copy of the script outside the source tree keeps nothing
# shellcheck disable=SC2086
"$PY" "$HERE/condition_null.py" rows ${KEEP:+--keep "$KEEP"} $ROWS
