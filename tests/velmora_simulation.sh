#!/bin/sh
# Velmora on a flat 10 x 10 unit grid and on a predefined icosahedron: the
# info line, the table header values, the table rule re-computed from the
# raw maxima, an independent Monte Carlo of the fixed-mode pipeline
# (Kolmogorov-Smirnov), identical outputs for any block size, and a silent
# self-check in every sidedness mode and in the adaptive mode.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

"$PY" "${ORNU_SOURCE_ROOT:?}/tests/lib/flat_grid.py" grid.asc 10 || exit 1

COMMON="-i_fs grid.asc -fixed -sigma 1 -Niter 4 -niter 2000 -seed 20261227 -pthr 0.05 0.01 -athr 0.1 0.05 -maxarea_1D"
mkdir b1 b7
(cd b1 && "$BIN" $(echo "$COMMON" | sed 's#grid.asc#../grid.asc#') -1sided -2sided -bisided -legacy_sided -selfcheck -itersize 1 > out.txt 2> err.txt); rc1=$?
(cd b7 && "$BIN" $(echo "$COMMON" | sed 's#grid.asc#../grid.asc#') -1sided -2sided -bisided -legacy_sided -selfcheck -itersize 7 > out.txt 2> err.txt); rc7=$?
[ $rc1 = 0 ] && [ $rc7 = 0 ] || { echo "FAIL: grid runs ($rc1 $rc7)"; cat b1/err.txt; fail=1; }
grep -qx "++ Surface has 100 nodes and area 81; rmm=-1 graph has 522 directed links" b1/err.txt \
  || { echo "FAIL: grid info line"; grep "Surface has" b1/err.txt; fail=1; }
if grep -q -e "selfcheck" -e "ERROR" b1/err.txt b7/err.txt; then echo "FAIL: self-check not silent"; fail=1; fi
for f in b1/Velmora.*; do
  # Line 1 echoes the command line.
  tail -n +2 "$f" > a.txt && tail -n +2 "b7/${f#b1/}" > b.txt && cmp -s a.txt b.txt \
    || { echo "FAIL: -itersize 1 and 7 differ in ${f#b1/}"; fail=1; }
done
for m in 1sided 2sided bisided legacy; do
  grep -qx "# Nodes: 100 total, 100 in mask; total area: 81; noise domain: surface" b1/Velmora.$m.1D \
    && grep -q "^# Smoothing: fixed; sigma=1; Niter range=4..4; simulations=2000;" b1/Velmora.$m.1D \
    && grep -qx "# Connection radius rmm=-1; seed=20261227" b1/Velmora.$m.1D \
    || { echo "FAIL: header values of the $m table"; fail=1; }
done

# The table rule from the raw maxima, and an independent simulation of the
# same noise, kernel, passes, rescaling and first-neighbour clusters.
"$PY" - b1 <<'PYEOF' || fail=1
import sys
import numpy as np
from scipy import stats, sparse
from scipy.sparse.csgraph import connected_components
d = sys.argv[1]
pthr, athr, nsim = [0.05, 0.01], [0.1, 0.05], 2000
bad = 0

def quantile(x, q):
    v = (len(x) - 1) * (1 - q); i = int(np.floor(v))
    if v <= 0: return float(x[0])
    if i >= len(x) - 1: return float(x[-1])
    return float(x[i]) + float(np.float32(x[i + 1]) - np.float32(x[i])) * (v - i)

raw = {}
for m in ['1sided', '2sided', 'bisided', 'legacy']:
    raw[m] = [np.sort(np.loadtxt('%s/Velmora.%s.max.area.%g' % (d, m, p)).astype(np.float32)) for p in pthr]
    t = np.array([[quantile(r, a) for a in athr] for r in raw[m]])
    for r in range(1, len(pthr)): t[r] = np.minimum(t[r], t[r - 1])
    for c in range(1, len(athr)): t[:, c] = np.maximum(t[:, c], t[:, c - 1])
    rows = [l.split() for l in open('%s/Velmora.%s.1D' % (d, m)) if not l.startswith('#') and l.strip()]
    got = np.array([[float(v) for v in r[1:]] for r in rows])
    if got.shape != t.shape or not (np.all(got >= t) and np.all(got - t < 0.01 + 1e-9)):
        print('FAIL: table rule of %s:\n%s\nvs\n%s' % (m, got, t)); bad = 1

n = 10
xy = np.array([(i, j) for j in range(n) for i in range(n)], float)
tri = []
for j in range(n - 1):
    for i in range(n - 1):
        a = j * n + i; tri += [(a, a + 1, a + n + 1), (a, a + n + 1, a + n)]
tri = np.array(tri)
area = np.zeros(n * n)
for t in tri:
    p, q, r = xy[t]
    area[t] += 0.5 * abs((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1])) / 3
edges = {tuple(sorted((t[a], t[b]))) for t in tri for a, b in ((0, 1), (1, 2), (0, 2))}
e = np.array(sorted(edges))
adj = sparse.coo_matrix((np.ones(2 * len(e)), (np.r_[e[:, 0], e[:, 1]], np.r_[e[:, 1], e[:, 0]])), shape=(100, 100)).tocsr()
c = adj.tocoo()
kw = np.exp(-((xy[c.row] - xy[c.col]) ** 2).sum(1) / (2 * 1.0 ** 2))
K = sparse.coo_matrix((kw, (c.row, c.col)), shape=(100, 100)).tocsr() + sparse.identity(100)
K = sparse.diags(1 / np.asarray(K.sum(1)).ravel()) @ K
rng = np.random.default_rng(7)
f = rng.standard_normal((nsim, 100))
for _ in range(4): f = (K @ f.T).T
f /= f.std(axis=1, ddof=1)[:, None]

def max_area(active):
    if not active.any(): return 0.0
    idx = np.flatnonzero(active)
    _, lab = connected_components(adj[idx][:, idx], directed=False)
    return max(np.bincount(lab, weights=area[idx]))

for k, p in enumerate(pthr):
    z1, zh = stats.norm.isf(p), stats.norm.isf(p / 2)
    ref = {'1sided': [max_area(x > z1) for x in f], '2sided': [max_area(np.abs(x) > zh) for x in f],
           'bisided': [max(max_area(x > zh), max_area(x < -zh)) for x in f],
           'legacy': [max_area(np.abs(x) > z1) for x in f]}
    for m in ref:
        ks = stats.ks_2samp(raw[m][k], ref[m])
        if ks.pvalue < 1e-3 or np.mean(raw[m][k] > 0) < 0.05:
            print('FAIL: %s p=%g maxima disagree with the independent simulation (KS p=%.3g, means %.3f %.3f)'
                  % (m, p, ks.pvalue, np.mean(raw[m][k]), np.mean(ref[m]))); bad = 1
sys.exit(bad)
PYEOF

# The predefined icosahedron in the adaptive mode, with the self-check.
"$BIN" -i ld20 -niter 40 -itersize 20 -selfcheck -prefix ico > out.txt 2> err.txt; rc=$?
[ $rc = 0 ] && grep -qE "^\+\+ Surface has 4002 nodes and area [0-9.]+; rmm=-1 graph has 24000 directed links$" err.txt \
  && ! grep -q -e selfcheck -e ERROR err.txt && [ -f ico.legacy.1D ] \
  || { echo "FAIL: ld20 adaptive run ($rc)"; cat err.txt; fail=1; }
area=$(sed -n 's/^++ Surface has 4002 nodes and area \([0-9.]*\);.*/\1/p' err.txt)
grep -qx "# Nodes: 4002 total, 4002 in mask; total area: $area; noise domain: surface" ico.1sided.1D \
  || { echo "FAIL: ld20 table header"; fail=1; }

# An adaptive search that never reaches its target stops at -max_Niter and says so.
"$BIN" -i ld20 -niter 20 -target_fwhm 100 -max_Niter 3 -prefix capped > out.txt 2> err.txt; rc=$?
[ $rc = 0 ] && [ "$(grep -c "reached -max_Niter 3 at FWHM .*, below target 100; consider" err.txt)" = 2 ] \
  && grep -q "^# Smoothing: compat-adaptive; .*Niter range=3..3; simulations=20;" capped.1sided.1D \
  || { echo "FAIL: capped adaptive search ($rc)"; cat err.txt; fail=1; }
exit $fail
