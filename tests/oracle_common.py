"""Parts shared by the numpy oracles of the end-to-end tests.

The oracles run from this folder, so a plain import finds this module (the
script's own directory is first on sys.path).
"""

import numpy as np


def bh(p):
    """Benjamini-Hochberg q-values of the p-values, in their given order.

    Walking down from the largest p-value, each q is the smallest p * m / rank
    seen so far, never above 1.  Tied p-values get the same q whatever their
    order.
    """
    p = np.asarray(p, np.float64)
    m = p.size
    order = np.argsort(p, kind="stable")
    q = np.empty(m)
    prev = 1.0
    for rank in range(m, 0, -1):
        i = order[rank - 1]
        prev = min(prev, p[i] * m / rank)
        q[i] = prev
    return q


# The seeded bootstrap tables: a SplitMix64 stream started at the seed XOR
# the bootstrap constant, one unbiased draw per position, row by row.
MASK64 = (1 << 64) - 1
BOOT_MIX = 0xD1B54A32D192ED03


class SplitMix64:
    def __init__(self, seed):
        self.s = seed & MASK64

    def next(self):
        self.s = (self.s + 0x9E3779B97F4A7C15) & MASK64
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, k):
        limit = MASK64 - (MASK64 % k)
        while True:
            z = self.next()
            if z < limit:
                return z % k


def boot_table(n, nboot, seed, strata=None):
    """nboot x n resample table; strata: one code per observation."""
    g = SplitMix64(seed ^ BOOT_MIX)
    members = None
    if strata is not None:
        order = []
        for c in strata:
            if c not in order:
                order.append(c)
        members = {c: [i for i in range(n) if strata[i] == c] for c in order}
    out = np.zeros((nboot, n), int)
    for b in range(nboot):
        for i in range(n):
            if members is None:
                out[b, i] = g.below(n)
            else:
                mem = members[strata[i]]
                out[b, i] = mem[g.below(len(mem))]
    return out


def percentile(vals, q):
    """Quantile q of the values: linear between the order statistics at
    floor and ceil of q (S - 1); 0 without values."""
    x = np.sort(np.asarray(vals, float))
    S = len(x)
    if S == 0:
        return 0.0
    if q <= 0:
        return x[0]
    if q >= 1:
        return x[-1]
    h = float(q) * (S - 1)
    f = np.floor(h)
    w = h - f
    return x[int(f)] * (1 - w) + x[int(np.ceil(h))] * w


def studentized_mean(vals, rows, alpha, fisher=False):
    """Symmetric studentised bootstrap limits of the mean of vals under the
    draws rows (index arrays): the mean -+ q se, se the values' s.d. /
    sqrt(n), q the quantile at 1 - alpha of the draws' |t|, a draw's t its
    mean less the mean over its values' s.d. / sqrt(n) (a draw of equal
    values has none); tanh of both limits with fisher (Fisher z values)."""
    v = np.asarray(vals, float)
    n = v.size
    m, se = v.mean(), v.std(ddof=1) / np.sqrt(n)
    t = []
    for r in rows:
        d = v[np.asarray(r)]
        s = d.std(ddof=1)
        if s > 0:
            t.append(abs(d.mean() - m) / (s / np.sqrt(n)))
    q = percentile(t, 1.0 - float(alpha)) if se > 0 and t else 0.0
    lo, hi = m - q * se, m + q * se
    return (np.tanh(lo), np.tanh(hi)) if fisher else (lo, hi)
