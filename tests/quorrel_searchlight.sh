#!/bin/sh
# A searchlight IS-RSA run of Quorrel: r, p, q and pFWE per centre voxel and
# the centre-only result map against an exact-relabelling numpy/scipy
# computation; the options a searchlight ignores or refuses; the memory
# check before the data are loaded.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py
W=$(mktemp -d /tmp/quorrel_sl_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
RUN="-mask slmask.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -progress off"

"$BIN" $RUN -searchlight 1.5 -prefix sl.nii > out.txt 2> err.txt || { echo "FAIL run: status $?"; cat err.txt; fail=1; }
"$PY" "$ORACLE" searchlight "$W" sl.nii 1.5 || fail=1
grep -q "searchlight neighborhood '1.5' = 19 voxels" err.txt || { echo "FAIL neighbourhood line"; cat err.txt; fail=1; }
grep -q "12 searchlight spheres in 'slmask.nii', 6 rows in the data table" err.txt || { echo "FAIL domain line"; fail=1; }
grep -q "searchlight memory preflight: estimated peak" err.txt || { echo "FAIL memory report line"; fail=1; }
grep -q "cached 1 fixed model x 720 relabelings" err.txt || { echo "FAIL Mantel cache line"; fail=1; }
# Kendall's tau has no cached relabelled models: the plain path runs.
"$BIN" $RUN -searchlight 1.5 -prefix kt.nii -nperm 20 -metric ktaub > out.txt 2> err.txt || { echo "FAIL ktaub run"; cat err.txt; fail=1; }
grep -q "cached" err.txt && { echo "FAIL ktaub built a Mantel cache"; fail=1; }
# A larger sphere gives other neighbourhoods: the comparison must notice.
"$PY" "$ORACLE" searchlight "$W" sl.nii 1.0 > /dev/null && { echo "FAIL oracle accepts the wrong radius"; fail=1; }

# A searchlight mask is a region, not an atlas: fractional values are
# accepted and give the same spheres as the binary mask.
"$PY" - <<'EOF2' || fail=1
import nibabel as nib, numpy as np
m = nib.load("slmask.nii")
d = (np.asarray(m.dataobj) != 0).astype(np.float32) * 0.5
nib.save(nib.Nifti1Image(d, m.affine), "slhalf.nii")
EOF2
"$BIN" -mask slhalf.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -progress off -searchlight 1.5 \
  -prefix slh.nii > out.txt 2> err.txt || { echo "FAIL fractional searchlight mask: status $?"; cat err.txt; fail=1; }
[ "$(grep -v '^#' sl.nii.rsa.1D | md5sum)" = "$(grep -v '^#' slh.nii.rsa.1D | md5sum)" ] ||
  { echo "FAIL fractional mask changed the results"; fail=1; }

# -save_rdm is dropped with a warning; no matrix file appears.
"$BIN" $RUN -searchlight 1.5 -prefix sr.nii -nperm 20 -save_rdm QQ > out.txt 2> err.txt || { echo "FAIL -save_rdm run"; cat err.txt; fail=1; }
[ "$(grep -c 'save_rdm is ignored under -searchlight' err.txt)" = 1 ] || { echo "FAIL -save_rdm warning"; fail=1; }
ls QQ* > /dev/null 2>&1 && { echo "FAIL -save_rdm wrote files"; fail=1; }

# Refusals: a bad neighbourhood, -surf with and without -searchlight.
check_fatal() {  # message, then options
  msg=$1; shift
  "$BIN" "$@" > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -- "$msg" err.txt || { echo "FAIL [$msg]: status $rc"; cat err.txt; fail=1; }
}
check_fatal "** FATAL ERROR: Quorrel: " $RUN -searchlight 'NOSUCH(3)' -prefix e1.nii
check_fatal "needs a build with" $RUN -searchlight 2 -surf x.gii -prefix e2.nii
check_fatal "-surf is only used with -searchlight (geodesic radius)" $RUN -surf x.gii -prefix e3.nii
# Without -mask the first input lends its grid: it is loaded and checked,
# then the searchlight warnings come before the -surf refusal.
NOMASK="-dataTableFile table.txt -model sc score:absdiff -seed 11 -progress off -surf x.gii -searchlight 2"
check_fatal "needs a build with" $NOMASK -save_rdm QQ -prefix e4.nii
awk '/no -mask -- searching the WHOLE/ {a = NR} /save_rdm is ignored under -searchlight/ {b = NR}
     /needs a build with/ {c = NR} END {exit !(a && b > a && c > b)}' err.txt ||
  { echo "FAIL no-mask order"; cat err.txt; fail=1; }
cp s0.nii s0_full.nii
head -c 400 s0_full.nii > s0.nii
check_fatal "s0.nii': is it complete?" $NOMASK -prefix e5.nii
grep -q "needs a build with" err.txt && { echo "FAIL an incomplete first input reached the -surf refusal"; fail=1; }
mv s0_full.nii s0.nii

# Memory: over the limit stops before the data are loaded (also under
# -quiet, which only drops the report line); -memory_override continues.
check_fatal "exceeds the
       0.000 GiB -memory_limit limit" $RUN -searchlight 1.5 -memory_limit 1e-9 -prefix m1.nii
grep -q "limit 0.000 GiB (-memory_limit)" err.txt || { echo "FAIL memory report names -memory_limit"; fail=1; }
grep -q "Loading searchlight data" err.txt && { echo "FAIL data loaded before the memory stop"; fail=1; }
[ -e m1.nii.rsa.1D ] && { echo "FAIL report written after the memory stop"; fail=1; }
"$BIN" $RUN -searchlight 1.5 -memory_limit 1e-9 -prefix m2.nii -quiet > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "acknowledge the risk" err.txt || { echo "FAIL -quiet memory stop: status $rc"; fail=1; }
grep -q "memory preflight" err.txt && { echo "FAIL -quiet kept the memory report"; fail=1; }
"$BIN" $RUN -searchlight 1.5 -memory_limit 1e-9 -memory_override -nperm 20 -prefix m3.nii -quiet > out.txt 2> err.txt \
  || { echo "FAIL -memory_override run"; cat err.txt; fail=1; }
grep -q "continuing because -memory_override was given" err.txt || { echo "FAIL -memory_override warning"; fail=1; }
[ -e m3.nii.rsa.1D ] || { echo "FAIL -memory_override wrote no report"; fail=1; }
# An atlas run has no memory check.
"$BIN" -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -nperm 20 -prefix at.nii > out.txt 2> err.txt \
  || { echo "FAIL atlas run"; cat err.txt; fail=1; }
grep -q "memory preflight" err.txt && { echo "FAIL atlas run has a memory check"; fail=1; }
exit $fail
