#!/bin/sh
# Velmora's warning where the simulated fields' node variance differs across
# the domain far beyond simulation noise: a 642-node sphere with a mask of 12
# thin strips warns once, saying that no measured design of its size is
# near, the same at any thread count and block size; spheres of 2,562 and
# 10,242 nodes with measured strip masks quote the rows of their own size
# and passes; and the spread it measures agrees
# with the exact node variances of the same kernel passes (numpy), as does
# the correlation with the node area on a sphere crowded toward a pole; the even
# sphere without the mask and a predefined sphere in the adaptive mode do
# not warn.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

# The sphere, the strips and the exact spread of the log node variance of
# 20 passes of sigma 4 (HEAT_07 weights renormalised over the in-mask
# neighbours) applied to white noise on the mask's nodes; and a 2,562-node
# sphere whose nodes crowd toward one pole, with the exact correlation of
# its log node variance after 10 passes of sigma 2 with its log node area.
"$PY" - > exact.txt <<'PYEOF' || exit 1
import numpy as np
from scipy import sparse
def icosphere(depth):
    t = (1 + 5 ** 0.5) / 2
    v = [np.array(p, float) / np.linalg.norm(p) for p in
         [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
          (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
         (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
         (9, 8, 1)]
    for _ in range(depth):
        mid, g = {}, []
        def m(a, b):
            k = (min(a, b), max(a, b))
            if k not in mid:
                p = v[a] + v[b]; v.append(p / np.linalg.norm(p)); mid[k] = len(v) - 1
            return mid[k]
        for a, b, c in f:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            g += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = g
    return np.array(v), np.array(f)
def write(name, xyz, tri):
    with open(name, 'w') as o:
        o.write('#!ascii\n%d %d\n' % (len(xyz), len(tri)))
        np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
        np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')
def node_variance(xyz, tri, mask, sigma, passes):
    e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
    e = e[mask[e[:, 0]] & mask[e[:, 1]]]
    r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
    n = len(xyz)
    k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / (2 * sigma ** 2)), (r, c)), shape=(n, n))
    k = k + sparse.diags(mask.astype(float))
    k = (sparse.diags(1 / np.maximum(np.asarray(k.sum(1)).ravel(), 1e-300)) @ k).tocsr()
    idx = np.flatnonzero(mask)
    k = k[idx][:, idx]
    a = np.eye(len(idx))
    for _ in range(passes):
        a = k @ a
    return (a ** 2).sum(1)
xyz, tri = icosphere(3)
xyz *= 50.0
write('sphere.asc', xyz, tri)
ph = np.arctan2(xyz[:, 1], xyz[:, 0]) + np.pi
mask = (ph % (2 * np.pi / 12)) < 0.2 * 2 * np.pi / 12
np.savetxt('strips.1D', mask.astype(int), fmt='%d')
print('%.4f' % np.std(np.log(node_variance(xyz, tri, mask, 4.0, 20)), ddof=1))
# polar angle theta -> pi (theta / pi)^2: the nodes crowd toward the north pole
xyz, tri = icosphere(4)
th = np.pi * (np.arccos(np.clip(xyz[:, 2], -1, 1)) / np.pi) ** 2
ph = np.arctan2(xyz[:, 1], xyz[:, 0])
xyz = 50.0 * np.c_[np.sin(th) * np.cos(ph), np.sin(th) * np.sin(ph), np.cos(th)]
write('crowded.asc', xyz, tri)
cross = np.cross(xyz[tri[:, 1]] - xyz[tri[:, 0]], xyz[tri[:, 2]] - xyz[tri[:, 0]])
area = np.bincount(tri.ravel(), np.repeat(np.linalg.norm(cross, axis=1) / 6, 3), len(xyz))
v = node_variance(xyz, tri, np.ones(len(xyz), bool), 2.0, 10)
print('%.4f' % np.corrcoef(np.log(v), np.log(area))[0, 1])
# even spheres of 2,562 and 10,242 nodes with masks of 24 thin strips
for depth in (4, 5):
    xyz, tri = icosphere(depth)
    xyz *= 50.0
    write('even%d.asc' % depth, xyz, tri)
    ph = np.arctan2(xyz[:, 1], xyz[:, 0]) + np.pi
    np.savetxt('strips%d.1D' % depth, ((ph % (2 * np.pi / 24)) < 0.2 * 2 * np.pi / 24).astype(int), fmt='%d')
PYEOF

STRIPS="-i_fs sphere.asc -surf_mask strips.1D -fixed -sigma 4 -Niter 20 -niter 400 -1sided -overwrite"
for run in "1 10" "3 5" "2 16"; do
  set -- $run
  "$BIN" $STRIPS -nthreads $1 -itersize $2 -prefix s$1 > out.txt 2> err$1.txt \
    || { echo "FAIL: strips run [$run]"; cat err$1.txt; fail=1; }
  sed -n '/WARNING: The simulated fields/,/even node spacing/p' err$1.txt > warn$1.txt
done
# No design measured on a 642-node mesh with a mask is near its measure:
# the warning says its design lies beyond the rows, and gives their range.
[ "$(grep -c "variance differs across the noise domain far beyond simulation noise" err1.txt)" = 1 ] &&
  grep -qF "Its design lies beyond the measured ones (642-node mesh, masked, 20 passes):" warn1.txt &&
  grep -qF "no masked design measured on a 642-node mesh has about its spread and correlation;" warn1.txt &&
  grep -q "the measured designs that warn gave such null maps" warn1.txt ||
  { echo "FAIL: no single warning saying the design lies beyond the rows:"; cat err1.txt; fail=1; }
for t in 3 2; do
  cmp -s warn1.txt warn$t.txt || { echo "FAIL: the warning differs with other threads and blocks"; diff warn1.txt warn$t.txt; fail=1; }
done

# A run of a measured design quotes the rows of its own mesh size, passes
# and masking: 30 passes on the 10,242-node sphere the row of those, 12
# passes on the 2,562-node sphere its rows of 5 and 30 passes, the nearer
# first.
"$BIN" -i_fs even5.asc -surf_mask strips5.1D -fixed -sigma 2 -Niter 30 -niter 300 -1sided -prefix o -overwrite \
  > out.txt 2> err.txt
sed -n '/WARNING: The simulated fields/,/even node spacing/p' err.txt > warn.txt
grep -qF "The measured design of its size," warn.txt &&
  grep -qF "an even sphere with a mask of 24 thin strips, 10242-node mesh, 30 passes (spread" warn.txt ||
  { echo "FAIL: the 10,242-node sphere's strips at 30 passes do not quote their own row:"; cat err.txt; fail=1; }
"$BIN" -i_fs even4.asc -surf_mask strips4.1D -fixed -sigma 2 -Niter 12 -niter 300 -1sided -prefix b -overwrite \
  > out.txt 2> err.txt
sed -n '/WARNING: The simulated fields/,/even node spacing/p' err.txt > warn.txt
grep -A2 "The two measured designs of its size whose passes bracket its 12,$" warn.txt | sed 's/^ *//; s/ (spread.*//' \
  > rows.txt
printf '%s\n' "The two measured designs of its size whose passes bracket its 12," \
  "an even sphere with a mask of 24 thin strips, 2562-node mesh, 5 passes" \
  "an even sphere with a mask of 24 thin strips, 2562-node mesh, 30 passes" | cmp -s - rows.txt ||
  { echo "FAIL: the 2,562-node sphere's strips at 12 passes do not quote the rows that bracket them:"; cat err.txt
    fail=1; }

# The measured spread (-verbose) against the exact one; runs that must not warn.
"$BIN" $STRIPS -prefix v -verbose > out.txt 2> err.txt
spread=$(sed -n 's/.*spread of its logarithm \([0-9.]*\) beyond.*/\1/p' err.txt)
exact_spread=$(sed -n 1p exact.txt) exact_corr=$(sed -n 2p exact.txt)
"$PY" -c "import sys; sys.exit(abs($spread - $exact_spread) > 0.08)" ||
  { echo "FAIL: measured spread $spread, exact $exact_spread"; fail=1; }

# On the crowded 2,562-node sphere the fields stay in the smoothing's rows
# (kept in a breadth-first order of the nodes) from the noise to the
# clusters: the correlation of the log node variance with the log node area
# is the exact one only when the rows' sums are put back in node order.
"$BIN" -i_fs crowded.asc -fixed -sigma 2 -Niter 10 -niter 1000 -1sided -prefix c -overwrite -verbose \
  > out.txt 2> err.txt || { echo "FAIL: the crowded sphere's run"; cat err.txt; fail=1; }
corr=$(sed -n 's/.*correlation with the log node area \(-\{0,1\}[0-9.]*\)$/\1/p' err.txt)
"$PY" -c "import sys; sys.exit(abs(${corr:-9} - $exact_corr) > 0.05)" ||
  { echo "FAIL: crowded sphere: correlation with the node area ${corr:-none}, exact $exact_corr"; cat err.txt; fail=1; }
for args in "-i_fs sphere.asc -fixed -sigma 4 -Niter 20" "-i ld20 -blur 12"; do
  "$BIN" $args -niter 400 -1sided -prefix e -overwrite -verbose > out.txt 2> err.txt; rc=$?
  [ $rc = 0 ] && grep -q "Node variance of the simulated fields over" err.txt &&
    ! grep -q "variance differs across the noise domain" err.txt ||
    { echo "FAIL: [$args] warned or failed (rc=$rc)"; cat err.txt; fail=1; }
done
exit $fail
