#!/bin/sh
# Velmora's warning where the simulated fields' node variance differs across
# the domain far beyond simulation noise: a 642-node sphere with a mask of 12
# thin strips warns once, with the measured rate of the nearest design, the
# same at any thread count and block size, and the spread it measures agrees
# with the exact node variances of the same kernel passes (numpy); the even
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
# neighbours) applied to white noise on the mask's nodes.
"$PY" - > exact.txt <<'PYEOF' || exit 1
import numpy as np
from scipy import sparse
t = (1 + 5 ** 0.5) / 2
v = [np.array(p, float) / np.linalg.norm(p) for p in
     [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
      (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]]
f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
     (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
     (9, 8, 1)]
for _ in range(3):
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
xyz, tri = 50.0 * np.array(v), np.array(f)
with open('sphere.asc', 'w') as o:
    o.write('#!ascii\n%d %d\n' % (len(xyz), len(tri)))
    np.savetxt(o, np.c_[xyz, np.zeros(len(xyz))], fmt='%.6f %.6f %.6f %d')
    np.savetxt(o, np.c_[tri, np.zeros(len(tri), int)], fmt='%d')
ph = np.arctan2(xyz[:, 1], xyz[:, 0]) + np.pi
mask = (ph % (2 * np.pi / 12)) < 0.2 * 2 * np.pi / 12
np.savetxt('strips.1D', mask.astype(int), fmt='%d')
e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
e = e[mask[e[:, 0]] & mask[e[:, 1]]]
r, c = np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]]
n = len(xyz)
k = sparse.csr_matrix((np.exp(-((xyz[r] - xyz[c]) ** 2).sum(1) / 32.0), (r, c)), shape=(n, n))
k = k + sparse.diags(mask.astype(float))
k = (sparse.diags(1 / np.maximum(np.asarray(k.sum(1)).ravel(), 1e-300)) @ k).tocsr()
idx = np.flatnonzero(mask)
k = k[idx][:, idx]
a = np.eye(len(idx))
for _ in range(20):
    a = k @ a
print('%.4f' % np.std(np.log((a ** 2).sum(1)), ddof=1))
PYEOF

STRIPS="-i_fs sphere.asc -surf_mask strips.1D -fixed -sigma 4 -Niter 20 -niter 400 -1sided -overwrite"
for run in "1 10" "3 5" "2 16"; do
  set -- $run
  "$BIN" $STRIPS -nthreads $1 -itersize $2 -prefix s$1 > out.txt 2> err$1.txt \
    || { echo "FAIL: strips run [$run]"; cat err$1.txt; fail=1; }
  sed -n '/WARNING: The simulated fields/,/even node spacing/p' err$1.txt > warn$1.txt
done
[ "$(grep -c "variance differs across the noise domain far beyond simulation noise" err1.txt)" = 1 ] &&
  grep -q "The nearest measured design,$" warn1.txt &&
  grep -q "an even sphere with a mask of 24 thin strips, 30 passes (spread 0.87, correlation -0.15)," warn1.txt &&
  grep -q "entry in 0.675 of them" warn1.txt && grep -q "the measured designs that warn gave 0.001 to 0.675" warn1.txt ||
  { echo "FAIL: no single warning with the nearest design's rate:"; cat err1.txt; fail=1; }
for t in 3 2; do
  cmp -s warn1.txt warn$t.txt || { echo "FAIL: the warning differs with other threads and blocks"; diff warn1.txt warn$t.txt; fail=1; }
done

# The measured spread (-verbose) against the exact one; runs that must not warn.
"$BIN" $STRIPS -prefix v -verbose > out.txt 2> err.txt
spread=$(sed -n 's/.*spread of its logarithm \([0-9.]*\) beyond.*/\1/p' err.txt)
"$PY" -c "import sys; sys.exit(abs($spread - $(cat exact.txt)) > 0.08)" ||
  { echo "FAIL: measured spread $spread, exact $(cat exact.txt)"; fail=1; }
for args in "-i_fs sphere.asc -fixed -sigma 4 -Niter 20" "-i ld20 -blur 12"; do
  "$BIN" $args -niter 400 -1sided -prefix e -overwrite -verbose > out.txt 2> err.txt; rc=$?
  [ $rc = 0 ] && grep -q "Node variance of the simulated fields over" err.txt &&
    ! grep -q "variance differs across the noise domain" err.txt ||
    { echo "FAIL: [$args] warned or failed (rc=$rc)"; cat err.txt; fail=1; }
done
exit $fail
