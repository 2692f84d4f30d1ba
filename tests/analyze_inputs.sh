#!/bin/sh
# ANALYZE 7.5 pairs written by nibabel's AnalyzeImage (both byte orders;
# byte, short and float; 3-D and 4-D) are inputs to Pammick and Dravik: the
# results equal those of the same data read by nibabel, the default
# orientation and view notices appear once per run and the missing-origin
# notice twice, and with nibabel's conventions set the output grid is the
# one nibabel reports for the input.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}/tests
W=$(mktemp -d /tmp/analyze_inputs_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_ANALYZE_ORIENT ORNU_ANALYZE_VIEW ORNU_ANALYZE_AUTOCENTER ORNU_ANALYZE_ORIGINATOR ORNU_ANALYZE_SCALE
fail=0

count() { grep -c "$1" "$2"; }

# ---------------------------------------------------------------- Pammick
mkdir "$W/p" && cd "$W/p" && "$PY" "$SRC/pammick_oracle.py" make "$W/p" >/dev/null || exit 1
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
for i in range(6):
    d = np.asarray(nib.load('s%d_a.nii' % i).dataobj, dtype=np.float32)
    hdr = nib.AnalyzeHeader(endianness='<' if i % 2 else '>')
    hdr.set_data_dtype(np.float32)
    nib.save(nib.AnalyzeImage(d, None, header=hdr), 'a%d.hdr' % i)
PY
N="a0.hdr a1.hdr a2.hdr a3.hdr a4.hdr a5.hdr"
"$ORNU_BIN/Pammick" -conditions 1 -stat onesample -input $N -prefix out.nii > run.log 2>&1 ||
  { echo "FAIL Pammick run with ANALYZE inputs"; cat run.log; fail=1; }
"$PY" "$SRC/pammick_oracle.py" check out.nii --stat onesample --input $N > cmp.log 2>&1 ||
  { echo "FAIL Pammick with ANALYZE inputs against the oracle"; cat cmp.log; fail=1; }
[ "$(count 'Assuming ANALYZE orientation is LPI' run.log)" = 1 ] &&
  [ "$(count 'Assuming view is +orig' run.log)" = 1 ] &&
  [ "$(count 'No ANALYZE origin found in file' run.log)" = 2 ] ||
  { echo "FAIL Pammick notices (once, once, twice)"; cat run.log; fail=1; }
# A pair the reader cannot stand behind stops the run naming the file, never
# a result on a default grid or from zeroed data: an orientation that does not
# name three different axes, and a data file that is a directory.
for o in PAP PPP XRL; do
  ORNU_ANALYZE_ORIENT=$o "$ORNU_BIN/Pammick" -conditions 1 -stat onesample -input $N -prefix bad_$o.nii > bad.log 2>&1
  rc=$?
  [ $rc = 1 ] && grep -qF "a0.hdr: ORNU_ANALYZE_ORIENT=$o does not name three different axes" bad.log && [ ! -e bad_$o.nii ] ||
    { echo "FAIL Pammick with ORNU_ANALYZE_ORIENT=$o: status $rc"; cat bad.log; fail=1; }
done
cp a5.hdr dir.hdr && mkdir dir.img
"$ORNU_BIN/Pammick" -conditions 1 -stat onesample -input a0.hdr a1.hdr a2.hdr a3.hdr a4.hdr dir.hdr -prefix bad_dir.nii > bad.log 2>&1
rc=$?
[ $rc = 1 ] && grep -qF "dir.img is not a regular file" bad.log && [ ! -e bad_dir.nii ] ||
  { echo "FAIL Pammick with a directory as ANALYZE data: status $rc"; cat bad.log; fail=1; }
echo "Pammick done"

# ---------------------------------------------------------------- Dravik
mkdir "$W/d" && cd "$W/d" || exit 1
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(78)
shape, T = (3, 2, 2), 24
shared = rng.standard_normal(shape + (T,))
for s, dt, end in (('a', np.int16, '<'), ('b', np.float32, '>'), ('c', np.uint8, '>')):
    x = shared + rng.standard_normal(shape + (T,))
    x = (x * 1000).astype(dt) if dt == np.int16 else (x * 30 + 128).astype(dt) if dt == np.uint8 else x.astype(dt)
    hdr = nib.AnalyzeHeader(endianness=end)
    hdr.set_data_dtype(dt)
    img = nib.AnalyzeImage(x, None, header=hdr)
    img.header.set_zooms((2.0, 2.5, 3.0, 2.0))
    nib.save(img, 'v_%s.hdr' % s)
    nib.save(nib.Nifti1Image(x.astype(np.float32), np.diag([2.0, 2.5, 3.0, 1.0])), 'v_%s.nii' % s)
PY
"$ORNU_BIN/Dravik" -dataTable Subj InputFile a v_a.nii b v_b.nii c v_c.nii -progress off -prefix nii > nii.log 2>&1 ||
  { echo "FAIL Dravik with NIfTI inputs"; cat nii.log; fail=1; }
ORNU_ANALYZE_ORIENT=RPI ORNU_ANALYZE_AUTOCENTER=YES ORNU_ANALYZE_VIEW=orig \
  "$ORNU_BIN/Dravik" -dataTable Subj InputFile a v_a.hdr b v_b.hdr c v_c.hdr -progress off -prefix ana > ana.log 2>&1 ||
  { echo "FAIL Dravik with ANALYZE inputs"; cat ana.log; fail=1; }
grep -q "Assuming" ana.log && { echo "FAIL Dravik printed a notice for a setting that was given"; cat ana.log; fail=1; }
"$PY" - <<'PY' || { echo "FAIL Dravik results from ANALYZE inputs"; fail=1; }
import glob, numpy as np, nibabel as nib
a, n = sorted(glob.glob('ana*.HEAD')), sorted(glob.glob('nii*.HEAD'))
assert a and len(a) == len(n), (a, n)
for x, y in zip(a, n):
    da = np.asarray(nib.load(x).dataobj, dtype=np.float64)
    dn = np.asarray(nib.load(y).dataobj, dtype=np.float64)
    assert da.shape == dn.shape and np.array_equal(da, dn), (x, y)
    want = nib.load('v_a.hdr').affine
    assert np.allclose(nib.load(x).affine, want, atol=1e-5), (nib.load(x).affine, want)
PY
echo "Dravik done"
exit $fail
