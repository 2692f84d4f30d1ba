#!/bin/sh
# Quorrel with options of different analyses combined: every accepted
# combination must finish with status 0, no sanitizer report, a report whose
# rows have as many fields as its column header has names, finite p/q/pfwe
# values and a result dataset with one brick label per sub-brick; a
# combination that is refused must stop with a clean fatal message.  Then
# groups of runs where adding one analysis must leave the results of the
# others unchanged (shared seeded sets).
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
FIX=${ORNU_SOURCE_ROOT:?}/tests/quorrel_combos_fixture.py
W=$(mktemp -d /tmp/quorrel_combos_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
"$PY" "$FIX" make "$W" || exit 1
fail=0
n=0
ext=.nii

# IS-RSA subjects (loo.txt: score age iq group InputFile DM), repeated runs,
# classic condition tables, crossnobis runwise tables.
I="-mask atlas.nii -dataTableFile loo.txt -model sc score:absdiff -model g group:match -nperm 50 -seed 3 -progress off"
IF="-mask atlas.nii -dataTableFile loo.txt -model_mat a ma.1D -model_mat b mb.1D -model_mat c mc.1D -metric pearson -nperm 50 -seed 3 -progress off"
SL="-mask slmask.nii -searchlight 1.5"
R="-mask atlas.nii -dataTableFile table_cat.txt -run_column run -model ag age:absdiff -nperm 50 -seed 3 -progress off"
RV="-mask atlas.nii -dataTableFile table.txt -run_column run -model ag age:absdiff -run_center score subject -nperm 50 -seed 3 -progress off"
C="-mode RSA -mask atlas.nii -dataTableFile wide.txt -model_mat cat cat.1D -model_mat grad grad.1D -nperm 50 -seed 3 -progress off"
CL="-mode RSA -mask atlas.nii -dataTableFile long.txt -condition_column cond -condition_order condA,condB,condC,condD,condE,condF -model_mat cat cat.1D -model_mat grad grad.1D -nperm 50 -seed 3 -progress off"
X="-mode RSA -mask atlas.nii -runwiseTable cond.txt -noise_norm diag -model_mat g model.1D -nperm 50 -seed 5 -progress off"
XI="-mask atlas.nii -featuretype rdm -runwiseTable trial.txt -noise_norm shrinkage -model_mat g model.1D -nperm 50 -seed 5 -progress off"

# Five groups of cases run side by side; a failed case leaves $W/failed.
# case DIR EXPECT OPTIONS...: EXPECT is ok, nodset (ok, no dataset written),
# leakfree (ok, and run with leak detection in a sanitizer build) or fatal
# (stage 1 or 2 refuses the combination: exit 1, one fatal message).
case_() {
  dir=$1 want=$2
  shift 2
  n=$((n + 1))
  p=g${grp}_$n$ext
  leaks=0
  [ "$want" = leakfree ] && leaks=1 want=ok
  (cd "$W/$dir" && ASAN_OPTIONS=detect_leaks=$leaks "$BIN" "$@" -prefix $p > $p.out 2> $p.err)
  rc=$?
  err="$W/$dir/$p.err"
  if grep -q "ERROR: AddressSanitizer\|runtime error:\|ERROR: LeakSanitizer" "$err"; then
    echo "FAIL case $grp.$n ($dir: $*): sanitizer report"; head -30 "$err"; touch "$W/failed"; return
  fi
  if [ "$want" = fatal ]; then
    if [ $rc != 1 ] || ! grep -q "^\*\* FATAL ERROR: " "$err"; then
      echo "FAIL case $grp.$n ($dir: $*): expected a clean refusal, status $rc"; tail -5 "$err"; touch "$W/failed"
    fi
    return
  fi
  if [ $rc != 0 ]; then
    echo "FAIL case $grp.$n ($dir: $*): status $rc"; tail -8 "$err"; touch "$W/failed"; return
  fi
  extra=
  [ "$want" = nodset ] && extra=nodset
  m= sl=
  for a in "$@"; do  # the last -mask given, and whether it is a searchlight run
    [ "$m" = next ] && m=$a
    [ "$a" = -mask ] && m=next
    [ "$a" = -searchlight ] && sl=-searchlight
  done
  "$PY" "$FIX" check "$W/$dir" $p $extra -mask "$m" $sl || { echo "  (case $grp.$n: $dir: $*)"; touch "$W/failed"; }
}

(
grp=0
# Bootstrap intervals with temporal nulls, contrasts, joint fits, blocks.
case_ is leakfree $I -bootstrap 30 -null timeshift
case_ is ok $I -bootstrap 30 -null phase -model_contrast sc-g
case_ is ok $I -bootstrap 30 -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -null timeshift -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -ortvec age -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -ortvec age -bootstrap 30 -null timeshift
case_ is ok $I -model_joint -bootstrap 30 -null phase
case_ is ok $I -model_commonality sc,g -bootstrap 30 -block group
case_ is fatal $I -model_commonality sc,g -null timeshift
case_ is ok $I -zcensor -bootstrap 30 -model_contrast sc-g
case_ is fatal $I -zcensor -null timeshift
case_ is fatal $I -zcensor -null phase
case_ is fatal $I -null timeshift -block group
# Leave-one-subject-out with the others.
case_ is leakfree $I -loo -bootstrap 30 -block group
case_ is ok $I -loo -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -loo -model_commonality sc,g
case_ is ok $I -loo -model_joint
case_ is ok $I -loo -zcensor
case_ is ok $I -loo -model_dset dm DM -bootstrap 20
case_ is ok $I -loo -noise_ceiling -bootstrap 20
case_ is fatal $I -loo -null timeshift
case_ is ok $I -loo -featuretype pattern -bootstrap 20
# Fitted models.
case_ is ok $IF -model_fit fA=a,b -bootstrap 30 -block group
case_ is ok $IF -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis superiority -bootstrap 30
case_ is ok $IF -model_fit fA=a,b -loo -model sc score:absdiff
case_ is ok $IF -model_fit fA=a,b -model_contrast a-b -bootstrap 30
case_ is ok $IF -model_fit fA=a,b -model_commonality a,b
case_ is ok $IF -model_fit fA=a,b -noise_ceiling -bootstrap 20
case_ is ok $IF -model_fit fA=a,b -zcensor -bootstrap 20
case_ is fatal $IF -model_fit fA=a,b -null phase
# Model series, noise ceiling, seeds, other modalities.
case_ is fatal -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -bootstrap 30 -model_contrast t0-t1
case_ is ok -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -null timeshift
case_ is ok -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -noise_ceiling -bootstrap 20
case_ is ok $I -noise_ceiling -bootstrap 30 -null timeshift
case_ is ok $I -noise_ceiling -model_joint -bootstrap 20
case_ is ok $I -model_dset dm DM -bootstrap 20 -null phase
case_ is ok -mask atlas.nii -dataTableFile loo.txt -seed_mask atlas.nii -seed_roi 1 -nperm 50 -seed 3 -bootstrap 20 -null timeshift
echo $n > "$W/count0"
) > "$W/log0" 2>&1 &

(
grp=1
# Searchlights with the others.
case_ is ok $I $SL -bootstrap 20 -loo
case_ is ok $I $SL -bootstrap 20 -null timeshift -model_contrast sc-g -contrast_hypothesis superiority
case_ is leakfree $IF $SL -model_fit fA=a,b -bootstrap 20
case_ is ok $I $SL -model_commonality sc,g -bootstrap 20 -noise_ceiling
# -nperm 0 with everything.
case_ is ok $I -nperm 0 -bootstrap 30 -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -nperm 0 -loo -bootstrap 20 -model_commonality sc,g
case_ is ok $I -nperm 0 -model_joint -ortvec age -bootstrap 20
case_ is ok $I -nperm 0 -noise_ceiling -model_joint
case_ is ok $I -nperm 0 -zcensor -loo
case_ is fatal $I -noise_ceiling -zcensor
case_ is ok $IF -nperm 0 -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis superiority -bootstrap 20
case_ is ok $IF -nperm 0 -model_fit fA=a,b -loo -model sc score:absdiff $SL
case_ is ok -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 0 -seed 3 -bootstrap 30
case_ is ok $I $SL -nperm 0 -loo -bootstrap 20
case_ is fatal $I -nperm 0 -null timeshift
I7=$(echo "$I" | sed 's/atlas.nii/atlas7.nii/')
case_ is ok $I7 -nperm 0 -featuretype pattern -loo -bootstrap 20 -model_commonality sc,g
case_ is ok $I7 -featuretype pattern -model_contrast sc-g -contrast_hypothesis superiority -model_dset dm DM
# Metrics, formats and side outputs with the others.
case_ is ok $I -metric ktaub -bootstrap 20 -loo -model_contrast sc-g -contrast_hypothesis superiority
case_ is ok $I -metric rhoa -null phase -model_contrast sc-g
case_ is ok $I -metric pearson -block group -model_contrast sc-g -contrast_hypothesis superiority -bootstrap 20 -boot_ci 90
case_ is ok $I -roi_sel 1,4 -bootstrap 20 -loo -save_rdm sv
case_ is ok $I -polort 1 -null timeshift -min_shift 3 -model_joint -ortvec age
case_ is fatal $I -neural_metric euclid -loo -null phase -model_dset dm DM
case_ is ok $I -neural_metric euclid -loo -model_dset dm DM -bootstrap 20
case_ is ok $I -featuretype pattern -model_commonality sc,g -bootstrap 20 -nperm 0
case_ is ok $I -model_dset dm DM $SL -bootstrap 20 -null timeshift -model_contrast dm-sc
case_ is fatal -mask slmask.nii -searchlight 1.5 -dataTableFile loo.txt -seed_mask atlas.nii -seed_roi 1 -nperm 50 -seed 3 -bootstrap 20 -null phase
case_ is ok -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -null phase -bootstrap 20
case_ is fatal -mask atlas.nii -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -null phase -block group
case_ is ok -mask slmask.nii -searchlight 1.5 -dataTableFile loo.txt -model_series man.txt -nperm 50 -seed 3 -bootstrap 20 -zcensor
case_ is ok $IF -model_fit fA=a,b,c -fit_ridge 0 -loo -model sc score:nn -bootstrap 20 -block group
case_ is ok $IF -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -model_contrast a-c -contrast_hypothesis superiority $SL -nperm 20
case_ is ok $IF -model_fit fA=a,b -model_dset dm DM -null labels -bootstrap 20
case_ is nodset $I -loo -bootstrap 20 -no_dset -quiet
ext=; case_ is ok $I -loo -bootstrap 20 -model_commonality sc,g; ext=.nii
echo $n > "$W/count1"
) > "$W/log1" 2>&1 &

(
grp=2
# Repeated runs.
case_ runs leakfree $R -loo
case_ runs ok $R -bootstrap 30 -block age
case_ runs ok $R -model sc2 age:nn -model_contrast ag-sc2 -contrast_hypothesis superiority -bootstrap 20
case_ runs ok $R -model sc2 age:nn -model_commonality ag,sc2 -nperm 0
case_ runs ok $R -ortvec age -model sc2 age:nn
case_ runs ok $R -run_analysis separate -model_joint -model sc2 age:nn -nperm 0
case_ runs ok $RV -run_analysis mean -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y $SL
case_ runs leakfree $RV -run_analysis separate -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y -nperm 0
case_ runs ok $R -loo $SL -nperm 0
case_ runs ok $R $SL -bootstrap 20 -model sc2 age:nn -model_contrast ag-sc2
case_ runs ok $R -model_mat a ../is/ma.1D -model_mat b ../is/mb.1D -model_fit f=a,b -metric pearson -bootstrap 20
case_ runs ok $R -run_normalize none -loo -model_commonality ag,sc2 -model sc2 age:nn -save_rdm rs
case_ runs ok $RV -run_analysis separate -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y -metric pearson -model_joint -nperm 20 -block age
ext=; case_ runs ok $RV -run_analysis separate -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y -bootstrap 0; ext=.nii
case_ runs fatal $R -noise_ceiling
case_ runs fatal $R -null timeshift
case_ runs fatal $R -zcensor
case_ runs fatal $R -run_analysis separate -bootstrap 20
case_ runs fatal $R -run_analysis mean -loo
case_ runs ok $RV -run_analysis separate -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y -model_joint -bootstrap 0
case_ runs ok $RV -run_analysis mean -run_model score:nn -run_factor movie -run_contrast XvY=movie:X-Y $SL -nperm 0 -model_joint
echo $n > "$W/count2"
) > "$W/log2" 2>&1 &

(
grp=3
# Classic RSA.
case_ classic ok $C -bootstrap 30 -model_contrast cat-grad -noise_ceiling
case_ classic ok $C -bootstrap 30 -cond_bootstrap 30 -model_contrast cat-grad -model_joint
case_ classic ok $C -bootstrap 30 -model_commonality cat,grad
case_ classic ok $C -metric pearson -model_fit f=cat,grad -bootstrap 30
case_ classic ok $C -metric pearson -model_fit f=cat,grad -model_fit h=grad,cat -model_contrast f-h -contrast_hypothesis superiority -nperm 0
case_ classic ok $C -metric pearson -model_fit f=cat,grad -noise_ceiling -cond_bootstrap 20
case_ classic ok $C -classic_null conditions -bootstrap 30 -model_contrast cat-grad
case_ classic ok $C -group_test signedrank -model_contrast cat-grad -bootstrap 20
case_ classic ok $C $SL -bootstrap 20 -nperm 0
case_ classic ok $C $SL -cond_bootstrap 20 -model_commonality cat,grad
case_ classic leakfree $CL -bootstrap 20 -noise_ceiling
case_ classic ok $CL -cond_bootstrap 20 -model_joint -nperm 0
case_ classic ok -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_series man.txt -nperm 50 -seed 3 -bootstrap 20
case_ classic leakfree -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_series_subjects paired mss.txt -nperm 50 -seed 3 -bootstrap 20 -noise_ceiling
case_ classic ok -mode RSA -mask atlas.nii -dataTableFile wide.txt -model_series_subjects loo mss.txt -nperm 50 -seed 3 -cond_bootstrap 20
case_ classic ok -mode RSA -mask atlas.nii -dataTableFile wide.txt -seed_mask atlas.nii -seed_roi 1 -nperm 50 -seed 3 -bootstrap 20 -noise_ceiling
case_ classic ok $C $SL -metric pearson -model_fit f=cat,grad -bootstrap 20 -nperm 20
case_ classic fatal $C -model_dset x mfile -bootstrap 20
case_ classic ok $C -center_conditions subject -bootstrap 20 -cond_bootstrap 20 -model_contrast cat-grad -contrast_hypothesis superiority
case_ classic ok $C -classic_null conditions -model_commonality cat,grad -noise_ceiling -save_rdm cr
case_ classic ok -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff -model ag age:absdiff -loo -bootstrap 20 -nperm 50 -seed 3 -model_contrast sc-ag
case_ classic ok -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff -condition_metric euclid -center_conditions subject -bootstrap 20 -nperm 0 $SL
case_ classic fatal -mask atlas.nii -dataTableFile wide.txt -featuretype rdm -model sc score:absdiff -null timeshift -nperm 50
ext=; case_ classic ok $C -bootstrap 20 -cond_bootstrap 20 -model_contrast cat-grad -model_joint; ext=.nii
# ROIs of one and two voxels: undefined subject correlations must give p 1,
# also without a relabelling set (Student t of the subject values).
C7=$(echo "$C" | sed 's/atlas.nii/atlas7.nii/')
case_ classic ok $C7 -nperm 0
case_ classic ok $C7 -nperm 0 -bootstrap 20 -model_contrast cat-grad -contrast_hypothesis superiority -noise_ceiling
case_ classic ok $C7 -nperm 0 -metric pearson -model_fit f=cat,grad -model_commonality cat,grad
case_ classic ok $C7 -cond_bootstrap 20 -model_joint -group_test signedrank -model_contrast cat-grad
case_ classic fatal $C -loo
case_ classic fatal $C -bootstrap 20 -cond_bootstrap 20 -noise_ceiling
case_ classic fatal $C -null timeshift
echo $n > "$W/count3"
) > "$W/log3" 2>&1 &

(
grp=4
# Crossnobis.
case_ cross leakfree $X -bootstrap 30 -noise_ceiling
case_ cross ok $X -cond_bootstrap 20 -model_mat h model.1D -model_contrast g-h
case_ cross ok $X $SL -bootstrap 20 -nperm 0
case_ cross ok $X -metric pearson -model_mat h model.1D -model_fit f=g,h
case_ cross ok -mode RSA -mask atlas.nii -runwiseTable cond.txt -noise_norm diag -model_series_subjects paired man.txt -nperm 50 -seed 5 -bootstrap 20
case_ cross leakfree $XI -bootstrap 20
case_ cross ok $XI -nperm 0 -model_mat h model.1D -model_contrast g-h -contrast_hypothesis superiority
case_ cross ok $X -bootstrap 20 -cond_bootstrap 20 -model_mat h model.1D -model_joint
case_ cross ok $X -classic_null conditions -bootstrap 20 -model_mat h model.1D -model_commonality g,h
case_ cross ok -mode RSA -mask atlas.nii -runwiseTable trial.txt -noise_norm shrinkage -seed_mask atlas.nii -seed_roi 5 -nperm 50 -seed 5 -bootstrap 20 -noise_ceiling
case_ cross ok $XI $SL -bootstrap 20 -nperm 20 -model_mat h model.1D -model_contrast g-h
case_ cross ok $XI -metric pearson -model_mat h model.1D -model_fit f=g,h -bootstrap 20
case_ cross fatal $XI -loo
echo $n > "$W/count4"
) > "$W/log4" 2>&1 &

# Adding an analysis leaves the others' results unchanged: the same seeded
# sets are shared, so effects, p, q and pfwe of the first run must be equal.
# same GROUP DIR COLUMNS BASE-OPTIONS -- EXTRA|EXTRA|...
same_() {
  g=$1 dir=$2 cols=$3
  shift 3
  base=
  while [ "$1" != -- ]; do base="$base $1"; shift; done
  shift
  k=0 list=
  for extra in "" $(echo "$*" | tr ' |' '@ '); do
    p=s${g}_$k.nii
    (cd "$W/$dir" && "$BIN" $base $(echo "$extra" | tr '@' ' ') -quiet -no_dset -prefix $p > $p.out 2> $p.err) ||
      { echo "FAIL same $g.$k ($dir:$base $(echo "$extra" | tr '@' ' ')): status $?"; tail -3 "$W/$dir/$p.err"; touch "$W/failed"; }
    [ $k -gt 0 ] && list="$list $p"
    k=$((k + 1))
  done
  for c in $(echo "$cols" | tr , ' '); do
    "$PY" "$FIX" same "$W/$dir" $c s${g}_0.nii $list || { echo "  (same $g: $dir:$base)"; touch "$W/failed"; }
  done
}
(
same_ 1 is sc_r,sc_p,sc_q,sc_pfwe,g_p $I -- -bootstrap 20 \| -loo \| -noise_ceiling \| -model_dset dm DM \| -model_commonality sc,g \
  \| -model_contrast sc-g -contrast_hypothesis superiority \| -save_rdm svsame
same_ 2 is sc_r,sc_p,sc_pfwe,g_q $I -null timeshift -- -bootstrap 20 \| -noise_ceiling \| -model_contrast sc-g -contrast_hypothesis superiority
same_ 3 is sc_looR,sc_looP,sc_looPfwe,sc_looBootLo $I -model sk score:nn -loo -bootstrap 20 -- -model_contrast sc-g -contrast_hypothesis alignment \| -noise_ceiling
same_ 4 is fA_cvR,fA_cvP,fA_cvPfwe,fA_w_a,a_p $IF -model_fit fA=a,b -- -bootstrap 20 \| -loo -model sk score:nn \| -model_contrast a-b \| -model_fit fB=b,c
same_ 5 is sc_r,sc_p,sc_pfwe $I $SL -- -bootstrap 20 \| -loo \| -model_contrast sc-g -contrast_hypothesis superiority
) > "$W/log5" 2>&1 &
(
same_ 6 classic cat_r,cat_p,cat_q,cat_pfwe,grad_p $C -- -bootstrap 20 \| -cond_bootstrap 20 \| -noise_ceiling \| -model_commonality cat,grad \
  \| -model_contrast cat-grad -contrast_hypothesis superiority \| -metric spearman -save_rdm xx
same_ 7 classic cat_r,cat_p,cat_pfwe $C -classic_null conditions -- -bootstrap 20 \| -cond_bootstrap 20 \| -noise_ceiling
same_ 8 runs ag_r,ag_p,ag_pfwe,sc2_q $R -model sc2 age:nn -- -bootstrap 20 \| -loo \| -model_commonality ag,sc2 \| -model_contrast ag-sc2 -contrast_hypothesis superiority
same_ 9 cross g_r,g_p,g_pfwe $X -model_mat h model.1D -- -bootstrap 20 \| -cond_bootstrap 20 \| -noise_ceiling \| -model_commonality g,h
) > "$W/log6" 2>&1 &

wait
cat "$W"/log[0-6]
n=$(cat "$W"/count[0-4] | awk '{s += $1} END {print s}')
[ -e "$W/failed" ] && fail=1
echo "$n combinations run"
[ $fail = 0 ] && echo "quorrel_combos: all passed"
exit $fail
