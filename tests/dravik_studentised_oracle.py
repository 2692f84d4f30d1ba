"""Independent numpy forms of Dravik's studentised relabelling statistics:
the group difference of -nperm (a Welch z of two groups' Fisher z ISC over
their standard errors from the subjects) and the sign flips of a condition
contrast's subject and pair parts (-condition_contrast -ncondperm).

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


# ------------------------------------------------------------ condition flips

def contrast_parts(s1, s2, lst, method, summary):
    """(d, a, e, kept, floor) of a group's contrast C1 - C2: iota_ij = d +
    a_i + a_j + e_ij over the kept members; floor: the least variance of a
    flipped contrast."""
    if method == "pairwise":
        kept = list(lst)
        m = len(kept)
        pairs = list(itertools.combinations(range(m), 2))
        R1, R2 = corr_matrix(s1), corr_matrix(s2)
        at = [(kept[i], kept[j]) for i, j in pairs]
        if summary == "fisher_mean":
            iota = {p: fisher(float(R1[q])) - fisher(float(R2[q])) for p, q in zip(pairs, at)}
            floor = 0.0
        else:
            thr = pooled_pair_median([R1, R2], [kept, kept])
            iota = {p: above(np.float32(R1[q]), thr) - above(np.float32(R2[q]), thr) for p, q in zip(pairs, at)}
            floor = share_floor(len(pairs))
        d = np.mean(list(iota.values()))
    else:
        kept = [s for s in lst if np.ptp(s1[s]) > 0 and np.ptp(s2[s]) > 0]
        m = len(kept)
        pairs = list(itertools.combinations(range(m), 2))
        bases = [loo_base(s, kept) for s in (s1, s2)]
        med, bw = (0.0, 1.0) if summary == "fisher_mean" else pooled_loo_median([bases[0][2], bases[1][2]])
        floor = 0.0 if summary == "fisher_mean" else share_floor(m)

        def T(out):
            t = 0.0
            for c, (s, base) in enumerate(zip((s1, s2), bases)):
                z0 = dict(zip(base[0], base[2]))
                zl = loo_out(s, *base, out) if out else z0
                t += (1 if c == 0 else -1) * np.mean([loo_term(summary, z0[i], v, med, bw) for i, v in zl.items()])
            return t

        full = T(set())
        one = {k: T({kept[k]}) for k in range(m)}
        P, P1, P2 = m * (m - 1) / 2, (m - 1) * (m - 2) / 2, (m - 2) * (m - 3) / 2
        iota = {p: P * full - P1 * (one[p[0]] + one[p[1]]) + (P2 * T({kept[p[0]], kept[p[1]]}) if m > 3 else 0.0)
                for p in pairs}
        d = full
        shift = d - np.mean(list(iota.values()))
        iota = {p: v + shift for p, v in iota.items()}
    a = np.zeros(m)
    for (i, j), v in iota.items():
        a[i] += v
        a[j] += v
    a = (m - 1) / (m - 2) * (a / (m - 1) - d)
    e = {(i, j): v - d - a[i] - a[j] for (i, j), v in iota.items()}
    return d, a, e, kept, floor


def flip_stat(parts, swapped, centred):
    """(stat, var, df) of a contrast flipped by the subjects in swapped."""
    d, a, e, kept, floor = parts
    m = len(kept)
    s = np.array([-1.0 if k in swapped else 1.0 for k in kept])
    off = 0.0 if centred else d / 2
    vals = {(i, j): s[i] * (a[i] + off) + s[j] * (a[j] + off) + s[i] * s[j] * e[(i, j)] for (i, j) in e}
    return np.mean(list(vals.values())), max(pair_var(vals, m), floor), m - 1
