"""Independent numpy forms of Dravik's studentised relabelling statistics:
the group difference of -nperm (a Welch z of two groups' Fisher z ISC over
their standard errors from the subjects) and the swaps of each subject's two
conditions of a condition contrast (-condition_contrast -ncondperm).

The pair statistic's variance is formed here from the pairs of pairs
themselves (those sharing one subject and those sharing none), the
leave-one-out values from the series, not from the program's shortcuts.
"""
import itertools

import numpy as np
from scipy.stats import rankdata

FISH = 0.999999


def fisher(r):
    return np.arctanh(np.clip(r, -FISH, FISH))


def wallace(t, df):
    """A t of df degrees of freedom on the normal scale (Wallace)."""
    z = (8 * df + 1) / (8 * df + 3) * np.sqrt(df * np.log1p(t * t / df))
    return -z if t < 0 else z


def pair_var(vals, m):
    """Variance of the mean of the pair values vals {(i, j): v} of m
    subjects: covariance of pairs sharing one subject (s1) and the pairs'
    variance (s2), less the square of the mean as disjoint pairs of pairs
    estimate it (the mean squared below 4 subjects)."""
    keys = list(vals)
    v = np.array([vals[k] for k in keys])
    shared, disjoint = [], []
    for a, b in itertools.combinations(range(len(keys)), 2):
        common = len(set(keys[a]) & set(keys[b]))
        (shared if common == 1 else disjoint).append(v[a] * v[b])
    sq = np.mean(disjoint) if m >= 4 else v.mean() ** 2
    s1 = max(np.mean(shared) - sq, 0.0) if m >= 3 else 0.0
    s2 = max(np.mean(v * v) - sq, 0.0)
    return (4 * (m - 2) * s1 + 2 * s2) / (m * (m - 1))


def bandwidth(z):
    return 2.34 * np.std(z) * len(z) ** -0.2


def f32_median(vals):
    """The median as the program's summary forms it in single precision."""
    v = np.sort(np.asarray(vals, np.float32))
    k = len(v)
    if k % 2:
        return v[k // 2]
    return np.float32((v[k // 2 - 1] + v[k // 2]) * np.float32(0.5))


def pairs_of(lst):
    return list(itertools.combinations(lst, 2))


def above(r, thr):
    return 1.0 if r > thr else (0.5 if r == thr else 0.0)


def share_floor(count):
    """The least variance of a share of count values (that of half a value)."""
    return 0.25 / count ** 2


def pair_list(R, lst, thr):
    """(stat, var, df) of the mean of a list's pair values: the pairs' z, or
    (thr given) their indicators above thr."""
    m = len(lst)
    if thr is None:
        vals = {p: fisher(float(R[p])) for p in pairs_of(lst)}
        return np.mean(list(vals.values())), pair_var(vals, m), m - 1
    vals = {p: above(np.float32(R[p]), thr) for p in pairs_of(lst)}
    return np.mean(list(vals.values())), max(pair_var(vals, m), share_floor(len(vals))), m - 1


def epan(u):
    return np.where(np.abs(u) < 1, 0.75 * (1 - u * u), 0.0)


def spacing(P):
    """The places of the order statistics whose spacing gives the density
    at the median of P values: (P - 1) // 2 - k and P // 2 + k,
    k = round(0.97 P^(2/3)) (at least 1)."""
    k = max(1, int(np.floor(0.97 * P ** (2.0 / 3.0) + 0.5)))
    return max(0, (P - 1) // 2 - k), min(P - 1, P // 2 + k)


def pair_median(R, lst):
    """(stat, var, df) of a list's median: the z of the median correlation,
    the variance of the share of pairs below it over the squared density of
    the pairs' z there, from the spacing of the order statistics about it."""
    m = len(lst)
    r = {p: np.float32(R[p]) for p in pairs_of(lst)}
    med = f32_median(list(r.values()))
    stat = fisher(float(med))
    h = {p: 1.0 - above(v, med) for p, v in r.items()}
    v = np.sort(np.array(list(r.values()), np.float32))
    lo, hi = spacing(len(v))
    dens = (hi - lo) / len(v) / (fisher(float(v[hi])) - fisher(float(v[lo])))
    return stat, pair_var(h, m) / dens ** 2, m - 1


def pooled_pair_median(Rs, lsts):
    return f32_median([np.float32(R[p]) for R, lst in zip(Rs, lsts) for p in pairs_of(lst)])


def loo_corr(series, i, others):
    x = np.asarray(series[i], np.float64)
    y = np.asarray(series[others], np.float64).sum(0)
    dx, dy = x - x.mean(), y - y.mean()
    return float(np.clip((dx * dy).sum() / np.sqrt((dx * dx).sum() * (dy * dy).sum()), -1, 1))


def loo_base(series, lst):
    """The kept subjects (series that vary), their correlations with the
    others' sum, z and slopes of z in r."""
    kept = [s for s in lst if np.ptp(series[s]) > 0]
    r = np.array([loo_corr(series, i, [j for j in kept if j != i]) for i in kept])
    return kept, r, fisher(r), 1.0 / (1.0 - np.minimum(r * r, FISH * FISH))


def loo_out(series, kept, r, z, slope, out):
    """The kept subjects' z to first order with the subjects out left out."""
    res = {}
    for a, i in enumerate(kept):
        if i in out:
            continue
        rr = loo_corr(series, i, [j for j in kept if j != i and j not in out])
        res[i] = z[a] + (rr - r[a]) * slope[a]
    return res


def pooled_loo_median(zs):
    """The median and rule-of-thumb bandwidth of the pooled z values."""
    z = np.concatenate(zs)
    return float(np.median(z)), bandwidth(z)


def loo_term(summary, z0, z, med, bw):
    """A subject's term when its z moves from z0 to z: z, or its share above
    med (its own side at z0, a tie a half) moved by the kernel density."""
    if summary == "fisher_mean":
        return z
    return (1.0 if z0 > med else (0.5 if z0 == med else 0.0)) + epan((z0 - med) / bw) / bw * (z - z0)


def loo_list(series, base, summary, med, bw):
    kept, r, z, slope = base
    m = len(kept)
    z0 = dict(zip(kept, z))
    theta = np.array([np.mean([loo_term(summary, z0[i], v, med, bw)
                               for i, v in loo_out(series, kept, r, z, slope, {k}).items()]) for k in kept])
    var = (m - 1) / m * ((theta - theta.mean()) ** 2).sum()
    if summary != "fisher_mean":
        var = max(var, share_floor(m))
    return np.mean([loo_term(summary, v, v, med, bw) for v in z]), var, m - 1


def welch_z(a, b):
    v = a[1] + b[1]
    t = (a[0] - b[0]) / np.sqrt(v)
    df = v * v / (a[1] ** 2 / a[2] + b[1] ** 2 / b[2])
    return wallace(t, df)


def corr_matrix(series):
    x = np.asarray(series, np.float64)
    x = x - x.mean(1, keepdims=True)
    ss = (x * x).sum(1)
    c = (x @ x.T) / np.sqrt(np.outer(ss, ss))
    return np.where(np.outer(ss, ss) > 0, c, 0.0).astype(np.float32)


def group_z(series, a, b, method, summary, correlation="pearson", exact_isc=None):
    """The Welch z of list a against list b (Fisher means or medians);
    exact_isc (Spearman leave-one-out
    Fisher mean): the exact ISC of a list, whose z takes the statistic's
    place."""
    if method == "pairwise":
        s = np.array([rankdata(v) for v in series]) if correlation == "spearman" else series
        R = corr_matrix(s)
        if summary == "fisher_mean":
            return welch_z(pair_list(R, a, None), pair_list(R, b, None))
        return welch_z(pair_median(R, a), pair_median(R, b))
    base_series = np.array([rankdata(v) for v in series]) if correlation == "spearman" else series
    sides = []
    for lst in (a, b):
        base = loo_base(base_series, lst)
        if summary == "fisher_mean":
            sides.append(list(loo_list(base_series, base, summary, 0.0, 1.0)))
            continue
        med, bw = pooled_loo_median([base[2]])
        dens = epan((med - base[2]) / bw).sum() / (len(base[2]) * bw)
        # the share above the median has the variance of the share below
        st, var, df = loo_list(base_series, base, summary, med, bw)
        sides.append([med, var / dens ** 2, df])
    sa, sb = sides
    if exact_isc is not None:
        sa[0], sb[0] = fisher(exact_isc(a)), fisher(exact_isc(b))
    return welch_z(sa, sb)


# ------------------------------------------------------------ condition swaps

def similarity(rho, m):
    """The conditions' stimulus similarity from the 2m x 2m correlations
    (member k's C1 series at k, its C2 series at m + k): the mean
    cross-condition correlation of two members over the geometric mean of
    the two conditions' mean pair correlations, within 0 .. 1 (1 where
    either mean is not positive)."""
    w = [np.mean([rho[c * m + k, c * m + l] for k, l in pairs_of(range(m))]) for c in (0, 1)]
    cross = np.mean([rho[k, m + l] for k in range(m) for l in range(m) if k != l])
    if not (w[0] > 0 and w[1] > 0):
        return 1.0
    return float(np.clip(cross / np.sqrt(w[0] * w[1]), 0.0, 1.0))


def loadings(rho, m, c):
    """Each member's loading on condition c's signal: lambda_k^2 from the
    products of k's pair correlations over twice the sum of the pairs
    without k (the rank-one form), within 0 .. 1, signed as k's pair sum."""
    r = np.array([[rho[c * m + k, c * m + l] for l in range(m)] for k in range(m)], np.float64)
    np.fill_diagonal(r, 0.0)
    lam = np.zeros(m)
    tot = r.sum() / 2
    for k in range(m):
        R = r[k].sum()
        cross = sum(r[k, j] * r[k, l] for j in range(m) for l in range(m) if j != l)
        den = 2 * (tot - R)
        l2 = float(np.clip(cross / den, 0.0, 1.0)) if den > 0 else 0.0
        lam[k] = np.sign(R) * np.sqrt(l2)
    return lam


def swap_parts(s1, s2, lst, method, summary, correlation="pearson"):
    """A group's two conditions prepared for swap rows: (kept members, the
    2m x 2m matrix of their C1 then C2 series -- pairwise: correlations in
    single precision; leave-one-out: inner products of the centred series
    -- with each cross-condition pair of two members given back (1 - kappa)
    times the product of their loadings (on the correlation scale), method,
    summary)."""
    if method == "pairwise":
        kept = list(lst)
    else:
        kept = [s for s in lst if np.ptp(s1[s]) > 0 and np.ptp(s2[s]) > 0]
    m = len(kept)
    series = np.concatenate([np.asarray(s1, np.float64)[kept], np.asarray(s2, np.float64)[kept]])
    if correlation == "spearman":
        series = np.array([rankdata(v) for v in series])
    x = series - series.mean(1, keepdims=True)
    g = x @ x.T
    if method == "pairwise":
        M = corr_matrix(series).astype(np.float64)
        rho = M
    else:
        M = g
        sd = np.sqrt(np.diag(g))
        rho = g / np.outer(sd, sd)
    kappa = similarity(rho, m)
    if kappa < 1:
        lam = np.concatenate([loadings(rho, m, 0), loadings(rho, m, 1)])
        M = M.copy()
        for k in range(m):
            for l in range(m):
                if k == l:
                    continue
                for a, b in ((k, m + l), (m + l, k)):
                    add = (1 - kappa) * lam[k] * lam[m + l]
                    if add == 0:
                        continue
                    if method == "pairwise":
                        M[a, b] = np.float32(np.clip(M[a, b] + add, -1, 1))
                    else:
                        M[a, b] += add * sd[a] * sd[b]
    return kept, M, method, summary


def swap_lists(parts, swapped):
    """The indices of the C1 list's and the C2 list's series: a swapped
    member gives its C2 series to the first and its C1 series to the second."""
    kept, M, _, _ = parts
    m = len(kept)
    a = [m + k if s in swapped else k for k, s in enumerate(kept)]
    return a, [i + m if i < m else i - m for i in a]


def loo_values(g, lst, out=()):
    """Each subject of lst (indices into the inner products g) but those in
    out: its correlation with the sum of the list's others but out."""
    keep = [i for i in lst if i not in out]
    res = {}
    for i in keep:
        others = [j for j in keep if j != i]
        num = sum(g[i, j] for j in others)
        res[i] = num / np.sqrt(g[i, i] * sum(g[j, l] for j in others for l in others))
    return res


def loo_side(g, lst, summary):
    """(stat, per left-out subject its list term, density) of one list."""
    m = len(lst)
    r = loo_values(g, lst)
    z = {i: fisher(np.clip(v, -1, 1)) for i, v in r.items()}
    slope = {i: 1 / (1 - min(r[i] ** 2, FISH * FISH)) for i in lst}
    zk = {k: {i: z[i] + (v - r[i]) * slope[i] for i, v in loo_values(g, lst, {k}).items()} for k in lst}
    zs = np.array([z[i] for i in lst])
    if summary == "fisher_mean":
        return zs.mean(), np.array([np.mean(list(zk[k].values())) for k in lst]), 1.0
    med = float(np.median(zs))
    bw = bandwidth(zs)
    dens = epan((med - zs) / bw).sum() / (m * bw)
    lin = np.array([np.mean([(1.0 if z[i] > med else (0.5 if z[i] == med else 0.0)) +
                             epan((z[i] - med) / bw) / bw * (v - z[i]) for i, v in zk[k].items()]) for k in lst])
    return med, lin, dens


def swap_stat(parts, swapped):
    """(stat, var, df) of the contrast C1 - C2 where the subjects in swapped
    trade their two series: the pairwise Fisher mean of the pairs' z
    differences, or the difference of the lists' median z with the pairs'
    differences of their shares below each median over the density there,
    each with the pair statistic's variance (pair_var); leave-one-out, the
    paired jackknife of the lists' terms."""
    kept, M, method, summary = parts
    m = len(kept)
    a, b = swap_lists(parts, swapped)
    if method == "pairwise":
        pa = {(k, l): np.float32(M[a[k], a[l]]) for k, l in pairs_of(range(m))}
        pb = {(k, l): np.float32(M[b[k], b[l]]) for k, l in pairs_of(range(m))}
        if summary == "fisher_mean":
            d = {p: fisher(float(pa[p])) - fisher(float(pb[p])) for p in pa}
            return np.mean(list(d.values())), pair_var(d, m), m - 1
        sides = []
        for pv in (pa, pb):
            v = np.sort(np.array(list(pv.values()), np.float32))
            med = f32_median(v)
            lo, hi = spacing(len(v))
            dens = (hi - lo) / len(v) / (fisher(float(v[hi])) - fisher(float(v[lo])))
            sides.append((fisher(float(med)), {p: (1.0 - above(x, med)) / dens for p, x in pv.items()}))
        d = {p: sides[0][1][p] - sides[1][1][p] for p in pa}
        return sides[0][0] - sides[1][0], pair_var(d, m), m - 1
    (sa, la, da), (sb, lb, db) = loo_side(M, a, summary), loo_side(M, b, summary)
    lin = la / da - lb / db
    var = (m - 1) / m * ((lin - lin.mean()) ** 2).sum()
    if summary != "fisher_mean":
        var = max(var, share_floor(m) * (1 / da ** 2 + 1 / db ** 2))
    return sa - sb, var, m - 1
