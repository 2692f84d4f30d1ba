#!/bin/sh
# Dravik's region ISC on series at a raw scanner baseline (10,000) with an
# ordinary spread (sd 10) and a tiny one (sd 0.001, the spacing of floats
# there): the ROI summaries of -atlas (pairwise Pearson and Spearman,
# leave-one-out) and the region store of -roi_only give the ISC numpy gives
# from double-precision region means of the same files (a region mean kept
# as a float at that baseline loses the signal's low digits and moves the
# ISC by 1e-6 to 0.05).
set -u
BIN=${ORNU_BIN:?}/Dravik
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/dravik_raw_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0
for sd in 10 0.001; do
  rm -f ./*.nii ./*.1D
  "$PY" - "$sd" <<'EOF2' || exit 1
import sys
import numpy as np, nibabel as nib
sd = float(sys.argv[1])
rng = np.random.default_rng(5)
shape, T = (10, 10, 4), 60
atlas = np.zeros(shape, np.int16)
atlas[:5] = 1
atlas[5:] = 2
nib.save(nib.Nifti1Image(atlas, np.eye(4)), "atlas.nii")
shared = rng.standard_normal(T)
rows = ["Subj InputFile"]
for s in range(6):
    d = 10000.0 + sd * (shared + 3.0 * rng.standard_normal(shape + (T,)))
    nib.save(nib.Nifti1Image(d.astype(np.float32), np.eye(4)), "s%d.nii" % s)
    rows.append("sub%d s%d.nii" % (s, s))
open("table.txt", "w").write("\n".join(rows) + "\n")
EOF2
  for how in "pairwise pearson" "pairwise spearman" "loo pearson"; do
    set -- $how
    "$BIN" -dataTable @table.txt -prefix "a_$1_$2.nii" -atlas atlas.nii -isc_method "$1" -correlation "$2" -quiet \
      > out.txt 2> err.txt || { echo "FAIL sd $sd: -atlas run ($how)"; cat err.txt; fail=1; }
  done
  "$BIN" -dataTable @table.txt -prefix r.nii -atlas atlas.nii -roi_only -quiet > out.txt 2> err.txt ||
    { echo "FAIL sd $sd: -roi_only run"; cat err.txt; fail=1; }

  "$PY" - "$sd" <<'EOF2' || fail=1
import sys
import numpy as np, nibabel as nib
from scipy.stats import rankdata
sd = sys.argv[1]
atlas = np.asarray(nib.load("atlas.nii").dataobj)
series = [np.asarray(nib.load("s%d.nii" % s).dataobj, np.float64) for s in range(6)]
iu = np.triu_indices(6, 1)
def isc(lab, method, corr):
    x = np.array([s[atlas == lab].mean(axis=0) for s in series])
    if corr == "spearman":
        x = np.array([rankdata(v) for v in x])
    if method == "pairwise":
        return np.median(np.corrcoef(x)[iu])
    return np.median([np.corrcoef(x[i], np.delete(x, i, axis=0).mean(axis=0))[0, 1] for i in range(6)])
bad = 0
def check(what, lab, got, want):
    global bad
    if abs(got - want) > 1e-6:
        print("FAIL sd %s, %s, region %d: ISC %.9f, numpy %.9f" % (sd, what, lab, got, want))
        bad = 1
for method, corr in (("pairwise", "pearson"), ("pairwise", "spearman"), ("loo", "pearson")):
    for row in [l.split() for l in open("a_%s_%s.roi.1D" % (method, corr))][1:]:
        check("-atlas %s %s" % (method, corr), int(row[1]), float(row[4]), isc(int(row[1]), method, corr))
for row in [l.split() for l in open("r.roi.1D")][1:]:
    check("-roi_only", int(row[0]), float(row[3]), isc(int(row[0]), "pairwise", "pearson"))
raise SystemExit(bad)
EOF2
done
exit $fail
