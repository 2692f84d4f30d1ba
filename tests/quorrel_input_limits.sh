#!/bin/sh
# Quorrel's limits on what it is asked to hold: -nperm and -bootstrap
# counts whose draws cannot fit the memory are refused before any input is
# read; a searchlight shape of any kind reaching beyond the grid is clamped
# (each centre still sees the whole grid); values beyond single precision
# in -ortvec columns and in data bricks are named as too large.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_input_limits_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# 1. Draw counts against subjects and memory: 60 subjects whose input files
#    do not exist, so a refusal that comes after reading would name them.
"$PY" - <<'PYEOF'
with open("many.txt", "w") as f:
    f.write("Subj score InputFile\n")
    for s in range(60):
        f.write(f"p{s} {s * 1.5 % 7} missing{s}.nii\n")
PYEOF
while IFS='|' read -r opts want; do
  "$BIN" -mask atlas.nii -dataTableFile many.txt -model sc score:absdiff $opts -seed 1 -prefix d -progress off \
    > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -e "$want" err.txt || bad "$opts: status $rc, wanted '$want': $(tail -2 err.txt)"
  case $want in *InputFile*) ;; *) grep -q "missing0.nii" err.txt && bad "$opts: the inputs were read first" ;; esac
  ls d.* > /dev/null 2>&1 && bad "$opts: a refused run wrote $(ls d.*)"
done <<'CASES'
-nperm 2147483647|-nperm 2147483647 with 60 subjects needs 600.000 GiB for its draws alone
-nperm 0 -bootstrap 2147483647|-bootstrap 2147483647 with 60 subjects needs 480.000 GiB for its draws alone
-nperm 100 -bootstrap 100|can't open InputFile 'missing0.nii'
CASES

# 2. Searchlight shapes beyond a 6 x 5 x 4 grid of 1 mm voxels: a mask of
#    its two opposite corners, so only a neighbourhood covering the whole
#    grid joins them (nvox 2 at both centres).
"$PY" - <<'PYEOF'
import nibabel as nib, numpy as np
m = np.zeros((6, 5, 4), np.int16)
m[0, 0, 0] = m[5, 4, 3] = 1
nib.save(nib.Nifti1Image(m, np.eye(4)), "corners.nii")
PYEOF
for sl in 1e6 'SPHERE(1e6)' 'RECT(1e6,1e6,1e6)' 'RECT(1e6,0.5,0.5)' 'RHDD(1e6)' 'TOHD(1e6)'; do
  "$BIN" -mask corners.nii -dataTableFile table.txt -model sc score:absdiff -searchlight "$sl" -nperm 0 -no_dset \
    -prefix c -overwrite > out.txt 2> err.txt; rc=$?
  [ $rc = 0 ] || { bad "$sl: status $rc: $(tail -2 err.txt)"; continue; }
  grep -qF "Quorrel: -searchlight $sl exceeds the grid" err.txt || bad "$sl: no clamp warning: $(grep -A1 WARN err.txt)"
  want=2
  [ "$sl" = 'RECT(1e6,0.5,0.5)' ] && want=1  # only the x half-width is clamped: the corners stay apart
  n=$(awk '!/^#/ && NF > 3 {print $3}' c.rsa.1D | sort -u)
  [ "$n" = "$want" ] || bad "$sl: neighbourhood sizes '$n', wanted $want"
done
# a shape that fits is left alone
"$BIN" -mask corners.nii -dataTableFile table.txt -model sc score:absdiff -searchlight 'RECT(2,2,2)' -nperm 0 -no_dset \
  -prefix c -overwrite > out.txt 2> err.txt || bad "RECT(2,2,2): $(tail -2 err.txt)"
grep -q "exceeds the grid" err.txt && bad "RECT(2,2,2) was clamped"

# 3. Values beyond single precision, named as too large.
awk 'NR == 1 {print $0 " cov"} NR > 1 {v = NR; if (NR == 3) v = "1e39"; print $0 " " v}' table.txt > big.txt
awk 'NR == 1 {print $0 " cov"} NR > 1 {v = NR; if (NR == 3) v = "2e38"; if (NR == 4) v = "3e38"; print $0 " " v}' \
  table.txt > sum.txt
"$PY" - <<'PYEOF'
import nibabel as nib, numpy as np
# 16-bit values scaled by 1e35: 30000 at one voxel of ROI 1 stands for 3e39
d = np.round(np.asarray(nib.load("s2.nii").dataobj, np.float64) * 100).astype(np.int16)
d[1, 1, 0, 3] = 30000
img = nib.Nifti1Image(d, np.eye(4))
img.header.set_data_dtype(np.int16)
img.header.set_slope_inter(1e35, 0)
nib.save(img, "wide.nii")
with open("table.txt") as f, open("wide.txt", "w") as g:
    g.write(f.read().replace("s2.nii", "wide.nii"))
PYEOF
while IFS='|' read -r tab opts want; do
  "$BIN" -mask atlas.nii -dataTableFile $tab -model sc score:absdiff $opts -nperm 10 -seed 1 -prefix v -progress off \
    > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -e "$want" err.txt || bad "$tab $opts: status $rc, wanted '$want': $(tail -2 err.txt)"
  ls v.* > /dev/null 2>&1 && bad "$tab $opts: a refused run wrote $(ls v.*)"
done <<'CASES'
big.txt|-ortvec cov|nuisance value '1e39' in column 'cov', row 2, Subj sub1 is too large for single
sum.txt|-ortvec cov|-ortvec column 'cov': the sum of the values '2e38' (Subj sub1) and '2e38' (Subj sub1)
wide.txt||brick 4 (counted from 1) label #3, voxel/node 7: the value 3e+39 is too large
CASES
[ $fail = 0 ] && echo "Quorrel input limits: all passed"
exit $fail
