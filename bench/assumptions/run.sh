#!/bin/sh
# What the programs' tests and intervals give when subjects are not
# independent (sites, families or blocks that share a component of their
# data) and when per-subject maps share subjects: the designs no run can
# see, measured through the real programs, each beside the remedy that
# docs/methods.md recommends and beside a control that meets every
# assumption.  Each script's head says how its studies are made.
#   dravik_boot   Dravik -nboot limits (pairwise median and Fisher mean, loo
#                 Fisher mean), 60 subjects in 4 and in 12 sites sharing a
#                 noise series, and their site means: 3 runs of 1,000
#                 voxels, each voxel a study
#   dravik_perm   Dravik -nperm, 60 subjects (30 a group) in 4 and 12 sites,
#                 sites split between the groups (mixed) or each site in one
#                 group (opposite), and the means of each site and group:
#                 800 studies of 50 voxels, 500 relabellings
#   classic_boot  Quorrel -mode RSA -bootstrap (model r, _zDiff, -model_joint
#                 b, unique part and partial R2), 60 and 20 subjects in 4
#                 sites, 60 in 12, sharing a condition pattern, and their
#                 site means: 3 runs of 1,000 regions, each region a study
#   classic_null  Quorrel -mode RSA's default sign flips, 3 sites of 4 and
#                 8 sites of 3 subjects, and their site means: 1,000 studies
#                 of 30 regions, the exact group of sign flips
#   oskern        Oskern -temporal_null subjects, 3 sites of 4 and 60
#                 subjects in 6 sites, and each site pooled as one subject:
#                 1,000 studies of 16 windows (500 at 60 subjects)
#   pammick       Pammick one-sample sign flips, 32 subjects in 8 blocks
#                 sharing a map, and the block means: 2,000 studies of
#                 1,000 voxels
#   maps          each subject's leave-one-out ISC within its own group fed
#                 to Pammick -stat twosample (pooled and -unpooled), and the
#                 remedies (maps against all the other subjects; Dravik
#                 -nperm): two groups of 8, 2,000 studies (1,000 for Dravik)
#   isrsa         Quorrel IS-RSA (nn and annak models) whose sites share a
#                 part of the score and a scanner noise, no relation within
#                 sites: the default relabellings beside -block SITE, and
#                 the -bootstrap limits of the model r against 0; 24
#                 subjects in 4 and 6 sites, 60 in 6, and controls: 2,000
#                 studies of 20 regions (1,000 at 60 subjects), 1,000
#                 relabellings, 200 draws; seeds 8001-8006 whatever parts
#                 run with it
#   dravik_gaps_boot  Dravik's estimate and -nboot limits where 1-8 of 12-40
#                 subjects have no data (zeros, or a constant) at half the
#                 voxels, against numpy's ISC of the subjects with data: 2
#                 runs of 1,000 voxels, each voxel a study
#   dravik_gaps_perm  Dravik -nperm, two groups of 6-20, 1-8 subjects
#                 without data at half the voxels (group A's, or either
#                 group's; the same subjects or others at each voxel),
#                 nothing differing between the groups: 400 studies of 50
#                 voxels, 500 relabellings
#   dravik_stretch_alarms  Dravik's rule for stretches of equal values without
#                 data on data without any: the share of 400,000 subject
#                 series (20 subjects, 20,000 voxels) it takes for one, int16
#                 scanner values (baselines 30-1,000, noise s.d. 1-20, AR(1)
#                 0.5-0.9) and float values (raw, or rounded to a step); and
#                 the share of voxels where it finds a stretch of L zeros
#                 in one subject; seeds 9201 on
#   dravik_stretch_boot  Dravik's estimate and -nboot limits where 1-8 of
#                 12-40 subjects hold all-zero volumes (20 of 60 frames, at
#                 every voxel or at half of them; 10 of 300), against numpy
#                 on the data that remain: 2 runs of 1,000 voxels, each voxel
#                 a study; seeds 9301 on
#   dravik_stretch_perm  Dravik -nperm, 1-8 of group A's subjects (12-40 in
#                 all) with all-zero volumes (half or 40% of 40 frames, at
#                 every voxel or at half of them; 10 of 300), nothing
#                 differing between the groups: 400 studies of 50 voxels,
#                 500 relabellings; seeds 9401 on
#   dravik_no_data  Dravik where values hold no data one by one
#                 (dravik_no_data.py): volumes given as zeros under -nperm
#                 (400 studies of 50 voxels, 500 relabellings) and -nboot
#                 (each voxel a study), a dropout at part of a region under
#                 -atlas -roi_only (each region a study; 400 studies of 50
#                 regions), short and low-intensity series with zeros, and
#                 300 runs of data without gaps of each real-like kind
#                 (false alarms); seeds 16601 on
#   dravik_site_stimuli  Dravik -nperm, 4 sites two in each group (and split
#                 between the groups), as dravik_perm but each site's
#                 stimulus sharing 1, 0.75, 0.5 or none of its variance with
#                 the other sites': 800 studies of 50 voxels
#   dravik_drift  Dravik's temporal nulls (phase, timeshift) and its ISC
#                 where every subject shares a drift (a random walk), with
#                 and without a stimulus, and after global signal
#                 regression: 200 studies of 32 voxels, 200 draws
#   dravik_halves Dravik -nboot limits of a group made of two halves by
#                 design (gain 1 and 1/3: ISC 0.5 and 0.1 within them),
#                 12, 20 and 40 subjects: 2 runs of 1,000 voxels
#   left_out      Quorrel classic RSA and IS-RSA where 1-8 of 12-40
#                 subjects hold zeros in half of the regions (every voxel,
#                 or 30% of them): the estimate against numpy on the
#                 subjects with data, the -bootstrap limits' coverage of
#                 their value beside the same design without them, and
#                 without an effect the sign-flip and relabelling tests'
#                 rates there and family-wise: 30 runs of 40 regions a
#                 classic cell, 60 runs of 20 an IS-RSA cell, 600 runs of
#                 20 without an effect (no limits); seeds 9001 on whatever
#                 parts run with it
#   left_out_shapes  Quorrel where data are missing in other shapes: a
#                 condition without data in 1-8 of 12-40 subjects at half
#                 the regions (classic RSA, IS-RSA -featuretype rdm), a run
#                 without data (-run_analysis separate, F subjects flat in
#                 run r0 or r2), and locations left with few subjects (3-8
#                 of 20, 4 of 12): the estimates against numpy, the
#                 -bootstrap limits at each location's count, the tests'
#                 rates and the family-wise rates; seeds 9201 on whatever
#                 parts run with it
#   left_out_counts  Quorrel's family-wise p over locations of unequal
#                 counts: classic RSA's sign flips and IS-RSA's
#                 relabellings without an effect, 3, 6 or 9 subjects with
#                 data at half the regions beside 12, 20 or 40 (and each
#                 group without gaps): the family-wise rates of the full
#                 half, the half with gaps and both, 1,000 runs of 20
#                 regions a cell; seeds 9601 on whatever parts run with it
#   small_regions Quorrel classic RSA on regions of 2-40 voxels (small atlas
#                 regions, a small searchlight's spheres) of pure noise, 8
#                 conditions: the default sign flips and -classic_null
#                 conditions, 8-60 subjects, 500 studies of 30 regions a
#                 cell (and at 12 subjects 6 and 16 conditions,
#                 -neural_metric cosine and euclid, -metric pearson); seeds
#                 9701 on whatever parts run with it
#   left_out_boot6  Quorrel IS-RSA's -bootstrap limits where 6 or 7
#                 subjects keep data at half the regions beside 20 or 40
#                 (and groups of 6 and 7 without gaps), at the effect of
#                 left_out (3) and at 1 and 0: their coverage and width
#                 (with its standard error), 200 runs of 20 regions a cell;
#                 seeds 9801 on whatever parts run with it
#   left_out_seed Quorrel classic RSA with -seed_mask where 2-8 of 12-40
#                 subjects hold zeros in the seed region: the estimate
#                 against numpy on the subjects with seed data, the
#                 -bootstrap limits' coverage beside the same design
#                 without them, and without an effect the sign flips'
#                 rates: 30 runs of 40 regions a cell, 200 runs without an
#                 effect; seeds 9101 on whatever parts run with it
#   values_without_data  Quorrel, Oskern and Pammick where values inside a
#                 subject's data hold none (values_without_data.py): IS-RSA
#                 series padded with zeros or their last value, a dropout,
#                 a run that ended early; a condition zero at 70% of a
#                 region's voxels (classic RSA) or of the features (Oskern);
#                 and repeated values that are data (integer betas at 3-5
#                 voxels, steps of 0.1, differences of counts); seeds 9501 on
# Each line gives the design, the rate or coverage with its standard error,
# the studies and the seed; lines starting '#' are the programs' warnings
# or the bench's checks.  Every cell has a seed of its own (printed), so a
# part or a cell can be run again alone: the lines of WORK/cells.txt are
# the cells' seeds and the scripts' command lines.
#   bench/assumptions/run.sh BINDIR WORKDIR [PART...]
# BINDIR: a Release build's bin.  ASSUME_SCALE (default 1) multiplies every
# cell's studies (or runs); ASSUME_JOBS cells run at once (default 4), each
# program with ASSUME_THREADS threads (default 2), under nice.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR WORKDIR [PART...]}" && pwd)
WORK=${2:?usage: run.sh BINDIR WORKDIR [PART...]}
[ $# -ge 2 ] && shift 2
PARTS=${*:-dravik_boot dravik_perm classic_boot classic_null oskern pammick maps isrsa left_out left_out_seed}
SCALE=${ASSUME_SCALE:-1}
JOBS=${ASSUME_JOBS:-4}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
CELLS=$WORK/cells.txt
: > "$CELLS"
seed=7000
n() {  # studies scaled, at least 1
  echo "$1 $SCALE" | awk '{v = int($1 * $2 + 0.5); print v < 1 ? 1 : v}'
}
cell() {  # script mode-and-arguments... (SEED is put in place of @)
  seed=$((seed + 1))
  script=$1
  shift
  echo "$seed $script $(echo "$*" | sed "s/@/$seed/g")" >> "$CELLS"
}
for part in $PARTS; do
  case $part in
  dravik_boot)
    R="runs=$(n 3) T=40 c=0.3"
    cell dravik_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R c=0
    cell dravik_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R
    cell dravik_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R means=1
    cell dravik_sites.py boot "\$BIN" "\$WORK/c@" @ 60 12 $R
    cell dravik_sites.py boot "\$BIN" "\$WORK/c@" @ 60 12 $R means=1
    ;;
  dravik_perm)
    S=$(n 800)
    cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 4 T=40 c=0 groups=opposite
    for g in mixed opposite; do
      cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 4 T=40 c=0.3 groups=$g
      cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 12 T=40 c=0.3 groups=$g
      cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 12 T=40 c=0.3 groups=$g means=1
    done
    ;;
  classic_boot)
    R="runs=$(n 3) h=0.7"
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R h=0
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 20 4 $R
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 60 4 $R means=1
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 60 12 $R
    cell classic_sites.py boot "\$BIN" "\$WORK/c@" @ 60 12 $R means=1
    ;;
  classic_null)
    S=$(n 1000)
    for d in "12 3" "24 8"; do
      cell classic_sites.py null "\$BIN" "\$WORK/c@" @ "$S" $d h=0
      cell classic_sites.py null "\$BIN" "\$WORK/c@" @ "$S" $d h=0.7
      cell classic_sites.py null "\$BIN" "\$WORK/c@" @ "$S" $d h=0.7 means=1
    done
    ;;
  oskern)
    for d in "12 3 $(n 1000)" "60 6 $(n 500)"; do
      set -- $d
      cell oskern_sites.py "\$BIN" "\$WORK/c@" @ "$3" "$1" "$2" h=0
      cell oskern_sites.py "\$BIN" "\$WORK/c@" @ "$3" "$1" "$2" h=0.5
      cell oskern_sites.py "\$BIN" "\$WORK/c@" @ "$3" "$1" "$2" h=0.5 means=1
    done
    ;;
  pammick)
    S=$(n 2000)
    cell pammick_blocks.py "\$BIN" "\$WORK/c@" @ "$S" 32 8 c=0
    cell pammick_blocks.py "\$BIN" "\$WORK/c@" @ "$S" 32 8 c=0.1
    cell pammick_blocks.py "\$BIN" "\$WORK/c@" @ "$S" 32 8 c=0.3
    cell pammick_blocks.py "\$BIN" "\$WORK/c@" @ "$S" 32 8 c=0.3 means=1
    ;;
  maps)
    for l in equal own; do
      cell shared_maps.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 8 loading=$l maps=within
      cell shared_maps.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 8 loading=$l maps=all
      cell shared_maps.py "\$BIN" "\$WORK/c@" @ "$(n 1000)" 8 loading=$l maps=dravik
    done
    ;;
  isrsa)
    # seeds of their own, 8001 on, whatever parts run with it
    saved=$seed seed=8000
    B="nperm=1000 nboot=200"
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 1000)" 60 6 h=0.5 m=1 $B
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 1000)" 60 6 h=0 m=0 $B
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 24 4 h=0.5 m=1 $B
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 24 6 h=0.5 m=1 $B
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 24 4 h=0.5 m=0 $B
    cell isrsa_sites.py "\$BIN" "\$WORK/c@" @ "$(n 2000)" 24 4 h=0 m=0 $B
    seed=$saved
    ;;
  dravik_gaps_boot)
    R="runs=$(n 2)"
    for d in "12 1" "12 2" "12 4" "20 1" "20 2" "20 4" "20 8" "40 4" "40 8"; do
      cell dravik_gaps.py boot "\$BIN" "\$WORK/c@" @ $d $R
    done
    cell dravik_gaps.py boot "\$BIN" "\$WORK/c@" @ 20 4 $R pattern=random
    cell dravik_gaps.py boot "\$BIN" "\$WORK/c@" @ 20 4 $R fill=const
    ;;
  dravik_gaps_perm)
    S=$(n 400)
    for d in "12 1" "12 2" "20 1" "20 2" "20 3" "20 4" "40 4" "40 8"; do
      cell dravik_gaps.py perm "\$BIN" "\$WORK/c@" @ "$S" $d
    done
    cell dravik_gaps.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 3 a=0
    cell dravik_gaps.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 3 pattern=random
    cell dravik_gaps.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 4 which=any pattern=random
    cell dravik_gaps.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 4 which=any
    ;;
  dravik_site_stimuli)
    S=$(n 800)
    for sh in 0.75 0.5 0; do
      cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 4 T=40 c=0.3 groups=opposite share=$sh
    done
    cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 4 T=40 c=0 groups=opposite share=0
    cell dravik_sites.py perm "\$BIN" "\$WORK/c@" @ "$S" 60 4 T=40 c=0.3 groups=mixed share=0
    ;;
  dravik_drift)
    S=$(n 200)
    for a in 0 0.5; do
      cell dravik_designs.py drift "\$BIN" "\$WORK/c@" @ "$S" 20 a=$a b=0
      cell dravik_designs.py drift "\$BIN" "\$WORK/c@" @ "$S" 20 a=$a b=1
      cell dravik_designs.py drift "\$BIN" "\$WORK/c@" @ "$S" 20 a=$a b=1 remove=gsr
    done
    ;;
  dravik_halves)
    for n in 12 20 40; do cell dravik_designs.py halves "\$BIN" "\$WORK/c@" @ $n runs=$(n 2); done
    ;;
  left_out)
    saved=$seed seed=9000
    for mode in classic isrsa; do
      if [ $mode = classic ]; then R="runs=$(n 30)"; else R="runs=$(n 60)"; fi
      R0="runs=$(n 600) regions=20 nboot=0"
      for d in "12 1" "12 2" "12 4" "20 4" "20 8" "40 2" "40 8"; do
        set -- $d
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 $R
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $(($1 - $2)) 0 $R
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 $R0 eff=0
      done
      for d in "12 4" "20 8" "40 8"; do
        set -- $d
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 $R kind=partial
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 $R0 kind=partial eff=0
      done
    done
    seed=$saved
    ;;
  left_out_shapes)
    saved=$seed seed=9200
    for mode in classic isrsa; do
      if [ $mode = classic ]; then R="runs=$(n 30)"; else R="runs=$(n 60)"; fi
      for d in "12 1" "12 2" "12 4" "20 4" "20 8" "40 2" "40 8"; do
        set -- $d
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 $R kind=condition
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $1 $2 runs=$(n 600) regions=20 nboot=0 kind=condition eff=0
      done
    done
    for d in "12 1" "12 2" "12 4" "12 6" "20 4" "20 8" "40 2" "40 8"; do
      set -- $d
      cell left_out_runs.py "\$BIN" "\$WORK/c@" @ $1 $2 runs=$(n 30)
      cell left_out_runs.py "\$BIN" "\$WORK/c@" @ $1 $2 runs=$(n 400) eff=0
    done
    # Locations left with few subjects: limits at their own count, sign flips that cannot reach the level.
    for f in 17 16 14 12; do cell left_out.py classic "\$BIN" "\$WORK/c@" @ 20 $f runs=$(n 30); done
    for f in 14 13; do cell left_out.py isrsa "\$BIN" "\$WORK/c@" @ 20 $f runs=$(n 60); done
    for d in "12 8" "20 17" "20 16"; do
      set -- $d
      cell left_out.py classic "\$BIN" "\$WORK/c@" @ $1 $2 runs=$(n 600) regions=20 nboot=0 eff=0
    done
    # The run design without gaps (its own rates), and one design with more runs.
    for n in 12 20 40; do cell left_out_runs.py "\$BIN" "\$WORK/c@" @ $n 0 runs=$(n 400) eff=0; done
    cell left_out_runs.py "\$BIN" "\$WORK/c@" @ 20 8 runs=$(n 1200) eff=0
    cell left_out_runs.py "\$BIN" "\$WORK/c@" @ 20 0 runs=$(n 1200) eff=0
    seed=$saved
    ;;
  left_out_counts)
    saved=$seed seed=9600
    R="runs=$(n 1000) regions=20 nboot=0 eff=0"
    for mode in classic isrsa; do
      for N in 12 20 40; do
        cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $N 0 $R
        for k in 3 6 9; do cell left_out.py $mode "\$BIN" "\$WORK/c@" @ $N $((N - k)) $R; done
      done
    done
    seed=$saved
    ;;
  left_out_boot6)
    saved=$seed seed=9800
    for N in 20 40; do
      for k in 6 7; do cell left_out.py isrsa "\$BIN" "\$WORK/c@" @ $N $((N - k)) runs=$(n 200); done
    done
    for k in 6 7; do cell left_out.py isrsa "\$BIN" "\$WORK/c@" @ $k 0 runs=$(n 200); done
    # weaker effects and none, whose limits are the widest
    for e in 0 1; do
      for N in 20 40; do
        for k in 6 7; do cell left_out.py isrsa "\$BIN" "\$WORK/c@" @ $N $((N - k)) runs=$(n 200) eff=$e; done
      done
    done
    seed=$saved
    ;;
  small_regions)
    saved=$seed seed=9700
    for N in 12 24 8 16 40 60; do
      for V in 2 3 4 5 6 8 10 20; do cell small_regions.py "\$BIN" "\$WORK/c@" @ "$(n 500)" $N $V; done
    done
    for K in 6 16; do
      for V in 3 5 10 20; do cell small_regions.py "\$BIN" "\$WORK/c@" @ "$(n 500)" 12 $V K=$K; done
    done
    for o in neural=cosine neural=euclid metric=pearson; do
      for V in 3 5 10 20; do cell small_regions.py "\$BIN" "\$WORK/c@" @ "$(n 500)" 12 $V $o; done
    done
    for N in 12 24 8 16 40 60; do
      for V in 30 40; do cell small_regions.py "\$BIN" "\$WORK/c@" @ "$(n 500)" $N $V; done
    done
    seed=$saved
    ;;
  left_out_seed)
    saved=$seed seed=9100
    R="runs=$(n 30) kind=seed eff=1"
    for d in "12 2" "20 4" "40 8"; do
      set -- $d
      cell left_out.py classic "\$BIN" "\$WORK/c@" @ $1 $2 $R
      cell left_out.py classic "\$BIN" "\$WORK/c@" @ $(($1 - $2)) 0 $R
      cell left_out.py classic "\$BIN" "\$WORK/c@" @ $1 $2 runs=$(n 200) kind=seed eff=0 nboot=0
    done
    seed=$saved
    ;;
  dravik_stretch_alarms)
    saved=$seed seed=9200
    A="vox=20000"
    for c in "base=30 sd=1 rho=0.5" "base=30 sd=1 rho=0.9" "base=200 sd=2 rho=0.5" "base=500 sd=3 rho=0.5" \
             "base=500 sd=10 rho=0.5" "base=1000 sd=20 rho=0.9"; do
      cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ int16 150 $A $c
    done
    cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ int16 300 $A base=30 sd=1 rho=0.5
    cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ int16 300 $A base=500 sd=3 rho=0.5
    cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 150 $A base=0 sd=1 rho=0.5
    cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 150 $A base=0 sd=1 rho=0.9 step=0.01
    cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 150 $A base=50 sd=1 rho=0.5 step=0.1
    for L in 5 6 8; do cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ int16 150 $A base=500 sd=10 rho=0.5 len=$L; done
    for L in 12 16 24; do cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ int16 150 $A base=30 sd=1 rho=0.5 len=$L; done
    for L in 5 6; do cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 150 $A base=0 sd=1 rho=0.5 len=$L; done
    for L in 4 5; do cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 150 $A base=50 sd=1 rho=0.5 len=$L; done
    for L in 6 7; do cell dravik_stretches.py alarms "\$BIN" "\$WORK/c@" @ float 40 $A base=0 sd=1 rho=0.5 len=$L; done
    seed=$saved
    ;;
  dravik_stretch_boot)
    saved=$seed seed=9300
    R="runs=$(n 2)"
    for w in all half; do
      for d in "12 1" "12 2" "20 4" "40 8"; do
        cell dravik_stretches.py boot "\$BIN" "\$WORK/c@" @ $d $R T=60 span=20 where=$w
      done
    done
    for d in "12 1" "20 2" "40 8"; do cell dravik_stretches.py boot "\$BIN" "\$WORK/c@" @ $d $R T=300 span=10; done
    seed=$saved
    ;;
  dravik_no_data)
    saved=$seed seed=16600
    S=$(n 400)
    cell dravik_no_data.py frames_perm "\$BIN" "\$WORK/c@" @ "$S" 5 bursts=4 burst=3
    cell dravik_no_data.py frames_perm "\$BIN" "\$WORK/c@" @ "$S" 5 bursts=8 burst=1
    cell dravik_no_data.py frames_perm "\$BIN" "\$WORK/c@" @ "$S" 2 bursts=2 burst=1
    cell dravik_no_data.py frames_boot "\$BIN" "\$WORK/c@" @ 20 4 frames=4
    cell dravik_no_data.py frames_boot "\$BIN" "\$WORK/c@" @ 12 2 frames=3
    for d in 2 1; do cell dravik_no_data.py dropout_boot "\$BIN" "\$WORK/c@" @ 20 4 drop=$d vox=10000; done
    cell dravik_no_data.py dropout_boot "\$BIN" "\$WORK/c@" @ 12 2 drop=2 vox=10000
    cell dravik_no_data.py dropout_perm "\$BIN" "\$WORK/c@" @ "$S" 4 drop=2
    cell dravik_no_data.py short_boot "\$BIN" "\$WORK/c@" @ 20 4 kind=int16
    cell dravik_no_data.py short_boot "\$BIN" "\$WORK/c@" @ 20 4 kind=float
    cell dravik_no_data.py short_boot "\$BIN" "\$WORK/c@" @ 20 4 kind=int16 base=30 T=150 span=20
    for k in ceiling short low drift float; do cell dravik_no_data.py alarms "\$BIN" "\$WORK/c@" @ "$(n 300)" $k; done
    seed=$saved
    ;;
  dravik_stretch_perm)
    saved=$seed seed=9400
    S=$(n 400)
    for w in all half; do
      cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 5 T=40 span=20 where=$w
      cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 3 T=40 span=16 where=$w
    done
    cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 12 1 T=40 span=20
    cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 12 2 T=40 span=20 where=half
    cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 4 T=40 span=20 where=half
    cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 40 8 T=40 span=20
    cell dravik_stretches.py perm "\$BIN" "\$WORK/c@" @ "$S" 20 2 T=300 span=10
    seed=$saved
    ;;
  values_without_data)
    saved=$seed seed=9500
    V=values_without_data.py
    # IS-RSA: the 5 oldest of 20 padded with zeros over the last 40 of 200 int16 volumes at 800 (and with their
    # last value; and under -zcensor), no age effect; a dropout of 15 of 40 points at a baseline of 50 in 4 of 20,
    # with an effect and -bootstrap limits; repeated runs, the 5 oldest's run r1 ending 15 of 60 points early.
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 20 5 runs=$(n 400)
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 20 5 runs=$(n 400) kind=last
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 20 5 runs=$(n 400) zc=1
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 20 0 runs=$(n 400)
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 20 4 runs=$(n 30) kind=stretch span=15 T=40 base=50 sd=1 eff=1 nboot=200
    cell $V isrsa "\$BIN" "\$WORK/c@" @ 16 0 runs=$(n 30) T=40 base=50 sd=1 eff=1 nboot=200
    cell $V runs "\$BIN" "\$WORK/c@" @ 20 5 runs=$(n 400)
    # Classic RSA and Oskern: a condition zero at 70% of a region's voxels (features) in 8 of 12, 16 of 24; the
    # design without gaps, and with every pattern of the 6 voxels those subjects keep.
    cell $V classic "\$BIN" "\$WORK/c@" @ 12 8 runs=$(n 1000)
    cell $V classic "\$BIN" "\$WORK/c@" @ 24 16 runs=$(n 500)
    cell $V classic "\$BIN" "\$WORK/c@" @ 12 0 runs=$(n 1000)
    cell $V classic "\$BIN" "\$WORK/c@" @ 12 0 runs=$(n 1000) voxels=6
    cell $V oskern "\$BIN" "\$WORK/c@" @ 12 8 runs=$(n 300)
    cell $V oskern "\$BIN" "\$WORK/c@" @ 12 0 runs=$(n 300)
    # Repeated values that are data: integer betas at 3 and 5 voxels, steps of 0.1; differences of counts.
    cell $V integer "\$BIN" "\$WORK/c@" @ 10 runs=$(n 100) voxels=3
    cell $V integer "\$BIN" "\$WORK/c@" @ 10 runs=$(n 100) voxels=5
    cell $V integer "\$BIN" "\$WORK/c@" @ 10 runs=$(n 100) voxels=5 step=0.1
    cell $V pammick "\$BIN" "\$WORK/c@" @ 13 runs=$(n 300)
    cell $V pammick "\$BIN" "\$WORK/c@" @ 13 runs=$(n 300) lam=0.5
    seed=$saved
    ;;
  *) echo "run.sh: no part $part" >&2; exit 1 ;;
  esac
done
# One cell a line: its seed, the script, then its arguments (BIN and WORK
# filled in).
export BIN WORK
sed -e "s|\$BIN|$BIN|g" -e "s|\$WORK|$WORK|g" "$CELLS" > "$CELLS.tmp" && mv "$CELLS.tmp" "$CELLS"
ASSUME_THREADS=${ASSUME_THREADS:-2}
export ASSUME_THREADS
# A cell's lines are printed together when it ends, and kept in
# WORK/out/SEED.txt: a run again with the same WORK prints a finished cell's
# lines without running it (a cell cut short, by a full disk say, runs
# again; a failed cell is tried three times, a minute apart).
mkdir -p "$WORK/out"
xargs -P "$JOBS" -L 1 sh -c 'py=$0 here=$1 work=$2; shift 2; seed=$1 s=$2; shift 2; out=$work/out/$seed.txt
  if [ ! -s "$out" ]; then
    for try in 1 2 3; do
      if nice -n 10 "$py" "$here/$s" "$@" > "$out.part"; then mv "$out.part" "$out"; break; fi
      echo "run.sh: cell $seed failed (try $try of 3)" >&2
      [ $try -lt 3 ] && sleep 60
    done
  fi
  [ -s "$out" ] && cat "$out"' \
  "$PY" "$HERE" "$WORK" < "$CELLS" | tee "$WORK/results.txt"
