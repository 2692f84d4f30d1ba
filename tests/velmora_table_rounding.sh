#!/bin/sh
# Velmora's printed entries on maxima with atoms: on a grid whose node areas
# are thirds, unsmoothed noise gives largest clusters of a few nodes, so
# many simulations share one maximum.  Every entry of the text and
# multi-threshold tables is its quantile rounded up to two decimals, so no
# more of Velmora's own maxima lie above a printed entry than the quantile
# allows (the README's rule: a cluster with an area above the entry); the
# markup table keeps the unrounded values.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT

"$PY" - <<'PYEOF' || exit 1
n, h = 10, (1 / 3) ** 0.5
with open('thirds.asc', 'w') as f:
    f.write('#!ascii\n%d %d\n' % (n * n, 2 * (n - 1) ** 2))
    f.writelines('%.9f %.9f 0 0\n' % (i * h, j * h) for j in range(n) for i in range(n))
    for j in range(n - 1):
        for i in range(n - 1):
            a = j * n + i
            f.write('%d %d %d 0\n%d %d %d 0\n' % (a, a + 1, a + n + 1, a, a + n + 1, a + n))
PYEOF
"$BIN" -i_fs thirds.asc -fixed -sigma 1 -Niter 0 -niter 2000 -seed 7 -pthr 0.05 0.02 0.01 -athr 0.1 0.05 0.01 \
  -1sided -2sided -maxarea_1D -mthresh -both -prefix r -quiet > out.txt 2> err.txt \
  || { echo "FAIL: the run"; cat err.txt; exit 1; }

"$PY" - <<'PYEOF'
import math, re, sys
import numpy as np
pthr, athr, n = [0.05, 0.02, 0.01], [0.1, 0.05, 0.01], 2000
bad = 0

def quantile(x, q):  # the table's rule: the difference in single precision
    v = (len(x) - 1) * (1 - q); i = int(np.floor(v))
    if v <= 0: return float(x[0])
    if i >= len(x) - 1: return float(x[-1])
    return float(x[i]) + float(np.float32(x[i + 1]) - np.float32(x[i])) * (v - i)

def rows(name):
    return np.array([[float(v) for v in l.split()[1:]] for l in open(name) if l.strip() and not l.startswith('#')])

atoms = 0
for m in ['1sided', '2sided']:
    raw = [np.sort(np.loadtxt('r.%s.max.area.%g' % (m, p)).astype(np.float32)) for p in pthr]
    t = np.array([[quantile(r, a) for a in athr] for r in raw])
    for r in range(1, len(pthr)): t[r] = np.minimum(t[r], t[r - 1])
    for c in range(1, len(athr)): t[:, c] = np.maximum(t[:, c], t[:, c - 1])
    got = rows('r.%s.1D' % m)
    if got.shape != t.shape or not (np.all(got >= t) and np.all(got - t < 0.01 + 1e-9)):
        print('FAIL: %s entries are not their quantiles rounded up:\n%s\nvs\n%s' % (m, got, t)); bad = 1
    for i, r in enumerate(raw):
        atoms += sum(np.mean(r == np.float32(v)) > 0.02 for v in t[i])
        for j, a in enumerate(athr):
            above = np.mean(r.astype(np.float64) > got[i, j])
            if above > math.ceil((n - 1) * a) / n:
                print('FAIL: %s pthr %g alpha %g: %.4f of the maxima lie above the printed %.2f'
                      % (m, pthr[i], a, above, got[i, j])); bad = 1
    # The markup table holds the quantiles themselves, in single precision.
    text = open('r.%s.zarl' % m).read()
    body = text[text.index('>') + 1:text.index('</Velmora>')]
    z = np.array(body.split(), float).reshape(len(pthr), len(athr))
    if not np.allclose(z, t.astype(np.float32), rtol=0, atol=1e-6):
        print('FAIL: %s markup table:\n%s\nvs\n%s' % (m, z, t)); bad = 1
    # The multi-threshold cutoffs are rounded up the same way: every family
    # of printed cutoffs keeps the rate the header reports.
    mt = rows('r.%s.mthresh.1D' % m)
    head = [l for l in open('r.%s.mthresh.1D' % m) if l.startswith('#  ')][0]
    rate = [float(v) for v in head[1:].split()]
    for j in range(len(athr)):
        hit = np.mean(np.any([np.loadtxt('r.%s.max.area.%g' % (m, p)) > mt[i, j] for i, p in enumerate(pthr)], axis=0))
        if hit > rate[j] + 1e-12:
            print('FAIL: %s multi-threshold alpha %g: %.4f of the simulations above the printed cutoffs, header %.4f'
                  % (m, athr[j], hit, rate[j])); bad = 1
if atoms < 4:
    print('FAIL: the fixture has too few atoms (%d entries at a maximum shared by 2%% of the simulations)' % atoms); bad = 1
sys.exit(bad)
PYEOF
