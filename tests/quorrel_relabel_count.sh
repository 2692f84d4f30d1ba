#!/bin/sh
# The run's summary line gives the number of relabellings it uses: where
# the whole group is smaller than -nperm (3 classic subjects have 8 sign
# patterns, 6 IS-RSA subjects 720 orders) it is enumerated, and the line
# says so rather than the count asked for.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_relabel_count_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(4)
def save(p, d):
    img = nib.Nifti1Image(np.asarray(d, np.float32), np.eye(4)); img.header.set_slope_inter(1, 0); nib.save(img, p)
save("atlas.nii", np.repeat(np.arange(1, 3, dtype=np.int16), 6).reshape(2, 6, 1))
K = 6
np.savetxt("m.1D", 1 - np.abs(np.subtract.outer(np.arange(K), np.arange(K))) / K, fmt="%.4f")
with open("classic.txt", "w") as f:
    f.write("Subj InputFile\n")
    for s in range(3):
        save("c%d.nii" % s, rng.standard_normal((2, 6, 1, K))); f.write("s%d c%d.nii\n" % (s, s))
with open("isrsa.txt", "w") as f:
    f.write("Subj age InputFile\n")
    for s in range(6):
        save("i%d.nii" % s, rng.standard_normal((2, 6, 1, 20))); f.write("s%d %g i%d.nii\n" % (s, 20 + 7 * s, s))
PY
fail=0
check() {  # name, count, then the command
  name=$1 count=$2
  shift 2
  "$@" > out.txt 2> err.txt || { echo "FAIL $name run: status $?"; cat err.txt; fail=1; return; }
  grep -q "using $count relabelings (from -nperm 5000)" err.txt || { echo "FAIL $name: no enumeration line"; cat err.txt; fail=1; }
  if grep -q "5000 permutations" err.txt || ! grep -q " $count permutations" err.txt; then
    echo "FAIL $name: the summary line does not give the $count relabellings used"; cat err.txt; fail=1
  fi
}
check classic 8 "$BIN" -mode RSA -mask atlas.nii -dataTableFile classic.txt -model_mat g m.1D -nperm 5000 -seed 2 \
  -prefix c.nii -no_dset
check isrsa 720 "$BIN" -mask atlas.nii -dataTableFile isrsa.txt -model age age:nn -nperm 5000 -seed 2 -prefix i.nii -no_dset
[ $fail -eq 0 ] && echo "quorrel_relabel_count: the summary gives the relabellings used"
exit $fail
