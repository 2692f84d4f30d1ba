"""Parts shared by the numpy oracles of the end-to-end tests.

The oracles run from this folder, so a plain import finds this module (the
script's own directory is first on sys.path).
"""

import numpy as np
from scipy.stats import norm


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
    mean less the mean over its values' s.d. / sqrt(n) taken as at least
    0.25 se, q at least the normal quantile at 1 - alpha/2; the limits kept within the smallest and largest value, NaN
    when the values do not vary; tanh of both limits with fisher (Fisher z
    values)."""
    v = np.asarray(vals, float)
    n = v.size
    m, se = v.mean(), v.std(ddof=1) / np.sqrt(n)
    if not se > 0:
        return np.nan, np.nan
    t = []
    for r in rows:
        d = v[np.asarray(r)]
        t.append(abs(d.mean() - m) / max(d.std(ddof=1) / np.sqrt(n), 0.25 * se))
    q = max(percentile(t, 1.0 - float(alpha)), norm.isf(float(alpha) / 2))
    lo, hi = np.clip([m - q * se, m + q * se], v.min(), v.max())
    return (np.tanh(lo), np.tanh(hi)) if fisher else (lo, hi)


def hat(A):
    """The projection onto the columns of A."""
    return A @ np.linalg.pinv(A)


def row_projection(n):
    """The projection of a triangle of n items (pairs i < j row by row) onto
    the centred row effects v_i + v_j."""
    iu = np.triu_indices(n, 1)
    P = len(iu[0])
    S = np.zeros((P, n))
    S[np.arange(P), iu[0]] = 1
    S[np.arange(P), iu[1]] = 1
    return hat(S - S.mean(0))


def pair_pivots(y, X, n):
    """The joint tests' pivotal statistic of every column of the standardised
    P x K design X for the standardised triangle y of n items: the column's
    residual on the other columns times y, over the standard error that the
    full fit's residual gives, its variance along the items' row effects
    (the n - 1 directions v_i + v_j) and along the rest each estimated with
    its own degrees of freedom (traces of the projections)."""
    P = len(y)
    H1, Hf = row_projection(n), hat(X)
    q1, qa = np.trace(Hf @ H1), np.trace(Hf)
    d1, d2 = max(n - 1 - q1, 1), max(P - n - (qa - q1), 1)
    r = y - Hf @ y
    rr = H1 @ r
    l1, l2 = rr @ rr / d1, (r @ r - rr @ rr) / d2
    out = []
    for k in range(X.shape[1]):
        Xo = np.delete(X, k, axis=1)
        xr = X[:, k] - hat(Xo) @ X[:, k] if Xo.shape[1] else X[:, k]
        a1 = xr @ H1 @ xr
        out.append(xr @ y / np.sqrt(l1 * a1 + l2 * (xr @ xr - a1)))
    return np.array(out)


def pair_pivots_temporal(y, X, n, A, steps=8):
    """The temporal nulls' form of pair_pivots: a third variance along the
    n - 1 directions l_j (at the pairs of item i) + l_i (at the pairs of item
    j) of the items' leading profile l, less their row parts, where l is the
    residual of y on the standardised columns A (every column of the
    location) less its row part, applied steps times to the start sin(1),
    sin(2), ..., each time centred and scaled to length 1.  The projections
    are formed here as matrices (no closed forms)."""
    P = len(y)
    iu = np.triu_indices(n, 1)
    inc = np.zeros((P, n))
    inc[np.arange(P), iu[0]] = 1
    inc[np.arange(P), iu[1]] = 1
    H1, Hall, Hf = row_projection(n), hat(inc), hat(X)
    r = y - Hf @ y
    r2 = r - H1 @ r
    ra = y - hat(A) @ y
    ra = ra - H1 @ ra
    E = np.zeros((n, n))
    E[iu] = ra
    E = E + E.T
    unit = lambda v: (v - v.mean()) / np.linalg.norm(v - v.mean())
    lead = unit(np.sin(np.arange(n) + 1.0))
    for _ in range(steps):
        lead = unit(E @ lead)
    S = np.zeros((P, n))
    S[np.arange(P), iu[0]] = lead[iu[1]]
    S[np.arange(P), iu[1]] = lead[iu[0]]
    S = S - Hall @ S
    u, sv, _ = np.linalg.svd(S, full_matrices=False)
    Q = u[:, sv > 1e-9 * sv.max()]
    H2 = Q @ Q.T
    q1, q2, qa = np.trace(Hf @ H1), np.trace(Hf @ H2), np.trace(Hf)
    d1, d2 = max(n - 1 - q1, 1), max(n - 1 - q2, 1)
    d3 = max(P - 1 - 2 * (n - 1) - (qa - q1 - q2), 1)
    l1, l2 = r @ H1 @ r / d1, r2 @ H2 @ r2 / d2
    l3 = (r2 @ r2 - r2 @ H2 @ r2) / d3
    out = []
    for k in range(X.shape[1]):
        Xo = np.delete(X, k, axis=1)
        xr = X[:, k] - hat(Xo) @ X[:, k] if Xo.shape[1] else X[:, k]
        a1 = xr @ H1 @ xr
        a2 = xr - H1 @ xr
        ai = a2 @ H2 @ a2
        out.append(xr @ y / np.sqrt(l1 * a1 + l2 * ai + l3 * (xr @ xr - a1 - ai)))
    return np.array(out)


def pivot_relabelled(y, X, k, n, perms):
    """The pivotal statistic of column k of X for y and for each of its
    Freedman-Lane relabellings: the reduced fit's residual, its row-effect
    part widened by (n-1)/(n-1-q) in variance (q: the row dimensions the
    reduced fit takes), relabelled and added back.  perms[0] must be the
    identity, which stands for the observed.  Returns the observed
    statistic and the signed relabelled ones."""
    assert (np.asarray(perms[0]) == np.arange(n)).all()
    iu = np.triu_indices(n, 1)
    H1, Ho = row_projection(n), hat(np.delete(X, k, axis=1))
    e = y - Ho @ y
    f = y - e
    e = e + (np.sqrt((n - 1) / max(n - 1 - np.trace(Ho @ H1), 1)) - 1) * (H1 @ e)
    E = np.zeros((n, n))
    E[iu] = e
    E = E + E.T
    t = lambda v: pair_pivots(v, X, n)[k]
    null = np.array([t(f + E[np.ix_(p, p)][iu]) for p in map(np.asarray, perms)])
    null[0] = t(y)
    return null[0], null


def count_fwe(nulls, obs, counts, tol=1e-5):
    """Family-wise p over locations of unequal subject counts, written from
    the rule rather than the program: nulls[l] holds location l's null
    statistic under every draw (the same draws at every location), obs[l]
    its statistic and counts[l] its subjects.  The locations of one count
    are compared by their maximum |null|; a draw's score is, over the
    counts c, the smallest share of draws whose count-c maximum reaches the
    draw's own count-c maximum, over the number of count-c locations; a
    location's family-wise p is the share of draws whose score is at most
    its own (the share of count-c maxima reaching |obs| over that number).
    Ties count as reaching, as in every tail count (a statistic within tol
    of another ties with it; relabellings read on a few subjects tie by the
    thousand).  Returns (low, high) per location: the ties taken within
    tol / 10 and within 10 tol."""
    a = np.abs(np.asarray(nulls, np.float64))
    obs = np.abs(np.asarray(obs, np.float64))
    counts = np.asarray(counts)
    classes = sorted(set(counts.tolist()))
    top = {c: a[counts == c].max(axis=0) for c in classes}
    nloc = {c: int(np.sum(counts == c)) for c in classes}
    out = []
    for e in (-tol / 10, -tol * 10):
        reach = {c: lambda x, c=c: np.sum(top[c][None, :] >= np.atleast_1d(x)[:, None] + e, axis=1) for c in classes}
        score = np.min([reach[c](top[c]) / nloc[c] for c in classes], axis=0)
        mine = np.array([reach[c](o)[0] / nloc[c] for o, c in zip(obs, counts)])
        out.append(np.array([np.mean(score <= m + 1e-12) for m in mine]))
    return np.minimum(out[0], out[1]), np.maximum(out[0], out[1])
