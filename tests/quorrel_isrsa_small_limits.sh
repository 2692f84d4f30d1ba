#!/bin/sh
# IS-RSA's -bootstrap limits below the 8 subjects the rows of docs/methods.md were
# measured from: a run of 6 or 7 subjects warns once per kind of limit
# (model r, -model_joint b, contrast, commonality parts) with the share
# and width measured at its size (bench/coverage/isrsa_small.sh); 8 do not.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/quorrel_isrsa_small_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(6)
def save(p, d):
    img = nib.Nifti1Image(np.asarray(d, np.float32), np.eye(4)); img.header.set_slope_inter(1, 0); nib.save(img, p)
save("atlas.nii", np.repeat(np.arange(1, 4, dtype=np.int16), 4).reshape(3, 4, 1))
rows = []
for s in range(8):
    save("s%d.nii" % s, rng.standard_normal((3, 4, 1, 20)))
    rows.append("s%d %.3f %.3f s%d.nii" % (s, rng.uniform(), rng.uniform(), s))
for n in (6, 7, 8):
    with open("t%d.txt" % n, "w") as f:
        f.write("Subj a b InputFile\n" + "\n".join(rows[:n]) + "\n")
PY
fail=0
for n in 6 7 8; do
  for how in plain joint; do
    extra="-model_contrast A-B -model_commonality A,B"
    [ $how = joint ] && extra=-model_joint
    # shellcheck disable=SC2086
    "$BIN" -mask atlas.nii -dataTableFile t$n.txt -model A a:absdiff -model B b:absdiff $extra -nperm 20 \
      -bootstrap 40 -seed 3 -prefix r$n$how.nii -no_dset -quiet > out.txt 2> err.txt ||
      { echo "FAIL run of $n subjects ($how): status $?"; cat err.txt; fail=1; continue; }
    said=$(grep -c "IS-RSA -bootstrap limits" err.txt)
    if [ $n -eq 8 ]; then
      [ "$said" -eq 0 ] || { echo "FAIL 8 subjects warned:"; cat err.txt; fail=1; }
      continue
    fi
    if [ $how = joint ]; then want="a -model_joint b"; kinds=1; else want="a model's r"; kinds=4; fi
    [ "$said" -eq $kinds ] || { echo "FAIL $n subjects ($how): $said warnings, not $kinds"; cat err.txt; fail=1; }
    grep -q "IS-RSA -bootstrap limits of $want were measured in simulated studies from 8 subjects; this group has $n (at $n subjects as few as 0\.[0-9][0-9] held the truth, and the limits were up to [0-9.]* times wider than needed)" err.txt ||
      { echo "FAIL $n subjects ($how): no measured share and width for $want"; cat err.txt; fail=1; }
  done
done
[ $fail -eq 0 ] && echo "quorrel_isrsa_small_limits: groups of 6 and 7 are warned with the measured shares"
exit $fail
