"""Independent numpy/scipy computation of Quorrel's fitted component models.

  make DIR                       quorrel_oracle fixtures plus model matrices
                                 ma.1D, mb.1D, mc.1D (subject similarities)
  check DIR PREFIX SPEC [NPERM]  compares the report (and dataset) of an IS-RSA
                                 run with -model_fit requests SPEC
                                 ("fA=a,b;fB=b,c") and ridge from RIDGE
  super DIR PREFIX SPEC NBOOT    the superiority form of a fitted contrast
                                 (both models refitted on every draw)
  make_classic DIR               classic-RSA fixtures (6 conditions, folds.txt)
  classic | super_classic DIR PREFIX SPEC N   the same checks in -mode RSA
                                 (condition relabellings; FOLDS=file for
                                 -fit_condfold)

The nested fit: for each held subject, nonnegative ridge weights of the
standardised components on the training dyads (neither subject held) are
found with scipy.optimize.nnls on the augmented system [X; sqrt(lambda N) I],
the held subject's dyads are predicted, and the fold score is the clipped
Fisher z of the correlation of prediction and neural values; accuracy is
tanh of the mean fold z.  The null repeats the whole fit for all 720
relabellings of the 6 subjects, applied to the components only.
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np
from scipy import optimize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorrel_oracle as qo  # noqa: E402

CLIP = 0.99932897


def cz(r):
    if not np.isfinite(r):
        return 0.0
    if r < -CLIP:
        return -4.0
    if r > CLIP:
        return 4.0
    return float(np.arctanh(r))


def make(d):
    qo.fixtures(d)
    rows = qo.read_table(d)
    score = np.array([float(r["score"]) for r in rows])
    g = np.random.default_rng(11)
    z = (score - score.mean()) / score.std()
    ma = np.outer(z, z)                      # follows the shared signal
    b = g.standard_normal((6, 6))
    mb = (b + b.T) / 2                       # unrelated
    e = g.standard_normal((6, 6))
    mc = -ma + 0.3 * mb + 0.5 * (e + e.T) / 2  # mostly opposite to ma
    for name, m in (("ma", ma), ("mb", mb), ("mc", mc)):
        m = m.copy()
        np.fill_diagonal(m, 1.0)
        np.savetxt(os.path.join(d, name + ".1D"), m, fmt="%.6f")


def nn_ridge(X, y, lam):
    """Nonnegative ridge of standardised columns; None when no spread."""
    N = len(y)
    sy = y.std()
    if not sy > 1e-12:
        return None
    ys = (y - y.mean()) / sy
    mu = X.mean(0)
    sd = X.std(0)
    if np.any(~(sd > 1e-12)):
        return None
    Xs = (X - mu) / sd
    L = lam * N
    A = np.vstack([Xs, np.sqrt(L) * np.eye(X.shape[1])]) if L > 0 else Xs
    rhs = np.concatenate([ys, np.zeros(X.shape[1])]) if L > 0 else ys
    w = optimize.nnls(A, rhs)[0]
    return w, mu, sd


def nested(neural, comps, perm, lam, src=None):
    """Accuracy, mean normalised weights and per-subject fold z.  src (a
    bootstrap draw: the subject at every position) fits the drawn subjects:
    a held position trains on no copy of its subject, and two copies of one
    subject never make a dyad."""
    n = neural.shape[0]
    p = np.asarray(perm)
    src = np.arange(n) if src is None else np.asarray(src)
    C = np.array([c[np.ix_(p, p)][np.ix_(src, src)] for c in comps])  # K x n x n
    neural = neural[np.ix_(src, src)]
    zs, ws, foldz = [], [], [np.nan] * n
    iv, iw = np.triu_indices(n, 1)
    for m in range(n):
        keep = (src[iv] != src[m]) & (src[iw] != src[m]) & (src[iv] != src[iw])
        tv, tw = iv[keep], iw[keep]
        X = C[:, tv, tw].T
        y = neural[tv, tw]
        fit = nn_ridge(X, y, lam)
        if fit is None:
            continue
        w, mu, sd = fit
        held = np.array([v for v in range(n) if src[v] != src[m]])
        Xh = C[:, m, held].T
        yh = neural[m, held]
        pred = ((Xh - mu) / sd) @ w
        z = 0.0
        if len(held) >= 3 and pred.std() > 0 and yh.std() > 0:
            z = cz(np.corrcoef(yh, pred)[0, 1])
        zs.append(z)
        foldz[m] = z
        ws.append(w / w.sum() if w.sum() > 0 else np.zeros_like(w))
    if not zs:
        return 0.0, np.zeros(len(comps)), foldz
    return float(np.tanh(np.mean(zs))), np.mean(ws, axis=0), foldz


def nn_quadratic_batch(G, b):
    """min 1/2 w'Gw - b'w over w >= 0 for a batch (G: R x K x K, b: R x K),
    by enumerating the supports: the best feasible unconstrained solution
    on a support is the constrained optimum of the convex problem."""
    R, K = b.shape
    best = np.zeros((R, K))
    bestv = np.zeros(R)                     # the empty support: w = 0, value 0
    for mask in itertools.product([0, 1], repeat=K):
        S = np.flatnonzero(mask)
        if len(S) == 0:
            continue
        GS = G[:, S[:, None], S[None, :]]
        try:
            wS = np.linalg.solve(GS, b[:, S][..., None])[..., 0]
        except np.linalg.LinAlgError:  # collinear components without a ridge
            wS = (np.linalg.pinv(GS) @ b[:, S][..., None])[..., 0]
        val = -0.5 * np.sum(wS * b[:, S], axis=1)
        take = np.all(wS >= 0, axis=1) & (val < bestv - 1e-15)
        w = np.zeros((R, K))
        w[:, S] = wS
        best[take] = w[take]
        bestv[take] = val[take]
    return best


def batch_fold_z(Xs, ys, Xh, yh, L, valid):
    """Fold z of every relabelling: nonnegative ridge weights from the
    normal equations (support enumeration), predictions of the held dyads,
    clipped Fisher z of their correlation with the held targets."""
    K = Xs.shape[0]
    G = np.einsum("krn,jrn->rkj", Xs, Xs) + L * np.eye(K)[None]
    b = np.einsum("krn,n->rk", Xs, ys)
    w = nn_quadratic_batch(G, b)
    pred = np.einsum("rk,krh->rh", w, Xh)
    pc = pred - pred.mean(axis=1, keepdims=True)
    yc = yh - yh.mean()
    den = np.sqrt(np.sum(pc * pc, axis=1) * (yc @ yc))
    r = np.divide(pc @ yc, den, out=np.zeros(len(den)), where=den > 0)
    z = np.array([cz(v) if d > 0 and len(yh) >= 3 else 0.0 for v, d in zip(r, den)])
    return np.where(valid, z, 0.0)


def accuracies(neural, comps, perms, lam):
    """Accuracy of the nested fit under every relabelling, vectorised over
    the relabellings (a second solver beside the nnls of nested())."""
    n = neural.shape[0]
    P = np.array(perms)                              # R x n
    R = len(P)
    C = np.array(comps)                              # K x n x n
    K = C.shape[0]
    Cp = C[:, P[:, :, None], P[:, None, :]]          # K x R x n x n
    iv, iw = np.triu_indices(n, 1)
    zsum = np.zeros(R)
    nval = np.zeros(R)
    for m in range(n):
        keep = (iv != m) & (iw != m)
        tv, tw = iv[keep], iw[keep]
        X = Cp[:, :, tv, tw]                         # K x R x N
        y = neural[tv, tw]
        N = len(y)
        sy = y.std()
        mu = X.mean(axis=2)
        sd = X.std(axis=2)
        Xs = (X - mu[..., None]) / np.where(sd > 1e-12, sd, 1.0)[..., None]
        ys = (y - y.mean()) / sy
        held = np.array([v for v in range(n) if v != m])
        Xh = (Cp[:, :, m, held] - mu[..., None]) / np.where(sd > 1e-12, sd, 1.0)[..., None]  # K x R x H
        valid = (sy > 1e-12) & np.all(sd > 1e-12, axis=0)
        zsum += batch_fold_z(Xs, ys, Xh, neural[m, held], lam * N, valid)
        nval += valid
    return np.where(nval > 0, np.tanh(zsum / np.maximum(nval, 1)), 0.0)


def parse_spec(spec):
    fits = []
    for item in spec.split(";"):
        name, comps = item.split("=")
        fits.append((name, comps.split(",")))
    return fits


def roi_neural(d):
    rows = qo.read_table(d)
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    out = {}
    for lab in labels:
        m = atlas == lab
        x = np.array([s[m].mean(axis=0) for s in series])
        out[lab] = (int(m.sum()), np.corrcoef(x))
    return labels, out, atlas


def sl_neural(d, radius):
    """Per searchlight centre (label = its voxel index) the subject RDM of the
    mean series over the mask voxels within radius."""
    rows = qo.read_table(d)
    mask = np.asarray(nib.load(os.path.join(d, "slmask.nii")).dataobj) != 0
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    ijk = np.argwhere(mask)
    sh = qo.SHAPE
    out = {}
    for c in sorted(int(v[0] + sh[0] * (v[1] + sh[1] * v[2])) for v in ijk):
        ci = np.array([c % sh[0], (c // sh[0]) % sh[1], c // (sh[0] * sh[1])])
        sel = ijk[np.sum((ijk - ci) ** 2, axis=1) <= radius * radius]
        x = np.array([s[sel[:, 0], sel[:, 1], sel[:, 2]].mean(axis=0) for s in series])
        out[c] = (len(sel), np.corrcoef(x))
    return sorted(out), out, None


def read_report(path):
    lines = open(path).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][0][1:].split()
    rows = [ln.split() for ln in lines if not ln.startswith("#") and ln.strip()]
    return head, {int(r[0]): dict(zip(head, r)) for r in rows}, lines


def close(a, b, tol):
    return abs(float(a) - float(b)) <= tol


def tail(sorted_null, x):
    return np.sum(sorted_null >= x) / len(sorted_null)


def p_ok(got, null, x):
    """A permutation p (or pFWE) against the share of |null| >= x: relabellings
    whose value ties x in exact arithmetic (a component with weight 0 is
    moved by the relabelling, say) may fall on either side of x in single
    precision, so every share between the strict and the tolerant count
    is accepted, give or take one relabelling."""
    null = np.abs(np.asarray(null))
    lo = np.mean(null >= x + 1e-5)
    hi = np.mean(null >= x - 1e-5)
    return lo - 1.0 / len(null) - 1e-6 <= float(got) <= hi + 1.0 / len(null) + 1e-6


def check(d, prefix, spec, nperm, lam, contrasts):
    radius = os.environ.get("SEARCHLIGHT")
    labels, neural, atlas = sl_neural(d, float(radius)) if radius else roi_neural(d)
    comps = {k: np.loadtxt(os.path.join(d, "m%s.1D" % k[-1])) for k in ("ma", "mb", "mc")}
    comps = {"a": comps["ma"], "b": comps["mb"], "c": comps["mc"]}
    fits = parse_spec(spec)
    perms = list(itertools.permutations(range(6))) if nperm > 0 else [tuple(range(6))]
    R = len(perms)
    res = {}
    for lab in labels:
        for name, cl in fits:
            acc = accuracies(neural[lab][1], [comps[c] for c in cl], perms, lam)
            a0, w0, _ = nested(neural[lab][1], [comps[c] for c in cl], perms[0], lam)
            res[(lab, name)] = (a0, w0, acc)
    head, rep, lines = read_report(prefix + ".rsa.1D")
    fail = 0
    for name, cl in fits:
        maxnull = np.sort(np.max([np.abs(res[(lab, name)][2]) for lab in labels], axis=0))
        for lab in labels:
            a0, w0, acc = res[(lab, name)]
            row = rep[lab]
            if not close(row[name + "_cvR"], a0, 2e-4):
                print("FAIL %s cvR at ROI %d: %s vs %.6f" % (name, lab, row[name + "_cvR"], a0))
                fail = 1
            for k, c in enumerate(cl):
                if not close(row["%s_w_%s" % (name, c)], w0[k], 2e-3):
                    print("FAIL %s weight %s at ROI %d: %s vs %.6f" % (name, c, lab, row["%s_w_%s" % (name, c)], w0[k]))
                    fail = 1
            if nperm > 0:
                if not p_ok(row[name + "_cvP"], acc, abs(acc[0])):
                    print("FAIL %s cvP at ROI %d: %s vs %.6f" % (name, lab, row[name + "_cvP"], tail(acc, abs(acc[0]))))
                    fail = 1
                if not p_ok(row[name + "_cvPfwe"], maxnull, abs(acc[0])):
                    print("FAIL %s cvPfwe at ROI %d: %s vs %.6f" % (name, lab, row[name + "_cvPfwe"],
                                                                  tail(maxnull, abs(acc[0]))))
                    fail = 1
            else:
                if float(row[name + "_cvP"]) != -1 or float(row[name + "_cvQ"]) != -1:
                    print("FAIL %s -nperm 0 p/q at ROI %d" % (name, lab))
                    fail = 1
        if nperm > 0:
            ps = [float(rep[lab][name + "_cvP"]) for lab in labels]
            q = qo.bh(ps)
            for i, lab in enumerate(labels):
                if not close(rep[lab][name + "_cvQ"], q[i], 1e-5):
                    print("FAIL %s cvQ at ROI %d" % (name, lab))
                    fail = 1
    for cname, fa, fb in contrasts:
        dnull = []
        for lab in labels:
            A, B = res[(lab, fa)][2], res[(lab, fb)][2]
            dn = np.array([cz(x) - cz(y) for x, y in zip(A, B)])
            dnull.append(np.abs(dn))
        maxnull = np.sort(np.max(dnull, axis=0))
        for i, lab in enumerate(labels):
            A, B = res[(lab, fa)][2], res[(lab, fb)][2]
            d0 = cz(A[0]) - cz(B[0])
            row = rep[lab]
            if not close(row[cname + "_cvDiff"], d0, 5e-4):
                print("FAIL %s cvDiff at ROI %d: %s vs %.6f" % (cname, lab, row[cname + "_cvDiff"], d0))
                fail = 1
            if nperm > 0:
                if not p_ok(row[cname + "_cvP"], dnull[i], abs(d0)) or not p_ok(row[cname + "_cvPfwe"], maxnull, abs(d0)):
                    print("FAIL %s cvP/cvPfwe at ROI %d: %s %s vs %.6f %.6f" %
                          (cname, lab, row[cname + "_cvP"], row[cname + "_cvPfwe"], tail(dnull[i], abs(d0)),
                           tail(maxnull, abs(d0))))
                    fail = 1
    # The dataset: the fitted block closes the sub-brick list.
    if os.path.exists(prefix) and atlas is not None:
        vol = np.asarray(nib.load(prefix).dataobj, np.float64).reshape(qo.SHAPE + (-1,))
        names = []
        for name, _ in fits:
            names += [("cvR", name), ("cvZ", name)]
        if nperm > 0:
            names += [("cvZFWE", name) for name, _ in fits]
        for name, cl in fits:
            names += [("w", name, k) for k in range(len(cl))]
        for cname, _, _ in contrasts:
            names += [("cvDiff", cname), ("cvZdiff", cname)]
        if nperm > 0:
            names += [("cvZdiffFWE", cname) for cname, _, _ in contrasts]
        first = vol.shape[-1] - len(names)
        for j, item in enumerate(names):
            for lab in labels:
                m = atlas == lab
                row = rep[lab]
                if item[0] == "cvR":
                    want = res[(lab, item[1])][0]
                elif item[0] == "w":
                    want = res[(lab, item[1])][1][item[2]]
                elif item[0] == "cvDiff":
                    want = float(row[item[1] + "_cvDiff"])
                elif item[0] == "cvZ":
                    a0 = res[(lab, item[1])][0]
                    if nperm > 0:
                        p = float(row[item[1] + "_cvP"])
                        want = np.sign(a0) * -__import__("scipy").stats.norm.ppf(max(p, 1e-15) / 2)
                    else:
                        want = cz(a0)
                else:
                    continue
                got = vol[m, first + j]
                if np.max(np.abs(got - want)) > 2e-3:
                    print("FAIL dataset brick %d (%s) at ROI %d: %.6f vs %.6f" % (first + j, item, lab, got.max(), want))
                    fail = 1
    return fail


def draw_mean(za, zb):
    """Mean over positions of the mean fold difference over the folds valid
    for both models (0 when no position has one)."""
    za, zb = np.atleast_2d(np.asarray(za, float).T).T, np.atleast_2d(np.asarray(zb, float).T).T
    both = np.isfinite(za) & np.isfinite(zb)
    dd = np.array([np.mean((za - zb)[s][both[s]]) for s in range(za.shape[0]) if both[s].any()])
    return float(dd.mean()) if dd.size else 0.0


def boot_p(dbar, means, nboot):
    """Centred bootstrap p of the oracle's draw means, and the tolerance of
    Quorrel's p from its own nboot draws against it (both Monte Carlo)."""
    B = len(means)
    p = (1 + np.sum(np.abs(np.asarray(means) - dbar) >= abs(dbar))) / (1 + B)
    return p, 4 * np.sqrt(p * (1 - p) * (1.0 / nboot + 1.0 / B)) + 2.0 / nboot


def superiority_draws(n, count):
    g = np.random.default_rng(5)
    draws = g.integers(0, n, size=(4 * count, n))
    # only resamples of at least 3 distinct subjects are drawn
    return draws[np.array([len(set(r)) >= 3 for r in draws])][:count]


# Each draw refits both models on the drawn subjects (the whole nested fit).
def superiority(d, prefix, spec, nboot, lam, cname, fa, fb):
    labels, neural, _ = roi_neural(d)
    comps = {"a": np.loadtxt(os.path.join(d, "ma.1D")), "b": np.loadtxt(os.path.join(d, "mb.1D")),
             "c": np.loadtxt(os.path.join(d, "mc.1D"))}
    fits = dict(parse_spec(spec))
    head, rep, lines = read_report(prefix + ".rsa.1D")
    draws = superiority_draws(6, 1000)
    fail = 0
    for lab in labels:
        ca, cb = [comps[c] for c in fits[fa]], [comps[c] for c in fits[fb]]
        nr = neural[lab][1]
        dbar = draw_mean(nested(nr, ca, range(6), lam)[2], nested(nr, cb, range(6), lam)[2])
        means = [draw_mean(nested(nr, ca, range(6), lam, r)[2], nested(nr, cb, range(6), lam, r)[2]) for r in draws]
        p, tol = boot_p(dbar, means, nboot)
        row = rep[lab]
        if not close(row[cname + "_cvDiff"], dbar, 5e-4):
            print("FAIL superiority cvDiff at ROI %d: %s vs %.6f" % (lab, row[cname + "_cvDiff"], dbar))
            fail = 1
        got = float(row[cname + "_cvP"])
        if not close(got, p, tol) or got < 1.0 / (nboot + 1) - 1e-7:  # the report rounds to 5 digits
            print("FAIL superiority cvP at ROI %d: %s vs %.4f (tol %.4f)" % (lab, got, p, tol))
            fail = 1
        pf = float(row[cname + "_cvPfwe"])
        if not (got - 1e-6 <= pf <= 1.0 and pf >= 1.0 / (nboot + 1) - 1e-7):
            print("FAIL superiority cvPfwe at ROI %d: %s (p %s)" % (lab, pf, got))
            fail = 1
    return fail


# ---- classic RSA: items are conditions -------------------------------------

KCOND = 6


def make_classic(d):
    """Six subjects, six condition patterns per atlas ROI, condition models
    ca, cb, cc (similarities) and a two-fold condition file."""
    g = np.random.default_rng(23)
    atlas = np.zeros(qo.SHAPE, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(d, "catlas.nii"))
    proto = g.standard_normal(qo.SHAPE + (3,))
    code = np.array([0, 0, 1, 1, 2, 2])          # conditions share prototypes in pairs
    rows = ["Subj InputFile"]
    for s in range(6):
        data = 0.8 * proto[..., code] + g.standard_normal(qo.SHAPE + (KCOND,))
        nib.save(nib.Nifti1Image(data.astype(np.float32), np.eye(4)), os.path.join(d, "c%d.nii" % s))
        rows.append("sub%d c%d.nii" % (s, s))
    with open(os.path.join(d, "ctable.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    same = (code[:, None] == code[None, :]).astype(float)
    b = g.standard_normal((KCOND, KCOND))
    e = g.standard_normal((KCOND, KCOND))
    mats = {"ca": same, "cb": (b + b.T) / 2, "cc": 0.5 * same + (e + e.T) / 2}
    for name, m in mats.items():
        m = m.copy()
        np.fill_diagonal(m, 1.0)
        np.savetxt(os.path.join(d, name + ".1D"), m, fmt="%.6f")
    with open(os.path.join(d, "folds.txt"), "w") as f:
        f.write("# two folds of three conditions\nx\nx\n  x   # comment\ny\n\ny\ny\n")


def classic_tri(d):
    lines = open(os.path.join(d, "ctable.txt")).read().split("\n")[1:]
    rows = [dict(zip(["Subj", "InputFile"], ln.split())) for ln in lines if ln]
    atlas = np.asarray(nib.load(os.path.join(d, "catlas.nii")).dataobj)
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    iu = np.triu_indices(KCOND, 1)
    out = {}
    for lab in labels:
        m = atlas == lab
        tri = np.array([np.corrcoef(s[m].T)[iu] for s in series])   # S x P
        out[lab] = tri
    return labels, out, atlas


def classic_nested(tri, comps, perm, lam, fold, src=None):
    """Accuracy, mean weights and fold z (S x F) of the classic nested fit
    (src: the subject at every position of a bootstrap draw, as in nested)."""
    S = tri.shape[0]
    src = np.arange(S) if src is None else np.asarray(src)
    tri = tri[src]
    iv, iw = np.triu_indices(KCOND, 1)
    p = np.asarray(perm)
    C = np.array([c[np.ix_(p, p)][iv, iw] for c in comps])   # K x P
    F = 1 if fold is None else int(max(fold)) + 1
    zs, ws = [], []
    fz = np.full((S, F), np.nan)
    for m in range(S):
        for v in range(F):
            if fold is None:
                trp = np.ones(len(iv), bool)
                hp = trp
            else:
                trp = (fold[iv] != v) & (fold[iw] != v)
                hp = (fold[iv] == v) & (fold[iw] == v)
            others = [s for s in range(S) if src[s] != src[m]]
            if not others:
                continue
            X = np.vstack([C[:, trp].T for _ in others])
            y = np.concatenate([tri[s][trp] for s in others])
            fit = nn_ridge(X, y, lam)
            if fit is None:
                continue
            w, mu, sd = fit
            pred = ((C[:, hp].T - mu) / sd) @ w
            yh = tri[m][hp]
            z = 0.0
            if len(yh) >= 3 and pred.std() > 0 and yh.std() > 0:
                z = cz(np.corrcoef(yh, pred)[0, 1])
            zs.append(z)
            fz[m, v] = z
            ws.append(w / w.sum() if w.sum() > 0 else np.zeros_like(w))
    if not zs:
        return 0.0, np.zeros(len(comps)), fz
    return float(np.tanh(np.mean(zs))), np.mean(ws, axis=0), fz


def classic_accuracies(tri, comps, perms, lam, fold):
    """Accuracy of the classic nested fit under every condition relabelling
    (vectorised over relabellings; one nnls solve per relabelling and fold)."""
    S = tri.shape[0]
    iv, iw = np.triu_indices(KCOND, 1)
    P = np.array(perms)
    R = len(P)
    C = np.array(comps)[:, P[:, iv], P[:, iw]]      # K x R x pairs
    K = C.shape[0]
    F = 1 if fold is None else int(max(fold)) + 1
    zsum, nval = np.zeros(R), np.zeros(R)
    for v in range(F):
        if fold is None:
            trp = hp = np.ones(len(iv), bool)
        else:
            trp = (fold[iv] != v) & (fold[iw] != v)
            hp = (fold[iv] == v) & (fold[iw] == v)
        Ct, Ch = C[:, :, trp], C[:, :, hp]
        for m in range(S):
            others = [s for s in range(S) if s != m]
            X = np.concatenate([Ct] * len(others), axis=2)   # K x R x N (features repeat per subject)
            y = np.concatenate([tri[s][trp] for s in others])
            N = len(y)
            sy = y.std()
            mu, sd = X.mean(axis=2), X.std(axis=2)
            sds = np.where(sd > 1e-12, sd, 1.0)
            Xs = (X - mu[..., None]) / sds[..., None]
            Xh = (Ch - mu[..., None]) / sds[..., None]
            ys = (y - y.mean()) / sy if sy > 1e-12 else y
            yh = tri[m][hp]
            valid = (sy > 1e-12) & np.all(sd > 1e-12, axis=0)
            zsum += batch_fold_z(Xs, ys, Xh, yh, lam * N, valid)
            nval += valid
    return np.where(nval > 0, np.tanh(zsum / np.maximum(nval, 1)), 0.0)


def read_folds(path):
    labs = []
    for ln in open(path):
        ln = ln.split("#")[0].strip()
        if ln:
            labs.append(ln)
    seen = []
    for lab in labs:
        if lab not in seen:
            seen.append(lab)
    return np.array([seen.index(lab) for lab in labs])


def check_classic(d, prefix, spec, nperm, lam, contrasts, foldfile):
    labels, tris, atlas = classic_tri(d)
    comps = {k: np.loadtxt(os.path.join(d, k + ".1D")) for k in ("ca", "cb", "cc")}
    fold = read_folds(os.path.join(d, foldfile)) if foldfile else None
    fits = parse_spec(spec)
    perms = list(itertools.permutations(range(KCOND))) if nperm > 0 else [tuple(range(KCOND))]
    R = len(perms)
    res = {}
    for lab in labels:
        for name, cl in fits:
            cc = [comps[c] for c in cl]
            acc = classic_accuracies(tris[lab], cc, perms, lam, fold)
            a0, w0, _ = classic_nested(tris[lab], cc, perms[0], lam, fold)
            res[(lab, name)] = (a0, w0, acc)
    head, rep, lines = read_report(prefix + ".rsa.1D")
    fail = 0
    for name, cl in fits:
        maxnull = np.sort(np.max([np.abs(res[(lab, name)][2]) for lab in labels], axis=0))
        for lab in labels:
            a0, w0, acc = res[(lab, name)]
            row = rep[lab]
            if not close(row[name + "_cvR"], a0, 2e-4):
                print("FAIL classic %s cvR at ROI %d: %s vs %.6f" % (name, lab, row[name + "_cvR"], a0))
                fail = 1
            for k, c in enumerate(cl):
                if not close(row["%s_w_%s" % (name, c)], w0[k], 2e-3):
                    print("FAIL classic %s weight %s at ROI %d" % (name, c, lab))
                    fail = 1
            if nperm > 0:
                x = abs(acc[0])
                if not p_ok(row[name + "_cvP"], acc, x) or not p_ok(row[name + "_cvPfwe"], maxnull, x):
                    print("FAIL classic %s cvP/cvPfwe at ROI %d: %s %s vs %.6f %.6f" %
                          (name, lab, row[name + "_cvP"], row[name + "_cvPfwe"], tail(acc, x), tail(maxnull, x)))
                    fail = 1
    for cname, fa, fb in contrasts:
        dnull = [np.abs([cz(x) - cz(y) for x, y in zip(res[(lab, fa)][2], res[(lab, fb)][2])]) for lab in labels]
        maxnull = np.sort(np.max(dnull, axis=0))
        for i, lab in enumerate(labels):
            d0 = cz(res[(lab, fa)][0]) - cz(res[(lab, fb)][0])
            row = rep[lab]
            if not close(row[cname + "_cvDiff"], d0, 5e-4):
                print("FAIL classic %s cvDiff at ROI %d: %s vs %.6f" % (cname, lab, row[cname + "_cvDiff"], d0))
                fail = 1
            if nperm > 0:
                if not p_ok(row[cname + "_cvP"], dnull[i], abs(d0)) or not p_ok(row[cname + "_cvPfwe"], maxnull, abs(d0)):
                    print("FAIL classic %s cvP/cvPfwe at ROI %d" % (cname, lab))
                    fail = 1
    return fail


def super_classic(d, prefix, spec, nboot, lam, cname, fa, fb, foldfile):
    labels, tris, _ = classic_tri(d)
    comps = {k: np.loadtxt(os.path.join(d, k + ".1D")) for k in ("ca", "cb", "cc")}
    fold = read_folds(os.path.join(d, foldfile)) if foldfile else None
    fits = dict(parse_spec(spec))
    head, rep, lines = read_report(prefix + ".rsa.1D")
    draws = superiority_draws(6, 1000)
    fail = 0
    ident = tuple(range(KCOND))
    for lab in labels:
        ca, cb = [comps[c] for c in fits[fa]], [comps[c] for c in fits[fb]]
        t = tris[lab]
        dbar = draw_mean(classic_nested(t, ca, ident, lam, fold)[2], classic_nested(t, cb, ident, lam, fold)[2])
        means = [draw_mean(classic_nested(t, ca, ident, lam, fold, r)[2], classic_nested(t, cb, ident, lam, fold, r)[2])
                 for r in draws]
        p, tol = boot_p(dbar, means, nboot)
        row = rep[lab]
        got = float(row[cname + "_cvP"])
        if not close(row[cname + "_cvDiff"], dbar, 5e-4) or not close(got, p, tol):
            print("FAIL classic superiority at ROI %d: %s %s vs %.6f %.4f" % (lab, row[cname + "_cvDiff"], got, dbar, p))
            fail = 1
    return fail


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        make(sys.argv[2])
        sys.exit(0)
    lam = float(os.environ.get("RIDGE", "0.01"))
    if cmd == "check":
        cons = []
        for c in os.environ.get("CONTRASTS", "").split():
            a, b = c.split("-")
            cons.append((c, a, b))
        sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]) if len(sys.argv) > 5 else 720, lam,
                       cons))
    if cmd == "super":
        c = os.environ["CONTRASTS"]
        a, b = c.split("-")
        sys.exit(superiority(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), lam, c, a, b))
    if cmd == "make_classic":
        make_classic(sys.argv[2])
        sys.exit(0)
    if cmd in ("classic", "super_classic"):
        cons = []
        for c in os.environ.get("CONTRASTS", "").split():
            a, b = c.split("-")
            cons.append((c, a, b))
        folds = os.environ.get("FOLDS") or None
        if cmd == "classic":
            sys.exit(check_classic(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), lam, cons, folds))
        sys.exit(super_classic(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), lam, cons[0][0], cons[0][1],
                               cons[0][2], folds))
    print(__doc__)
    sys.exit(2)
