#!/bin/sh
# Velmora's adaptive mode on noise domains too small for their target FWHM:
# each run is refused once, naming the FWHM reached and what to give, for
# every seed and at every thread count, where the blocks' own failures
# used to follow one another.  The 42-node bipyramid (a ring of 40 nodes of
# radius 12 and two poles, the mean edge a little below half of FWHM 25)
# loses every field's estimate on the way; the complete 9-node mesh at
# seed 4 passes the first field's check and smooths the blocks' fields
# flat.  The pass count a refusal names on the 42-node icosphere is where a
# millionth of the noise's spread is left, as numpy finds it for white
# noise smoothed by the same kernel.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

"$PY" - <<'PYEOF' || exit 1
import itertools
import numpy as np
n = 40
a = 2 * np.pi * np.arange(n) / n
for radius, name in ((12, 'bp'), (0.5, 'small_bp')):
    ring = np.c_[radius * np.cos(a), radius * np.sin(a), np.zeros(n)]
    np.savetxt(name + '.coord', np.vstack([ring, [0, 0, radius], [0, 0, -radius]]), fmt='%.6f')
    np.savetxt(name + '.topo', [(i, (i + 1) % n, n) for i in range(n)] + [(i, n + 1, (i + 1) % n) for i in range(n)],
               fmt='%d')
p = np.random.default_rng(1).normal(size=(9, 3))
np.savetxt('k9.coord', 10 * p / np.linalg.norm(p, axis=1)[:, None], fmt='%.6f')
np.savetxt('k9.topo', list(itertools.combinations(range(9), 3)), fmt='%d')
# the icosahedron divided once, radius 30
t = (1 + 5 ** 0.5) / 2
v = [np.array(q, float) / np.linalg.norm(q) for q in [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t),
     (0, 1, t), (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]]
f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
     (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
     (9, 8, 1)]
mid = {}
def middle(i, j):
    k = (min(i, j), max(i, j))
    if k not in mid:
        q = v[i] + v[j]
        v.append(q / np.linalg.norm(q))
        mid[k] = len(v) - 1
    return mid[k]
g = []
for i, j, k in f:
    ij, jk, ki = middle(i, j), middle(j, k), middle(k, i)
    g += [(i, ij, ki), (j, jk, ij), (k, ki, jk), (ij, jk, ki)]
with open('ico42.asc', 'w') as o:
    o.write('#!ascii\n%d %d\n' % (len(v), len(g)))
    o.writelines('%.6f %.6f %.6f 0\n' % tuple(30 * q) for q in v)
    o.writelines('%d %d %d 0\n' % tri for tri in g)
PYEOF

# The run in err.txt was refused once: status 1, no output, one error line,
# the refusal holding $1.
refused_once() {
  [ "$rc" = 1 ] && ! ls Velmora.* > /dev/null 2>&1 && [ "$(grep -c "ERROR" err.txt)" = 1 ] &&
    grep "ERROR" err.txt | grep -q "^\*\* FATAL ERROR: The adaptive mode cannot smooth noise on .* to FWHM" &&
    grep -qF -- "$1" err.txt
}

# The bipyramid at every seed tried: the FWHM its blocks reached lies below
# the target, and what to give is named.
for seed in 1 2 3 4 5 6; do
  rm -f Velmora.*
  "$BIN" -i_vec bp.coord bp.topo -blur 25 -niter 1000 -seed $seed > out.txt 2> err.txt; rc=$?
  reached=$(sed -n 's/.*has a FWHM estimate left ([0-9.]* for the noise drawn, at most \([0-9.]*\) on the way).*/\1/p' err.txt)
  refused_once "FWHM estimate does not grow with the passes on so small a noise domain (42 nodes).  Give a larger mesh or mask, or -fixed -sigma S -Niter K" &&
    "$PY" -c "import sys; sys.exit(not 0 < ${reached:-0} < 25)" ||
    { echo "FAIL: the bipyramid at -blur 25, seed $seed: rc=$rc"; cat err.txt; fail=1; }
done
# The same refusal at one thread and at eight; what it names to give runs.
for threads in 1 8; do
  "$BIN" -i_vec bp.coord bp.topo -blur 25 -niter 1000 -seed 3 -nthreads $threads 2>&1 | grep "ERROR" > refusal.$threads
done
[ -s refusal.1 ] && cmp -s refusal.1 refusal.8 ||
  { echo "FAIL: the bipyramid's refusal depends on the thread count"; cat refusal.1 refusal.8; fail=1; }
rm -f Velmora.*
"$BIN" -i_vec bp.coord bp.topo -fixed -sigma 2.5 -Niter 10 -niter 100 -1sided > out.txt 2> err.txt ||
  { echo "FAIL: the bipyramid in the fixed mode"; cat err.txt; fail=1; }
# The figures are in the mesh's units: the bipyramid 24 times smaller, with
# its sigma and FWHM 24 times smaller, is refused after as many passes with
# every FWHM 24 times smaller.
rm -f Velmora.*
for seed in 1 2; do
  "$BIN" -i_vec bp.coord bp.topo -sigma 2.5 -blur 25 -niter 100 -seed $seed 2>&1 | grep "ERROR" > large.txt
  "$BIN" -i_vec small_bp.coord small_bp.topo -sigma 0.1041666667 -blur 1.041666667 -niter 100 -seed $seed 2>&1 |
    grep "ERROR" > small.txt
  "$PY" - <<'PYEOF' || { echo "FAIL: the bipyramid's refusal at seed $seed, 24 times smaller"; cat large.txt small.txt; fail=1; }
import re, sys
pat = r'after (\d+) passes .* left \(([0-9.]+) for the noise drawn, at most ([0-9.]+) on the way\)'
(pa, fa, xa), (pb, fb, xb) = (re.search(pat, open(f).read()).groups() for f in ('large.txt', 'small.txt'))
sys.exit(not (pa == pb and all(abs(float(a) / (24 * float(b)) - 1) < 0.005 for a, b in ((fa, fb), (xa, xb)))))
PYEOF
done

# The complete 9-node mesh at seed 4, whose first field passes the target at
# once: its blocks' fields are smoothed flat, below the target FWHM (their
# estimates pass it later only as the last bits of flat fields).
rm -f Velmora.*
"$BIN" -i_vec k9.coord k9.topo -sigma 8 -blur 10 -niter 100 -seed 4 > out.txt 2> err.txt; rc=$?
reached=$(sed -n 's/.*give a -blur below \([0-9.]*\), a larger mesh.*/\1/p' err.txt)
refused_once "and a millionth of its spread is left, so the blocks' fields would be flat before they reached the target.  The noise domain (9 nodes) is too small for that FWHM: give a -blur below" &&
  "$PY" -c "import sys; sys.exit(not 0 < ${reached:-0} < 10)" ||
  { echo "FAIL: the 9-node mesh at -blur 10, seed 4: rc=$rc"; cat err.txt; fail=1; }

# Blocks of one field each follow the search field by field.
rm -f Velmora.*
"$BIN" -i_fs ico42.asc -sigma 8 -blur 40 -niter 100 -itersize 1 -1sided > out.txt 2> err.txt && ! grep -q "ERROR" err.txt ||
  { echo "FAIL: the icosphere at FWHM 40, a field a block"; cat err.txt; fail=1; }

# The icosphere at FWHM 60, refused before the simulations: the passes it
# names against the passes after which 400 fields of white noise, smoothed
# in double precision by the kernel's weights exp(-d^2 / (2 sigma^2)) over
# each node and its first neighbours, keep a millionth of their spread.
rm -f Velmora.*
"$BIN" -i_fs ico42.asc -sigma 8 -blur 60 -niter 100 > out.txt 2> err.txt; rc=$?
passes=$(sed -n 's/.* after \([0-9]*\) passes of sigma=8 its FWHM is .*/\1/p' err.txt)
refused_once "a millionth of its spread is left" && ! grep -q "Running" err.txt && "$PY" - "${passes:-0}" <<'PYEOF' ||
import sys
import numpy as np
lines = open('ico42.asc').read().split('\n')
n, nt = map(int, lines[1].split())
xyz = np.array([l.split()[:3] for l in lines[2:2 + n]], np.float32)
tri = np.array([l.split()[:3] for l in lines[2 + n:2 + n + nt]], int)
e = np.unique(np.sort(np.r_[tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [0, 2]]], axis=1), axis=0)
k = np.eye(n)
w = np.exp(-((xyz[e[:, 0]] - xyz[e[:, 1]]).astype(float) ** 2).sum(1) / (2 * 8.0 ** 2))
k[e[:, 0], e[:, 1]] = k[e[:, 1], e[:, 0]] = w
k /= k.sum(1)[:, None]
x = np.random.default_rng(7).standard_normal((n, 400))
x = (x - x.mean(0)) / x.std(0)
log2_left, flat_at = np.zeros(400), np.zeros(400, int)
for p in range(1, 1000):
    x = k @ x
    sd = x.std(0)
    log2_left += np.log2(sd)
    x = (x - x.mean(0)) / sd
    flat_at[(flat_at == 0) & (log2_left < -20)] = p
got = int(sys.argv[1])
if not flat_at.min() <= got <= flat_at.max():
    sys.exit('%d passes, where white noise keeps a millionth of its spread after %d..%d' % (got, flat_at.min(),
                                                                                          flat_at.max()))
PYEOF
  { echo "FAIL: the icosphere at FWHM 60: rc=$rc, passes ${passes:-none}"; cat err.txt; fail=1; }

exit $fail
