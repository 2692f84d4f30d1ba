#!/bin/sh
# Velmora's volume noise between two parallel flat grids inside a box mask
# (NIfTI masks written with nibabel): the header of a finished run, the
# refusals (a table of cases; a refused run exits 1 and writes nothing),
# a mask that misses the surfaces (every mapped field is 0, so every block
# fails), a per-step map (never one value per simulation), and results
# that do not depend on -itersize.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:-/usr/bin/python3}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

# 11 x 11 grids at z = -2 (white) and z = +2 (pial), a 10 x 10 grid, and
# masks on a 20 x 20 x 12 grid of 1 mm voxels centred on the origin (so the
# grids sit inside whichever way the x and y axes are read).
"$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
def grid(z, name, n=11):
    xy = [(i - 5.0, j - 5.0) for j in range(n) for i in range(n)]
    tri = []
    for j in range(n - 1):
        for i in range(n - 1):
            a = j * n + i; tri += [(a, a + 1, a + n + 1), (a, a + n + 1, a + n)]
    with open(name, 'w') as f:
        f.write('#!ascii\n%d %d\n' % (len(xy), len(tri)))
        for x, y in xy: f.write('%f %f %f 0\n' % (x, y, z))
        for t in tri: f.write('%d %d %d 0\n' % t)
grid(-2.0, 'white.asc'); grid(2.0, 'pial.asc'); grid(2.0, 'small.asc', n=10)
shape = (20, 20, 12)
aff = np.eye(4); aff[:3, 3] = [-9.5, -9.5, -5.5]
ii, jj, kk = np.indices(shape)
x, y, z = ii - 9.5, jj - 9.5, kk - 5.5
def save(a, name): nib.save(nib.Nifti1Image(a.astype(np.int16), aff), name)
save((abs(x) <= 7) & (abs(y) <= 7) & (abs(z) <= 4), 'box.nii')
one = np.zeros(shape); one[10, 10, 6] = 1; save(one, 'one.nii')
save(np.zeros(shape), 'empty.nii')
save((abs(z) >= 5), 'slabs.nii')   # only the top and bottom slices: misses the grids
EOF

SURF="-i_fs white.asc -i_fs pial.asc"
RUN="-fixed -sigma 1 -Niter 3 -niter 21 -pthr 0.01 -athr 0.05"

# status | message that must appear on standard error | arguments
while IFS='|' read -r want_rc want args; do
  rm -f Velmora.*
  "$BIN" $args > out.txt 2> err.txt < /dev/null; rc=$?
  ok=1
  [ "$rc" = "$want_rc" ] || ok=0
  grep -qF -- "$want" err.txt || ok=0
  if [ "$want_rc" = 1 ]; then ls Velmora.* > /dev/null 2>&1 && ok=0; fi
  [ $ok = 1 ] || { echo "FAIL: [$args] rc=$rc, wanted $want_rc and '$want'"; cat err.txt; fail=1; }
done <<CASES
0|++ Wrote Velmora.2sided.1D|$SURF -vol_mask box.nii $RUN
1|Volume mask has fewer than 2 nonzero voxels|$SURF -vol_mask one.nii $RUN
1|Volume mask has fewer than 2 nonzero voxels|$SURF -vol_mask empty.nii $RUN
1|Cannot open volume mask missing.nii|$SURF -vol_mask missing.nii $RUN
1|Unknown -map_func 'bogus'|$SURF -vol_mask box.nii -map_func bogus $RUN
1|Unknown -map_func 'count'|$SURF -vol_mask box.nii -map_func count $RUN
1|-surf_A and -surf_B have different node counts|-i_fs white.asc -i_fs small.asc -vol_mask box.nii $RUN
1|A simulation worker failed|$SURF -vol_mask slabs.nii $RUN
1|-map_func seg_vals gives one value per segment step|$SURF -vol_mask box.nii -map_func seg_vals -f_steps 10 -itersize 10 $RUN
CASES

# A finished run names its noise domain and the mask.
rm -f Velmora.*
"$BIN" $SURF -vol_mask box.nii $RUN 2> err.txt
grep -qx "# Nodes: 121 total, 121 in mask; total area: 100; noise domain: volume-to-surface" Velmora.2sided.1D \
  || { echo "FAIL: volume header"; cat Velmora.2sided.1D; fail=1; }

# The same simulations in blocks of 1 and of 7 (and with another map
# function and step count): identical tables and raw maxima from line 2 on
# (line 1 echoes the command line).  Another seed must change the maxima.
for m in "ave 10" "max_abs 4"; do
  set -- $m
  for it in 1 7; do
    "$BIN" $SURF -vol_mask box.nii $RUN -map_func "$1" -f_steps "$2" -maxarea_1D -itersize $it -prefix "I$it" \
      2> err.txt || { echo "FAIL: -map_func $1 -itersize $it"; cat err.txt; fail=1; }
  done
  n=0
  for f in I1.*; do
    n=$((n + 1))
    # the header reports the threads used, which the unit count bounds
    tail -n +2 "$f" | sed 's/; threads=[0-9]*$//' > a.txt
    tail -n +2 "I7${f#I1}" 2> /dev/null | sed 's/; threads=[0-9]*$//' > b.txt
    cmp -s a.txt b.txt || { echo "FAIL: $f differs between -itersize 1 and 7 (-map_func $1)"; fail=1; }
  done
  [ $n = 6 ] || { echo "FAIL: $n outputs for -map_func $1, wanted 6"; fail=1; }
  rm -f I1.* I7.*
done
"$BIN" $SURF -vol_mask box.nii $RUN -maxarea_1D -prefix S1 2> /dev/null
"$BIN" $SURF -vol_mask box.nii $RUN -maxarea_1D -prefix S2 -seed 99 2> /dev/null
cmp -s S1.2sided.max.area.0.01 S2.2sided.max.area.0.01 && { echo "FAIL: the seed does not change the maxima"; fail=1; }
exit $fail
