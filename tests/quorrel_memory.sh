#!/bin/sh
# The searchlight memory check of Quorrel against an independent computation
# of the estimate (quorrel_memory_oracle.py), over a table of small
# searchlight runs: IS-RSA mean, pattern and second-order (rdm) features,
# dataset models, classic RSA, run-wise crossnobis input, repeated runs,
# subject and condition bootstraps, seed connectivity, long condition tables, leave-one-subject-out, fitted models,
# subject-indexed models and the temporal nulls.  Every run is given a
# -memory_limit half a byte below the computed peak: it must stop at the
# check with the exact message and status 1, before any data are loaded;
# with -memory_override it runs to the end; half a byte above the peak it
# runs with the 75% warning.  The printed breakdown (input, the fixed parts,
# the worker scratch) must match the computed one: runs with millions of
# relabellings or draws (stopped at the check, so nothing is drawn) make
# every part large enough to be seen at the printed precision.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_memory_oracle.py
W=$(mktemp -d /tmp/quorrel_memory_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
# has FILE TEXTFILE WHAT: FILE holds the (multi-line) text of TEXTFILE.
has() { "$PY" -c 'import sys; sys.exit(open(sys.argv[2]).read() not in open(sys.argv[1]).read())' "$1" "$2" || { echo "FAIL $3: $1 lacks"; cat "$2"; echo "--- got:"; cat "$1"; fail=1; }; }

IS="-mask slmask.nii -searchlight 1.5 -dataTableFile table.txt -seed 3 -progress line"
CL="-mask slmask.nii -searchlight 1.5 -dataTableFile ctable.txt -mode RSA -seed 3 -progress line"
RU="-mask slmask.nii -searchlight 1.5 -dataTableFile rtable.txt -run_column run -seed 3 -progress line"
RC="-mask slmask.nii -searchlight 1.5 -dataTableFile rtable_cat.txt -run_column run -seed 3 -progress line"
WT="-mask slmask.nii -searchlight 1.5 -runwiseTable wtable.txt -seed 3 -progress line"
WM="-mask slmask.nii -searchlight 1.5 -runwiseTable wmtable.txt -seed 3 -progress line"
LOO="-model a score:annak -model b score:nn -model c age:absdiff -model p score,age:euclid -model e score:absdiff -loo"
FIT="-model_mat a mA.1D -model_mat b mB.1D -model_mat c mC.1D -metric pearson -model_fit fa=a,b -model_fit fb=b,c"
SFIT="-model_mat a sA.1D -model_mat b sB.1D -metric pearson -model_fit fa=a,b -model_fit fb=b,a"

# One case: the stop half a byte below the estimate (with its report line);
# unless the case is "big", also -memory_override below and a plain run
# half a byte above.
check() {
  kind=$1 name=$2
  shift 2
  [ -e "$name.below" ] || { echo "FAIL oracle $name"; fail=1; return; }
  below=$(cat "$name.below") above=$(cat "$name.above")
  # (bounded: a run the check misses would go on to its millions of draws)
  timeout 60 "$BIN" "$@" -memory_limit "$below" -prefix "out_$name.s" > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] || { echo "FAIL $name: status $rc below the estimate"; cat err.txt; fail=1; }
  has err.txt "$name.report" "$name report line"
  has err.txt "$name.stop" "$name stop"
  grep -q "Loading" err.txt && { echo "FAIL $name: data loaded before the memory stop"; fail=1; }
  ls out_"$name".s* > /dev/null 2>&1 && { echo "FAIL $name: output written after the memory stop"; fail=1; }
  [ "$kind" = big ] && return
  "$BIN" "$@" -memory_limit "$below" -memory_override -prefix "out_$name.o" > out.txt 2> err.txt ||
    { echo "FAIL $name: -memory_override run: status $?"; cat err.txt; fail=1; }
  has err.txt "$name.over" "$name override"
  grep -q "Loading" err.txt || { echo "FAIL $name: -memory_override run loaded no data"; fail=1; }
  [ -s "out_$name.o.rsa.1D" ] || { echo "FAIL $name: -memory_override run wrote no report"; fail=1; }
  "$BIN" "$@" -memory_limit "$above" -prefix "out_$name.a" > out.txt 2> err.txt ||
    { echo "FAIL $name: status $? above the estimate"; cat err.txt; fail=1; }
  has err.txt "$name.report_above" "$name report above"
  has err.txt "$name.warn" "$name 75% warning"
  grep -q "exceeds" err.txt && { echo "FAIL $name: stopped or warned above the estimate"; fail=1; }
}

# The cases, one a line: "small" or "big", a name, the command line.
cat > cases.in <<'EOF'
# IS-RSA: mean, pattern and second-order features; dataset models; nuisance,
# joint regression, contrasts, commonality, bootstrap, noise ceiling.
small mean       $IS -model sc score:absdiff -nperm 20
small contrast   $IS -model sc score:absdiff -model ag age:nn -model_contrast sc-ag -contrast_hypothesis alignment -nperm 20
small pattern    $IS -featuretype pattern -model sc score:absdiff -nperm 20 -no_dset
small rdm        $IS -featuretype rdm -model sc score:absdiff -model_dset dd dfile -nperm 20
small rdmlong    $IS -featuretype rdm -model sc score:absdiff -model_dset ee efile -nperm 20
small dset       $IS -model sc score:absdiff -model_dset dd dfile -noise_ceiling -nperm 20
small joint      $IS -model sc score:absdiff -model ag age:nn -model_mat sa sA.1D -ortvec age -model_joint -model_commonality sc,ag -nperm 20 -bootstrap 30
small ortboot    $IS -model sc score:absdiff -ortvec age -nperm 20 -bootstrap 20 -noise_ceiling
small seed       $IS -seed_mask seed.nii -nperm 20
# Temporal nulls.
small shift      $IS -model a score:absdiff -model b age:absdiff -model_contrast a-b -contrast_hypothesis alignment -null timeshift -nperm 20
small phase      $IS -model a score:absdiff -ortvec age -null phase -nperm 20 -noise_ceiling
small phasejoint $IS -model a score:absdiff -model b age:nn -model_joint -null phase -nperm 20
# Leave-one-subject-out prediction and fitted models in IS-RSA.
small loo        $IS $LOO -nperm 20 -bootstrap 20
small loo0       $IS $LOO -nperm 0
small fit        $IS $SFIT -model_contrast fa-fb -contrast_hypothesis alignment -nperm 20
# Classic RSA: contrasts, commonality, joint fits, condition bootstrap,
# fitted models, subject-indexed time-point models.
small classic    $CL -model_mat a mA.1D -model_mat b mB.1D -model_contrast a-b -contrast_hypothesis superiority -nperm 20
small clcomm     $CL -model_mat a mA.1D -model_mat b mB.1D -model_mat c mC.1D -model_commonality a,b,c -metric pearson -nperm 20 -bootstrap 25
small cljoint    $CL -model_mat a mA.1D -model_mat b mB.1D -model_joint -cond_bootstrap 30 -nperm 20
small dual       $CL -model_mat a mA.1D -model_mat b mB.1D -cond_bootstrap 30 -bootstrap 30 -nperm 20
small clnc       $CL -model_mat a mA.1D -model_mat b mB.1D -noise_ceiling -nperm 20 -bootstrap 20
small clmix      $CL -model_mat a mA.1D -model_mat b mB.1D -model_mat c mC.1D -metric pearson -model_commonality a,b -model_joint -model_contrast a-c -contrast_hypothesis superiority -nperm 20
small clfit      $CL $FIT -model_contrast fa-fb -nperm 20
small long       -mask slmask.nii -searchlight 1.5 -dataTableFile ltable.txt -mode RSA -seed 3 -progress line -condition_column cond -condition_order k0,k1,k2,k3,k4,k5,k6 -model_mat a mA.1D -nperm 20
small subjser    $CL -model_series_subjects paired man.txt -nperm 20 -bootstrap 20
# Repeated runs: concatenated, separate and mean run analyses.
small runcat     $RC -model ag age:absdiff -nperm 20 -bootstrap 20
small runsep     $RU -run_factor movie -model ag age:absdiff -run_model score:nn -run_analysis separate -run_contrast XvY=movie:X-Y -nperm 20
small runcent    $RU -run_factor movie -model ag age:absdiff -run_model score:nn -run_center score subject -run_analysis separate -run_contrast XvY=movie:X-Y -nperm 20
small runmean    $RU -run_factor movie -model ag age:absdiff -run_model score:nn -run_analysis mean -run_contrast XvY=movie:X-Y -model_joint -nperm 20 -no_dset
# Run-wise (crossnobis) input: classic RSA and second-order IS-RSA.
small cnshrink   $WT -mode RSA -model_mat a wA.1D -model_mat b wB.1D -noise_norm shrinkage -nperm 20
small cncov      $WT -mode RSA -model_mat a wA.1D -metric corr_cov -noise_norm none -nperm 20
small cnrdm      $WT -featuretype rdm -model_mat a sA.1D -noise_norm diag -nperm 20
small cnseed     $WT -featuretype rdm -seed_mask seed.nii -noise_norm shrinkage -nperm 20
small cnclseed   $WT -mode RSA -seed_mask seed.nii -noise_norm diag -nperm 20 -bootstrap 20
small cnmap      $WM -mode RSA -model_mat a wA.1D -noise_norm diag -nperm 20
small cnmaprdm   $WM -featuretype rdm -model_mat a sA.1D -noise_norm none -nperm 20
# Millions of relabellings and draws: every part is GiB-sized.
big bigmean      $IS -model sc score:absdiff -model ag age:nn -model_contrast sc-ag -contrast_hypothesis alignment -nperm 50000000 -bootstrap 20000000
big bigrdm       $IS -featuretype rdm -model sc score:absdiff -model_dset dd dfile -model_commonality sc,dd -metric pearson -nperm 40000000
big bigshift     $IS -model a score:absdiff -ortvec age -null timeshift -nperm 60000000
big bigphase     $IS -model a score:absdiff -model b age:nn -model_joint -null phase -nperm 60000000
big bigloo       $IS $LOO -nperm 30000000 -bootstrap 30000000
big bigfit       $IS $SFIT -model_contrast fa-fb -contrast_hypothesis alignment -nperm 40000000
big bigclassic   $CL -model_mat a mA.1D -model_mat b mB.1D -model_mat c mC.1D -model_commonality a,b -metric pearson -nperm 50000000 -bootstrap 30000000
big bigdual      $CL -model_mat a mA.1D -model_mat b mB.1D -model_joint -cond_bootstrap 40000000 -bootstrap 40000000 -nperm 20
big bigcond      $CL -model_mat a mA.1D -model_mat b mB.1D -cond_bootstrap 90000000 -nperm 0
big bigclfit     $CL $FIT -model_contrast fa-fb -nperm 40000000
big bigruns      $RU -run_factor movie -model ag age:absdiff -run_model score:nn -run_analysis separate -run_contrast XvY=movie:X-Y -model_joint -nperm 50000000
big bigcn        $WT -mode RSA -model_mat a wA.1D -model_mat b wB.1D -noise_norm shrinkage -nperm 80000000 -bootstrap 50000000
EOF
# The expected figures of every case (and of the -quiet case below) at once.
: > cases.txt
while read -r kind name args; do
  case "$kind" in '' | '#'*) continue ;; esac
  eval "set -- $args"
  echo "$name $*" >> cases.txt
done < cases.in
echo "q $IS -model sc score:absdiff -nperm 20" >> cases.txt
"$PY" "$ORACLE" expect "$W" cases.txt || fail=1
while read -r kind name args; do
  case "$kind" in '' | '#'*) continue ;; esac
  eval "set -- $args"
  check "$kind" "$name" "$@"
done < cases.in

# -quiet drops the report line but neither the stop nor the warnings.
"$BIN" $IS -model sc score:absdiff -nperm 20 -quiet -memory_limit "$(cat q.below)" -prefix q.s > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || { echo "FAIL -quiet: status $rc below the estimate"; fail=1; }
has err.txt q.stop "-quiet stop"
grep -q "memory preflight" err.txt && { echo "FAIL -quiet kept the report line"; fail=1; }
"$BIN" $IS -model sc score:absdiff -nperm 20 -quiet -memory_limit "$(cat q.above)" -prefix q.a > out.txt 2> err.txt ||
  { echo "FAIL -quiet above the estimate: status $?"; fail=1; }
has err.txt q.warn "-quiet 75% warning"

# Without -memory_limit the limit is 80% of the machine's memory: a run
# estimated just past it stops there (also under -quiet, without the report).
"$PY" "$ORACLE" ram "$W" ram $IS -model sc score:absdiff -model ag age:nn -model_contrast sc-ag \
  -contrast_hypothesis alignment || fail=1
if [ -e ram.nperm ]; then
  timeout 60 "$BIN" $IS -model sc score:absdiff -model ag age:nn -model_contrast sc-ag -contrast_hypothesis alignment \
    -nperm "$(cat ram.nperm)" -prefix out_ram > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] || { echo "FAIL system-RAM limit: status $rc"; cat err.txt; fail=1; }
  has err.txt ram.report "system-RAM report line"
  has err.txt ram.stop "system-RAM stop"
  grep -q "Loading" err.txt && { echo "FAIL system-RAM stop after loading"; fail=1; }
  timeout 60 "$BIN" $IS -model sc score:absdiff -model ag age:nn -model_contrast sc-ag -contrast_hypothesis alignment \
    -nperm "$(cat ram.nperm)" -quiet -prefix out_ramq > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] || { echo "FAIL -quiet system-RAM limit: status $rc"; fail=1; }
  has err.txt ram.stop "-quiet system-RAM stop"
fi
[ $fail = 0 ] && echo "ok memory estimates"
exit $fail
