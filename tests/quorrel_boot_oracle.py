"""Independent numpy/scipy computation of the IS-RSA subject bootstraps of
Quorrel: the seeded resample tables (SplitMix64, plain and within strata),
intervals of model comparisons, joint / nuisance-adjusted coefficients,
contrasts and two-model commonality parts (the group's estimate less and
plus the larger of the draws' two tails from their median, within the
statistic's range; a model of the nn or annak rule ranked anew in every
draw), and the
centred paired bootstrap test of a contrast with its Monte-Carlo FWE.

  make DIR                   the fixtures of quorrel_oracle.py (with slmask.nii) plus an age column
                             and a rating column with ties
  check DIR PREFIX SEED [key=value ...]
        compares PREFIX.rsa.1D (columns found by name) with the computation here.
        keys: boot=B nperm=N ci=P metric=spearman|pearson models=sc,grp
              contrast=1 sup=1 comm=1 comm3=1 joint=1 ortvec=age table=FILE
              block=group
  series DIR PREFIX SEED B MANIFEST   interval columns of a -model_series report
  nested DIR WIDE NARROW     every NARROW interval lies inside the WIDE one
"""
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorrel_oracle as base  # noqa: E402  (fixture code only)
from oracle_common import boot_table, percentile  # noqa: E402

TOL = 5e-5


def superiority_table(n, N, seed, strata=None):
    cand = boot_table(n, 2 * N, seed, strata)
    keep = [row for row in cand if len(set(row.tolist())) >= 3][:N]
    assert len(keep) == N, "too few valid candidates"
    return np.array(keep)


def pair_index(row):
    n = len(row)
    s, t = [], []
    for a in range(n):
        for b in range(a + 1, n):
            if row[a] != row[b]:
                s.append(row[a])
                t.append(row[b])
    return np.array(s, int), np.array(t, int)


def compare(x, y, metric):
    if metric == "spearman":
        x, y = stats.rankdata(x), stats.rankdata(y)
    x = x - x.mean()
    y = y - y.mean()
    den = np.sqrt((x @ x) * (y @ y))
    return 0.0 if not den > 0 else float(x @ y / den)  # no spread: 0, as the library gives


def standardise(v, rank):
    v = stats.rankdata(v) if rank else np.asarray(v, float)
    sd = v.std()
    return np.zeros_like(v, dtype=float) if not sd > 0 else (v - v.mean()) / sd


def fit(y, cols, rank):
    ys = standardise(y, rank)
    if not np.any(ys):
        return None
    X = np.column_stack([standardise(c, rank) for c in cols])
    return np.linalg.pinv(X) @ ys


def r2_single(syx, syy, sxx):
    return syx * syx / (syy * sxx) if sxx > 0 and syy > 0 else 0.0


def r2_pair(syy, s1, s2, s12, y1, y2):
    if syy <= 0:
        return 0.0
    D = s1 * s2 - s12 * s12
    if D > 1e-12 * s1 * s2:
        b1 = (s2 * y1 - y2 * s12) / D
        b2 = (s1 * y2 - s12 * y1) / D
        return (b1 * y1 + b2 * y2) / syy
    return max(r2_single(y1, syy, s1), r2_single(y2, syy, s2))


def commonality2(y, a, b, rank):
    """uniq_A, uniq_B, common, partialR2_A, partialR2_B from the R2 of the
    one- and two-predictor least-squares fits of standardised vectors."""
    y, a, b = standardise(y, rank), standardise(a, rank), standardise(b, rank)
    if not np.any(y):
        return np.zeros(5)
    syy = y @ y
    rA, rB = r2_single(y @ a, syy, a @ a), r2_single(y @ b, syy, b @ b)
    rAB = r2_pair(syy, a @ a, b @ b, a @ b, y @ a, y @ b)
    part = lambda u, r: u / (1 - r) if 1 - r > 1e-12 else 0.0
    ua, ub = rAB - rB, rAB - rA
    return np.array([ua, ub, rA + rB - rAB, part(ua, rB), part(ub, rA)])


def commonality3(y, a, b, c, rank):
    """The seven regions and three partial R2 of three predictors from the
    R2 of every subset, each a least-squares fit of standardised vectors."""
    y = standardise(y, rank)
    X = [standardise(v, rank) for v in (a, b, c)]
    if not np.any(y):
        return np.zeros(10)

    def r2(*k):
        M = np.column_stack([X[i] for i in k])
        w = np.linalg.lstsq(M, y, rcond=None)[0]
        return 1 - np.sum((y - M @ w) ** 2) / (y @ y)

    A, B, C = r2(0), r2(1), r2(2)
    AB, AC, BC, ABC = r2(0, 1), r2(0, 2), r2(1, 2), r2(0, 1, 2)
    part = lambda u, r: u / (1 - r) if 1 - r > 1e-12 else 0.0
    u = [ABC - BC, ABC - AC, ABC - AB]
    return np.array(u + [AC + BC - C - ABC, AB + BC - B - ABC, AB + AC - A - ABC,
                         A + B + C - AB - AC - BC + ABC, part(u[0], BC), part(u[1], AC), part(u[2], AB)])


def draw_model(x, rule, row, negate=False):
    """The entries of a model of rule nn or annak over the subject values x
    on the kept pairs of a draw (row: the drawn subjects): for each pair of
    positions whose subjects s, t differ, the rule's value at the average
    ranks of s and t among the draw's positions of the other subjects and
    s and t once each."""
    x = np.asarray(x, float)
    n = len(x)
    u = stats.rankdata(x)
    D = u.max() - u.min() or 1.0
    out = []
    for a in range(n):
        for b in range(a + 1, n):
            s, t = row[a], row[b]
            if s == t:
                continue
            vals = [x[q] for q in row if q != s and q != t] + [x[s], x[t]]
            r = stats.rankdata(vals)
            us, ut = r[-2], r[-1]
            v = (us + ut) * 0.5 / n if rule == "annak" else 1.0 - abs(us - ut) / D
            out.append(-v if negate else v)
    return np.array(out)


def rule_model(x, rule):
    """The model matrix of rule nn or annak (average ranks of x)."""
    u = stats.rankdata(np.asarray(x, float))
    n = len(u)
    if rule == "annak":
        return (u[:, None] + u[None, :]) * 0.5 / n
    D = u.max() - u.min() or 1.0
    return 1.0 - np.abs(u[:, None] - u[None, :]) / D


def centred_bounds(vals, ci, est, floor=-np.inf, ceil=np.inf):
    """est less and plus the larger of the draws' two tails from their
    median (the median less the lower percentile, the upper percentile less
    the median), then kept within [floor, ceil] (never so far as to lose
    est); the percentiles alone without a finite est, (0, 0) without draws."""
    v = [x for x in vals if np.isfinite(x)]
    if not v:
        return 0.0, 0.0
    lo, hi = bounds(v, ci)
    if not np.isfinite(est):
        return lo, hi
    med = percentile(v, 0.5)
    tail = max(med - lo, hi - med)
    return max(est - tail, min(floor, est)), min(est + tail, max(ceil, est))


def quantiles(ci):
    alpha = np.float32(1) - np.float32(ci) / np.float32(100)
    return alpha / np.float32(2), np.float32(1) - alpha / np.float32(2)


def bounds(vals, ci):
    ql, qh = quantiles(ci)
    v = [x for x in vals if np.isfinite(x)]
    return (percentile(v, ql), percentile(v, qh)) if v else (0.0, 0.0)


def make(d):
    base.fixtures(d)
    base.make_sl_mask(d)
    path = os.path.join(d, "table.txt")
    rows = [ln.split() for ln in open(path) if ln.strip()]
    rows[0].insert(3, "age")
    rows[0].insert(4, "rating")
    for k, r in enumerate(rows[1:]):
        r.insert(3, str([30, 41, 25, 52, 38, 47][k]))
        r.insert(4, str([2, 3, 2, 5, 3, 3][k]))
    with open(path, "w") as f:
        f.write("".join(" ".join(r) + "\n" for r in rows))


def read_table(d, name="table.txt"):
    lines = [ln.split() for ln in open(os.path.join(d, name)) if ln.strip()]
    return [dict(zip(lines[0], r)) for r in lines[1:]]


def model_rdms(rows, names):
    score = np.array([float(r["score"]) for r in rows])
    grp = np.array([r["group"] for r in rows])
    age = np.array([float(r["age"]) for r in rows])
    rating = np.array([float(r["rating"]) for r in rows]) if "rating" in rows[0] else None
    lib = {"sc": np.abs(score[:, None] - score[None, :]),
           "grp": (grp[:, None] == grp[None, :]).astype(float),
           "ag": np.abs(age[:, None] - age[None, :]),
           "oth": None}  # rebuilt at every location from the 'Other' datasets
    if rating is not None:
        lib["rt"] = rule_model(rating, "nn")
        lib["ak"] = rule_model(rating, "annak")
    return [lib[m] for m in names]


# The models ranked anew in every draw: (values column, rule).
RANKED = {"rt": ("rating", "nn"), "ak": ("rating", "annak")}


def draw_columns(rows, names, models, boot):
    """Per model the pair vectors of every draw for a rank-rule model (its
    entries rebuilt from the draw's ranks), None for the others."""
    out = []
    for nm, M in zip(names, models):
        if nm in RANKED and M is not None:
            col, rule = RANKED[nm]
            x = [float(r[col]) for r in rows]
            out.append([draw_model(x, rule, row) for row in boot])
        else:
            out.append(None)
    return out


def contrast_signs(names):
    """The sign each model's comparison enters a contrast with: the
    absdiff models are distances, negated against the neural correlations."""
    return [-1.0 if nm in ("sc", "ag") else 1.0 for nm in names]


def read_report(path):
    lines = open(path).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][0][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    return [ln for ln in lines if ln.startswith("#")], head, rows


def check(d, prefix, seed, opt):
    rows = read_table(d, opt.get("table", "table.txt"))
    n = len(rows)
    B = int(opt.get("boot", 0))
    N = int(opt.get("nperm", 0))
    ci = float(opt.get("ci", 95))
    metric = opt.get("metric", "spearman")
    rank = metric == "spearman"
    names = opt.get("models", "sc,grp").split(",")
    models = model_rdms(rows, names)
    nuis = []
    if "ortvec" in opt:
        x = np.array([float(r[opt["ortvec"]]) for r in rows])
        nuis = [np.abs(x[:, None] - x[None, :]), x[:, None] + x[None, :]]
    strata = [r[opt["block"]] for r in rows] if "block" in opt else None
    joint = opt.get("joint") == "1"
    regress = joint or bool(nuis)
    boot = boot_table(n, B, seed, strata) if B > 0 else None
    sup = superiority_table(n, N, seed, strata) if opt.get("sup") == "1" and N > 0 else None

    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    iu = np.triu_indices(n, 1)
    header, head, data = read_report(os.path.join(d, prefix + ".rsa.1D"))
    col = {h: k for k, h in enumerate(head)}
    fail = 0

    def expect(row, lab, name, want, tol=TOL):
        nonlocal fail
        if name not in col:
            print("FAIL column %s missing from the report header" % name)
            fail = 1
            return
        got = float(row[col[name]])
        if not abs(got - want) <= tol:
            print("FAIL ROI %d %s: got %.6f expected %.6f" % (lab, name, got, want))
            fail = 1

    if B > 0 and not any(("# bootstrap: %d   symmetric percentile CI: %g%%" % (B, ci)) in h for h in header):
        print("FAIL bootstrap header line")
        fail = 1
    draws = [pair_index(row) for row in boot] if boot is not None else []
    usable = [len(set(row.tolist())) >= 3 and len(p[0]) > 2 for row, p in zip(boot, draws)] if B else []
    ranked = draw_columns(rows, names, models, boot) if B else [None] * len(names)
    cname = "%s-%s" % (names[0], names[1])
    sa, sb = contrast_signs(names[:2]) if len(names) > 1 else (1.0, 1.0)
    sup_obs, sup_null = {}, []
    other = None
    if "oth" in names:
        other = [np.asarray(nib.load(os.path.join(d, r["Other"])).dataobj, np.float64) for r in rows]
    fixed = models
    excluded = 0  # commonality parts whose draws' percentiles missed the estimate
    for row, lab in zip(data, labels):
        x = np.array([s[atlas == lab].mean(axis=0) for s in series])
        neural = np.corrcoef(x)
        neural = np.triu(neural, 1) + np.triu(neural, 1).T  # exactly symmetric: copies tie exactly
        models = list(fixed)
        for k, M in enumerate(fixed):
            if M is None:
                o = np.corrcoef(np.array([s[atlas == lab].mean(axis=0) for s in other]))
                models[k] = np.triu(o, 1) + np.triu(o, 1).T
        if B > 0:
            # Draw d's pair vector of model m: its entries, or rebuilt from the draw's ranks.
            def mv(m, d, s, t):
                return ranked[m][d] if ranked[m] is not None else models[m][s, t]

            kept = [(d, s, t) for d, ((s, t), ok) in enumerate(zip(draws, usable)) if ok]
            full = [M[iu] for M in models]
            for m, (nm, M) in enumerate(zip(names, models)):
                if not regress:
                    est = compare(neural[iu], full[m], metric)
                    vals = [compare(neural[s, t], mv(m, d, s, t), metric) for d, s, t in kept]
                    lo, hi = centred_bounds(vals, ci, est, -1.0, 1.0)
                else:
                    if joint:
                        w = fit(neural[iu], full + [Q[iu] for Q in nuis], rank)
                        est = np.nan if w is None else w[m]
                        vals = []
                        for d, s, t in kept:
                            w = fit(neural[s, t], [mv(q, d, s, t) for q in range(len(models))] +
                                    [Q[s, t] for Q in nuis], rank)
                            vals.append(np.nan if w is None else w[m])
                    else:
                        w = fit(neural[iu], [full[m]] + [Q[iu] for Q in nuis], rank)
                        est = np.nan if w is None else w[0]
                        vals = []
                        for d, s, t in kept:
                            w = fit(neural[s, t], [mv(m, d, s, t)] + [Q[s, t] for Q in nuis], rank)
                            vals.append(np.nan if w is None else w[0])
                    lo, hi = centred_bounds(vals, ci, est)
                # single-precision pseudo-inverses of correlated designs
                ftol = 5e-4 if regress else TOL
                expect(row, lab, nm + "_bootLo", lo, ftol)
                expect(row, lab, nm + "_bootHi", hi, ftol)
            if opt.get("contrast") == "1":
                def diff(y, a, b):
                    return sa * compare(y, a, metric) - sb * compare(y, b, metric)
                est = diff(neural[iu], full[0], full[1])
                vals = [diff(neural[s, t], mv(0, d, s, t), mv(1, d, s, t)) for d, s, t in kept]
                lo, hi = centred_bounds(vals, ci, est, -2.0, 2.0)
                expect(row, lab, cname + "_bootLo", lo)
                expect(row, lab, cname + "_bootHi", hi)
            if opt.get("comm") == "1":
                est = commonality2(neural[iu], full[0], full[1], rank)
                parts = np.array([commonality2(neural[s, t], mv(0, d, s, t), mv(1, d, s, t), rank)
                                  for d, s, t in kept])
                cn = ["uniq_%s" % names[0], "uniq_%s" % names[1], "common_%s_%s" % (names[0], names[1]),
                      "partialR2_%s" % names[0], "partialR2_%s" % names[1]]
                for k, nm in enumerate(cn):
                    # The plain percentiles of a part missed its estimate in some regions.
                    plo, phi = bounds(parts[:, k], ci)
                    excluded += not plo <= float(row[col[nm]]) <= phi
                    lo, hi = centred_bounds(parts[:, k], ci, est[k], -1.0 if k == 2 else 0.0, 1.0)
                    expect(row, lab, nm + "_bootLo", lo)
                    expect(row, lab, nm + "_bootHi", hi)
            if opt.get("comm3") == "1":
                est = commonality3(neural[iu], full[0], full[1], full[2], rank)
                parts = np.array([commonality3(neural[s, t], mv(0, d, s, t), mv(1, d, s, t), mv(2, d, s, t), rank)
                                  for d, s, t in kept])
                a, b, c = names[:3]
                cn = ["uniq_%s_given_%s_%s" % (a, b, c), "uniq_%s_given_%s_%s" % (b, a, c),
                      "uniq_%s_given_%s_%s" % (c, a, b), "common_%s_%s_not_%s" % (a, b, c),
                      "common_%s_%s_not_%s" % (a, c, b), "common_%s_%s_not_%s" % (b, c, a),
                      "common_%s_%s_%s" % (a, b, c), "partialR2_%s_given_%s_%s" % (a, b, c),
                      "partialR2_%s_given_%s_%s" % (b, a, c), "partialR2_%s_given_%s_%s" % (c, a, b)]
                # The three partial R2 are left out: on resamples of few
                # distinct subjects two predictors can fit the neural vector
                # almost exactly, and u / (1 - R2) is then not reproducible
                # across precisions.
                for k, nm in enumerate(cn[:7]):
                    lo, hi = centred_bounds(parts[:, k], ci, est[k], 0.0 if k < 3 else -1.0, 1.0)
                    expect(row, lab, nm + "_bootLo", lo, 2e-4)
                    expect(row, lab, nm + "_bootHi", hi, 2e-4)
        if sup is not None:
            A, Bm = models[0], models[1]
            dobs = sa * compare(neural[iu], A[iu], metric) - sb * compare(neural[iu], Bm[iu], metric)
            e = []
            for r in sup:
                s, t = pair_index(r)
                db = sa * compare(neural[s, t], A[s, t], metric) - sb * compare(neural[s, t], Bm[s, t], metric)
                e.append(abs(db - dobs))
            e = np.array(e)
            sup_obs[lab] = dobs
            sup_null.append(np.where(np.isfinite(e), e, 0.0))
            expect(row, lab, cname + "_diff", dobs)
            c_lo = np.sum(e >= abs(dobs) + 1e-5)
            c_hi = np.sum(e >= abs(dobs) - 1e-5)
            got = float(row[col[cname + "_p"]])
            if not ((c_lo + 1) / (N + 1) - 1e-6 <= got <= (c_hi + 1) / (N + 1) + 1e-6):
                print("FAIL ROI %d superiority p %g not in [%g, %g]" % (lab, got, (c_lo + 1) / (N + 1),
                                                                       (c_hi + 1) / (N + 1)))
                fail = 1
    if opt.get("excludes") == "1" and excluded == 0:
        print("FAIL no commonality part's percentiles missed its estimate: the fixture shows nothing")
        fail = 1
    if sup is not None:
        mx = np.max(np.array(sup_null), axis=0)
        for row, lab in zip(data, labels):
            a = abs(sup_obs[lab])
            lo = (N + 1 - np.sum(mx < a - 1e-5)) / (N + 1)
            hi = (N + 1 - np.sum(mx < a + 1e-5)) / (N + 1)
            got = float(row[col[cname + "_pfwe"]])
            if not (hi - 1e-6 <= got <= lo + 1e-6):
                print("FAIL ROI %d superiority pfwe %g not in [%g, %g]" % (lab, got, hi, lo))
                fail = 1
    return fail


def check_series(d, prefix, seed, B, manifest):
    """Long-form report of a -model_series run: bootLo/bootHi of every time
    point x ROI row (Spearman with the time point's matrix)."""
    rows = base.read_table(d)
    n = len(rows)
    entries = [ln.split() for ln in open(os.path.join(d, manifest)) if ln.strip() and not ln.startswith("#")][1:]
    # Series files hold dissimilarities: against correlations each is 1 - D.
    mats = [1.0 - np.loadtxt(os.path.join(d, f)) for _, f in entries]
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    boot = boot_table(n, B, seed)
    draws = [pair_index(r) for r in boot]
    usable = [len(set(r.tolist())) >= 3 and len(p[0]) > 2 for r, p in zip(boot, draws)]
    _, head, data = read_report(os.path.join(d, prefix + ".rsa.1D"))
    lo_k, hi_k = head.index("bootLo"), head.index("bootHi")
    fail = 0
    want = []
    for t, M in enumerate(mats):
        for lab in labels:
            nr = np.corrcoef(np.array([s[atlas == lab].mean(axis=0) for s in series]))
            nr = np.triu(nr, 1) + np.triu(nr, 1).T
            vals = [compare(nr[s, u], M[s, u], "spearman") for (s, u), ok in zip(draws, usable) if ok]
            est = compare(nr[np.triu_indices(n, 1)], M[np.triu_indices(n, 1)], "spearman")
            want.append((t, lab) + centred_bounds(vals, 95, est, -1.0, 1.0))
    if len(want) != len(data):
        print("FAIL %d long-form rows for %d time x ROI cells" % (len(data), len(want)))
        return 1
    for row, (t, lab, lo, hi) in zip(data, want):
        if not (abs(float(row[lo_k]) - lo) <= TOL and abs(float(row[hi_k]) - hi) <= TOL):
            print("FAIL time %d ROI %d interval [%s, %s], expected [%.6f, %.6f]" % (t, lab, row[lo_k], row[hi_k], lo, hi))
            fail = 1
    return fail


def nested(d, wide, narrow):
    _, hw, rw = read_report(os.path.join(d, wide + ".rsa.1D"))
    _, hn, rn = read_report(os.path.join(d, narrow + ".rsa.1D"))
    fail = 0
    for k, h in enumerate(hw):
        if not h.endswith("_bootLo"):
            continue
        kh = hw.index(h[:-2] + "Hi")
        for a, b in zip(rw, rn):
            lw, uw, ln, un = float(a[k]), float(a[kh]), float(b[hn.index(h)]), float(b[hn.index(h[:-2] + "Hi")])
            if not (lw - 1e-6 <= ln <= un + 1e-6 <= uw + 2e-6):
                print("FAIL %s: narrow [%g, %g] not inside wide [%g, %g]" % (h[:-7], ln, un, lw, uw))
                fail = 1
            if not un - ln < uw - lw + 1e-6:
                fail = 1
    return fail


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        make(sys.argv[2])
        sys.exit(0)
    if cmd == "series":
        sys.exit(check_series(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]))
    if cmd == "nested":
        sys.exit(nested(sys.argv[2], sys.argv[3], sys.argv[4]))
    if cmd == "check":
        kv = dict(a.split("=", 1) for a in sys.argv[5:])
        sys.exit(check(sys.argv[2], sys.argv[3], int(sys.argv[4]), kv))
    sys.exit(2)
