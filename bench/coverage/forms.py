"""Standard bootstrap interval forms, scored beside the programs' own limits.

From a study's subject-level values (each subject's value as the program
reports it for a group of that subject alone, or the pair maps Dravik
writes), these routines draw subjects with replacement (B draws, the same
draws for every study of a cell, as the programs do) and form, per study:

  pct    the percentile interval of the draws
  basic  2 x estimate less the draws' percentiles
  bc     bias-corrected percentiles (z0 from the share of draws below the
         estimate)
  bca    bias-corrected and accelerated (acceleration from the jackknife
         over the study's subjects)
  t      studentised (bootstrap-t): each draw's t is its departure from the
         estimate over a standard error from the draw's own subjects
  tsym   symmetric studentised: the estimate -+ the 95% quantile of |t|

The statistic is recomputed here only from the values the program wrote,
and every caller checks that it equals the program's estimate.
"""
import numpy as np
from scipy.stats import norm

FORMS = ("pct", "basic", "bc", "bca", "t", "tsym")


def row_quantile(srt, p):
    """Per row the p quantile (p a scalar or one per row) of sorted rows, linear between order statistics."""
    S, B = srt.shape
    h = np.broadcast_to(np.clip(np.asarray(p, float), 0.0, 1.0) * (B - 1), (S,))
    lo = np.floor(h).astype(int)
    hi = np.minimum(lo + 1, B - 1)
    f = h - lo
    r = np.arange(S)
    return srt[r, lo] * (1 - f) + srt[r, hi] * f


def interval_forms(est, draws, jack, tdraws, se, back=None, alpha=0.05):
    """est (S,), draws (S, B) and jack (S, n) on the working scale; tdraws
    (S, B) the studentised draws and se (S,) the estimate's standard error
    (None: no t form).  Returns {form: (lo, hi)}, back-transformed."""
    S, B = draws.shape
    srt = np.sort(draws, 1)
    zq = norm.ppf([alpha / 2, 1 - alpha / 2])
    pct = (row_quantile(srt, alpha / 2), row_quantile(srt, 1 - alpha / 2))
    out = {"pct": pct, "basic": (2 * est - pct[1], 2 * est - pct[0])}
    p0 = (np.sum(draws < est[:, None], 1) + 0.5 * np.sum(draws == est[:, None], 1)) / B
    z0 = norm.ppf(np.clip(p0, 0.5 / B, 1 - 0.5 / B))
    out["bc"] = tuple(row_quantile(srt, norm.cdf(2 * z0 + z)) for z in zq)
    d = jack.mean(1, keepdims=True) - jack
    den = 6.0 * np.sum(d * d, 1) ** 1.5
    acc = np.where(den > 0, np.sum(d ** 3, 1) / np.where(den > 0, den, 1.0), 0.0)
    out["bca"] = tuple(row_quantile(srt, norm.cdf(z0 + (z0 + z) / (1 - acc * (z0 + z)))) for z in zq)
    if tdraws is not None:
        t = np.where(np.isnan(tdraws), 0.0, tdraws)
        tsrt = np.sort(t, 1)
        out["t"] = (est - row_quantile(tsrt, 1 - alpha / 2) * se, est - row_quantile(tsrt, alpha / 2) * se)
        q = row_quantile(np.sort(np.abs(t), 1), 1 - alpha)  # symmetric: the draws' |t|
        out["tsym"] = (est - q * se, est + q * se)
    if back is not None:
        out = {k: (back(lo), back(hi)) for k, (lo, hi) in out.items()}
    return out


def mean_forms(X, B, rng, back=None, chunk=100):
    """Forms for the mean over subjects of X (S studies x n subjects); the
    t form divides by the drawn subjects' s.d. / sqrt(n)."""
    S, n = X.shape
    idx = rng.integers(0, n, (B, n))
    est = X.mean(1)
    draws, tdraws = np.empty((S, B)), np.empty((S, B))
    for a in range(0, S, chunk):
        Xd = X[a:a + chunk][:, idx]  # (s, B, n)
        m = Xd.mean(2)
        sd = Xd.std(2, ddof=1)
        draws[a:a + chunk] = m
        with np.errstate(divide="ignore", invalid="ignore"):
            tdraws[a:a + chunk] = (m - est[a:a + chunk, None]) / (sd / np.sqrt(n))
    se = X.std(1, ddof=1) / np.sqrt(n)
    jack = (X.sum(1, keepdims=True) - X) / (n - 1)
    return interval_forms(est, draws, jack, tdraws, se, back)


def _pair_stat(z, r, ii, jj, summary):
    """The working-scale statistic (Fisher z of the summary) over position pairs ii < jj."""
    if summary == "median":
        return np.arctanh(np.clip(np.median(r[:, ii, jj], 1), -0.999999, 0.999999))
    return z[:, ii, jj].mean(1)


def _pair_jackknife(z, r, s, summary):
    """Leave-one-position-out statistics of the list s of subjects (m
    positions): pairs of distinct subjects among the others."""
    m = s.size
    ii, jj = np.triu_indices(m, 1)
    keep = s[ii] != s[jj]
    ii, jj = ii[keep], jj[keep]
    si, sj = s[ii], s[jj]
    if summary != "median":  # the pair sums less each position's row, in closed form
        vals = z[:, si, sj]
        tot, cnt = vals.sum(1), ii.size
        rows = np.zeros((z.shape[0], m))
        np.add.at(rows.T, ii, vals.T)
        np.add.at(rows.T, jj, vals.T)
        c = np.bincount(ii, minlength=m) + np.bincount(jj, minlength=m)
        with np.errstate(divide="ignore", invalid="ignore"):
            return (tot[:, None] - rows) / (cnt - c)[None, :]
    out = np.empty((z.shape[0], m))
    for k in range(m):
        sel = (ii != k) & (jj != k)
        out[:, k] = np.arctanh(np.clip(np.median(r[:, si[sel], sj[sel]], 1), -0.999999, 0.999999))
    return out


def pair_forms(z, summary, B, rng, want_t=True):
    """Forms for Dravik's pairwise ISC of every study (voxel) from its
    subject x subject Fisher z matrix z (S x n x n, as -save_pairwise
    writes the pairs): the median of the pairs' correlations or the tanh of
    their mean z.  A draw's pairs are those of its distinct subjects (a
    subject drawn twice never pairs with its copy).  The t form's standard
    error: for the mean the jackknife over the draw's positions, for the
    median its influence over the density at the median."""
    S, n, _ = z.shape
    r = np.tanh(z)
    idx = rng.integers(0, n, (B, n))
    ident = np.arange(n)
    ii, jj = np.triu_indices(n, 1)
    est = _pair_stat(z, r, ii, jj, summary)
    jack = _pair_jackknife(z, r, ident, summary)
    draws, tdraws = np.empty((S, B)), np.empty((S, B))

    def se_of(s, pi, pj, med):
        if summary == "median":
            k = np.unique(s).size
            return _median_influence_se(z[:, s[pi], s[pj]], med, pi, pj, n, k * (k - 1) // 2)
        jb = _pair_jackknife(z, r, s, summary)
        return np.sqrt((n - 1) / n * np.sum((jb - jb.mean(1, keepdims=True)) ** 2, 1))

    for b in range(B):
        s = idx[b]
        keep = s[ii] != s[jj]
        draws[:, b] = _pair_stat(z, r, s[ii[keep]], s[jj[keep]], summary)
        if want_t:
            with np.errstate(divide="ignore", invalid="ignore"):
                tdraws[:, b] = (draws[:, b] - est) / se_of(s, ii[keep], jj[keep], draws[:, b])
    se = se_of(ident, ii, jj, est)
    return est, interval_forms(est, draws, jack, tdraws if want_t else None, se, np.tanh)


def _median_influence_se(zv, med, ii, jj, m, npair):
    """The standard error of the median med (S,) of pair values zv (S x P,
    pairs of positions ii < jj among m) from its influence per position
    (the share of the position's pairs below the median, less 1/2) over the
    density of the pairs at the median (Epanechnikov kernel, bandwidth 2.34
    s.d. over the fifth root of npair, the number of distinct pairs)."""
    S, P = zv.shape
    med = med[:, None]
    below = (zv < med) + 0.5 * (zv == med)
    rows = np.zeros((m, S))
    np.add.at(rows, ii, below.T)
    np.add.at(rows, jj, below.T)
    c = np.bincount(ii, minlength=m) + np.bincount(jj, minlength=m)
    used = c > 0
    h = rows[used] / c[used, None] - 0.5  # (k, S)
    bw = np.maximum(2.34 * zv.std(1) * npair ** -0.2, 1e-6)
    u = (zv - med) / bw[:, None]
    dens = np.mean(np.where(np.abs(u) < 1, 0.75 * (1 - u * u), 0.0), 1) / bw
    with np.errstate(divide="ignore", invalid="ignore"):
        return 2.0 * np.sqrt(h.var(0, ddof=1) / h.shape[0]) / dens
