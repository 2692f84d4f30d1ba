#!/bin/sh
# A -roi_sel or -seed_roi range as wide as the labels allow, on an atlas of
# three labels (1, 7 and 2,000,000,000): Dravik and Quorrel run in memory
# that follows the atlas, not the range (as a list of values the range alone
# would take 8 GB; the runs are held to 1 GB of address space where the
# build has no sanitizer, which reserves its own), analyse the three
# regions and name the labels the atlas lacks by their count.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/roi_selection_ranges_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0
"$PY" - <<'PYEOF' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(4)
shape, T = (3, 2, 2), 12
atlas = np.zeros(shape, np.float32)
atlas[0, :, :] = 1
atlas[1, :, :] = 7
atlas[2, :, :] = 2e9
nib.save(nib.Nifti1Image(atlas, np.eye(4)), "atlas.nii")
rows = ["Subj score InputFile"]
for s in range(6):
    nib.save(nib.Nifti1Image(rng.standard_normal(shape + (T,)).astype(np.float32), np.eye(4)), "s%d.nii" % s)
    rows.append("sub%d %d s%d.nii" % (s, s + 1, s))
open("table.txt", "w").write("\n".join(rows) + "\n")
PYEOF
limit=1048576
case "$(ldd "${ORNU_BIN:?}/Dravik" 2>/dev/null)" in *libasan*|*libtsan*|*libubsan*) limit=unlimited ;; esac
# bounded PROGRAM ARGS...: the program run within the address-space limit.
bounded() { (ulimit -v $limit && exec "$ORNU_BIN/$@") > out.txt 2> err.txt < /dev/null; }
LACKS="names labels 2,3,4,5,6,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,... (1999999997 in all), which"

bounded Dravik -dataTable @table.txt -prefix d.nii -atlas atlas.nii -roi_sel 0-2000000000 -quiet
rc=$?
[ $rc = 0 ] && grep -qF "WARNING: Dravik: -roi_sel '0-2000000000' $LACKS atlas 'atlas.nii' does not hold: no ROI for them" err.txt &&
  [ "$(awk 'NR > 1 { print $2 }' d.roi.1D | tr '\n' ' ')" = "1 7 2000000000 " ] ||
  { echo "FAIL Dravik -roi_sel 0-2000000000: status $rc"; cat err.txt; cat d.roi.1D; fail=1; }

Q="-dataTableFile table.txt -nperm 0 -seed 1 -overwrite"
bounded Quorrel -mask atlas.nii -roi_sel 0-2000000000 -model a score:absdiff $Q -prefix q
rc=$?
[ $rc = 0 ] && grep -qF "WARNING: Quorrel: -roi_sel '0-2000000000' $LACKS -mask 'atlas.nii' does not hold: no ROI for them" err.txt &&
  grep -q "Quorrel: 3 ROIs in" err.txt || { echo "FAIL Quorrel -roi_sel 0-2000000000: status $rc"; cat err.txt; fail=1; }
bounded Quorrel -mask atlas.nii -seed_mask atlas.nii -seed_roi '$..1(-3)' $Q -prefix s
rc=$?
# $..1(-3) names 2000000000, 1999999997, ..., 2: 666,666,667 labels, one held.
[ $rc = 0 ] && grep -qF "names labels 2,5,8,11,14,17,20,23,26,29,32,35,38,41,44,47,50,53,56,59,... (666666666 in all), which -seed_mask 'atlas.nii' does not hold" err.txt &&
  grep -q "Quorrel: seed ROI 2000000000:" err.txt || { echo "FAIL Quorrel -seed_roi: status $rc"; cat err.txt; fail=1; }
exit $fail
