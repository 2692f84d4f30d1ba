"""Independent numpy/scipy computation of Quorrel's classic-RSA model
contrasts, commonality over subjects, bootstrap intervals (subject,
condition and dual subject x condition) and subject-indexed model series.

  check DIR PREFIX key=value ...   compares PREFIX.rsa.1D with numpy:
      metric=spearman|pearson   comparison metric
      null=flip|signedrank|conditions
      boot=B cboot=B seed=S ci=95 groups=FILE   bootstrap settings
      contrast=1 comm=1 joint=1 nperm0=1       what the run asked for
      models=1                                 also the separate model effects
  series DIR PREFIX MANIFEST key=value ...     subject model series
      (mode=paired|loo, boot=B, cboot=B, seed=S)

The fixtures (atlas, six subjects with six-condition datasets, the cat and
grad model matrices) are those of quorrel_classic_oracle.py.  The bootstrap
draws are reproduced from the seed: the library draws every index with a
SplitMix64 stream started at seed XOR 0xd1b54a32d192ed03 and rejection of
the top values.  Exact relabelling sets: all 2^6 sign flips, all 6! condition
orders.
"""
import itertools
import math
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quorrel_classic_oracle import K, NSUBJ, SHAPE, atlas, model_mats, subject_rdms  # noqa: E402
from oracle_common import bh, studentized_mean

M64 = (1 << 64) - 1
IU = np.triu_indices(K, 1)
LABELS = (1, 2, 4)
FLIPS = np.array(list(itertools.product([1.0, -1.0], repeat=NSUBJ)))
PERMS = np.array(list(itertools.permutations(range(K))))


# ---------------------------------------------------------------- draws
def splitmix(state):
    state = (state + 0x9E3779B97F4A7C15) & M64
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
    return state, z ^ (z >> 31)


def boot_set(n, nboot, seed):
    """nboot x n indices drawn with replacement, as the library draws them."""
    s = (seed & M64) ^ 0xD1B54A32D192ED03
    lim = M64 - (M64 % n)
    out = np.empty(n * nboot, int)
    for c in range(n * nboot):
        while True:
            s, z = splitmix(s)
            if z < lim:
                out[c] = z % n
                break
    return out.reshape(nboot, n)


def cond_draws(B, seed, groups):
    """Per draw the resampled conditions (members of the sampled groups in
    sample order) and its usable flag (at least 3 distinct conditions)."""
    labels = list(dict.fromkeys(groups))
    code = [labels.index(g) for g in groups]
    members = [[c for c in range(K) if code[c] == g] for g in range(len(labels))]
    gi = boot_set(len(labels), B, seed)
    draws = [sum((members[g] for g in row), []) for row in gi]
    return draws, [len(set(p)) >= 3 for p in draws], len(labels)


def kept_pairs(pos):
    """Triangle positions of the position pairs p < q with differing conditions."""
    out = []
    for p in range(len(pos)):
        for q in range(p + 1, len(pos)):
            a, b = pos[p], pos[q]
            if a != b:
                i, j = min(a, b), max(a, b)
                out.append(i * K - i * (i + 1) // 2 + (j - i - 1))
    return np.array(out, int)


def percentile(vals, alpha):
    v = np.sort(np.asarray(vals, float))
    B = len(v)
    if B < 1:
        return 0.0, 0.0

    def q(x):
        if x <= 0:
            return v[0]
        if x >= 1:
            return v[-1]
        pos = x * (B - 1)
        lo, hi = math.floor(pos), math.ceil(pos)
        return v[lo] + (v[hi] - v[lo]) * (pos - lo)

    return q(alpha / 2), q(1 - alpha / 2)


def dual_interval(z, v, sidx, usable, G, alpha, transform):
    """Corrected-variance t interval from subject-only, condition-only and
    simultaneous draw means; v[s][j] the subject's value in condition draw j."""
    n = len(z)
    m = np.mean(z)
    S = np.array([np.mean(z[row]) for row in sidx])
    use = [j for j in range(len(sidx)) if usable[j]]
    C = np.array([np.mean(v[:, j]) for j in use])
    D = np.array([np.mean(v[sidx[j], j]) for j in use])
    vs = np.var(S, ddof=1) if len(S) > 1 else 0.0
    vc, vd = np.var(C, ddof=1), np.var(D, ddof=1)
    a, b = n / (n - 1), G / (G - 1)
    w = a * vs + b * vc - a * b * (vd - vs - vc)
    V = max(0.0, min(vd, max(b * vc, a * vs, w)))
    t = stats.t.ppf(1 - alpha / 2, min(G, n) - 1)
    lo, hi = m - t * math.sqrt(V), m + t * math.sqrt(V)
    return (math.tanh(lo), math.tanh(hi)) if transform else (lo, hi)


# ---------------------------------------------------------- statistics
def cz(r):
    r = np.asarray(r, float)
    return np.where(r < -0.99932897, -4.0, np.where(r > 0.99932897, 4.0, np.arctanh(np.clip(r, -0.9999, 0.9999))))


def ranks(x):
    return stats.rankdata(x, axis=-1)


def corr_rows(x, y):
    """Pearson correlation of matching rows (broadcast) of x and y; 0 when
    either row has no spread (as the library's comparison gives)."""
    x = x - x.mean(-1, keepdims=True)
    y = y - y.mean(-1, keepdims=True)
    den = np.sqrt((x * x).sum(-1) * (y * y).sum(-1))
    return np.where(den > 0, (x * y).sum(-1) / np.where(den > 0, den, 1.0), 0.0)


def compare(x, y, metric):
    if metric == "spearman":
        return corr_rows(ranks(x), ranks(y))
    return corr_rows(np.asarray(x, float), np.asarray(y, float))


def tstat(v):
    v = np.asarray(v, float)
    return v.mean(-1) / (v.std(-1, ddof=1) / math.sqrt(v.shape[-1]))


def signed_rank(v):
    v = np.asarray(v, float)
    r = stats.rankdata(np.abs(v), axis=-1)
    return (np.sign(v) * r).sum(-1)


def standardize(v):
    v = np.asarray(v, float)
    sd = v.std()
    return (v - v.mean()) / sd if sd > 0 else np.zeros_like(v)


def parts(y, a, b):
    """uniq_A, uniq_B, common_A_B, partialR2_A, partialR2_B of standardised vectors."""
    Syy, Saa, Sbb = y @ y, a @ a, b @ b
    Sya, Syb, Sab = y @ a, y @ b, a @ b
    ra = Sya * Sya / (Syy * Saa) if Saa > 0 and Syy > 0 else 0.0
    rb = Syb * Syb / (Syy * Sbb) if Sbb > 0 and Syy > 0 else 0.0
    if Syy <= 0:
        rab = 0.0
    else:
        D = Saa * Sbb - Sab * Sab
        if D > 1e-12 * Saa * Sbb:
            ba, bb = (Sbb * Sya - Syb * Sab) / D, (Saa * Syb - Sab * Sya) / D
            rab = (ba * Sya + bb * Syb) / Syy
        else:
            rab = max(ra, rb)
    ua, ub = rab - rb, rab - ra
    pa = ua / (1 - rb) if 1 - rb > 1e-12 else 0.0
    pb = ub / (1 - ra) if 1 - ra > 1e-12 else 0.0
    return np.array([ua, ub, ra + rb - rab, pa, pb])


def relabel_tri(tri, perm):
    """Triangle of the matrix relabelled as V(pi(i), pi(j))."""
    Mx = np.zeros((K, K))
    Mx[IU] = tri
    Mx = Mx + Mx.T
    return Mx[np.ix_(perm, perm)][IU]


def commonality(tris, A, B, metric):
    """Group components, per-subject components (5 x n) and the null
    magnitudes (5 x 720) over every condition order."""
    rk = (lambda v: stats.rankdata(v)) if metric == "spearman" else (lambda v: np.asarray(v, float))
    a, b = standardize(rk(A)), standardize(rk(B))
    n = len(tris)
    per = np.zeros((5, n))
    null = np.zeros((5, len(PERMS)))
    for s, tri in enumerate(tris):
        y = standardize(rk(tri))
        per[:, s] = parts(y, a, b) if np.any(y != 0) else 0.0
        for t, (x, ui, gi) in enumerate(((b, 0, 3), (a, 1, 4))):
            beta = (x @ y) / (x @ x) if x @ x > 0 else 0.0
            f = x * beta
            e = y - f
            for r, p in enumerate(PERMS):
                c = parts(f + relabel_tri(e, p), a, b)
                null[ui, r] += c[ui]
                null[gi, r] += c[gi]
        for r, p in enumerate(PERMS):
            null[2, r] += parts(relabel_tri(y, p), a, b)[2]
    return per.mean(1), per, np.abs(null / n)


def joint_coef(y, cols, metric):
    rk = (lambda v: stats.rankdata(v)) if metric == "spearman" else (lambda v: np.asarray(v, float))
    yv = standardize(rk(y))
    X = np.column_stack([standardize(rk(c)) for c in cols])
    if not np.any(yv != 0):
        return np.zeros(len(cols))
    return np.linalg.lstsq(X, yv, rcond=None)[0]


def tail_band(null, obs, tol):
    """p-value band: the share of null magnitudes at or above |obs| when near
    ties count as below (low end) or above (high end)."""
    null = np.asarray(null, float)
    return np.mean(null >= abs(obs) + tol), np.mean(null >= abs(obs) - tol)


# --------------------------------------------------------------- report
def read_report(path):
    lines = open(path).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#")]
    cols = None
    for ln in head:
        if ln.startswith("#ROI"):
            cols = ln[1:].split()
    rows = [dict(zip(cols, ln.split())) for ln in lines if ln.strip() and not ln.startswith("#")]
    return head, cols, rows


class Checker:
    def __init__(self):
        self.fail = 0

    def near(self, what, got, want, tol=2e-5):
        if not (abs(float(got) - float(want)) <= tol):
            print("FAIL %s: got %s expected %.6f" % (what, got, want))
            self.fail = 1

    def within(self, what, got, lo, hi, tol=1e-6):
        if not (lo - tol <= float(got) <= hi + tol):
            print("FAIL %s: got %s expected in [%g, %g]" % (what, got, lo, hi))
            self.fail = 1


def group_test(vals, null_kind):
    """Observed statistic and its magnitudes under every sign flip."""
    if null_kind == "signedrank":
        return signed_rank(vals), np.abs(signed_rank(FLIPS * vals))
    return tstat(vals), np.abs(tstat(FLIPS * vals))


def check(d, prefix, opt):
    metric = opt.get("metric", "spearman")
    null_kind = opt.get("null", "flip")
    seed = int(opt.get("seed", "3"))
    B, CB = int(opt.get("boot", "0")), int(opt.get("cboot", "0"))
    alpha = 1 - np.float32(float(opt.get("ci", "95"))) / np.float32(100)
    alpha = float(np.float32(alpha))
    nperm0 = opt.get("nperm0") == "1"
    groups = list(range(K))
    if "groups" in opt:
        groups = []
        for ln in open(os.path.join(d, opt["groups"])):
            w = ln.split("#", 1)[0].split()
            if w:
                groups.append(w[0])
    mods = {k: v[IU] for k, v in model_mats().items()}
    A, Bm = mods["cat"], mods["grad"]
    data = subject_rdms(d)
    n = NSUBJ
    sidx = boot_set(n, B, seed) if B > 0 else None
    draws, usable, G = cond_draws(CB, seed, groups) if CB > 0 else (None, None, 0)
    dual = B > 0 and CB > 0
    head, cols, rows = read_report(os.path.join(d, prefix + ".rsa.1D"))
    ck = Checker()
    if len(rows) != len(LABELS):
        print("FAIL %d report rows" % len(rows))
        return 1

    # Per-ROI quantities, then the families' q and FWE over ROIs.
    cres, kres = [], []
    for lab, row in zip(LABELS, rows):
        tris = data[lab][1]
        if int(row["ROI"]) != lab:
            print("FAIL row order")
            return 1
        # Model effects' intervals.
        if opt.get("joint") == "1":
            coef = np.array([joint_coef(t, [A, Bm], metric) for t in tris])  # n x 2
            for m, name in enumerate(("cat", "grad")):
                if B > 0 and not dual:
                    lo, hi = studentized_mean(coef[:, m], sidx, alpha)
                    ck.near("ROI %d %s_bootLo" % (lab, name), row[name + "_bootLo"], lo)
                    ck.near("ROI %d %s_bootHi" % (lab, name), row[name + "_bootHi"], hi)
                if CB > 0:
                    vals = np.zeros((n, CB))
                    for j, pos in enumerate(draws):
                        if usable[j]:
                            kp = kept_pairs(pos)
                            for s in range(n):
                                vals[s, j] = joint_coef(tris[s][kp], [A[kp], Bm[kp]], metric)[m]
                    if dual:
                        lo, hi = dual_interval(coef[:, m], vals, sidx, usable, G, alpha, False)
                        tag = "dual"
                    else:
                        lo, hi = percentile([vals[:, j].mean() for j in range(CB) if usable[j]], alpha)
                        tag = "cboot"
                    ck.near("ROI %d %s_%sLo" % (lab, name, tag), row[name + "_%sLo" % tag], lo, 5e-5)
                    ck.near("ROI %d %s_%sHi" % (lab, name, tag), row[name + "_%sHi" % tag], hi, 5e-5)
        else:
            for name, mv in (("cat", A), ("grad", Bm)):
                z = cz(compare(tris, mv[None, :], metric))
                if B > 0 and not dual:
                    lo, hi = studentized_mean(z, sidx, alpha, True)
                    ck.near("ROI %d %s_bootLo" % (lab, name), row[name + "_bootLo"], lo)
                    ck.near("ROI %d %s_bootHi" % (lab, name), row[name + "_bootHi"], hi)
                if CB > 0:
                    vals = np.zeros((n, CB))
                    for j, pos in enumerate(draws):
                        if usable[j]:
                            kp = kept_pairs(pos)
                            vals[:, j] = cz(compare(tris[:, kp], mv[kp][None, :], metric))
                    if dual:
                        lo, hi = dual_interval(z, vals, sidx, usable, G, alpha, True)
                        tag = "dual"
                    else:
                        lo, hi = percentile([math.tanh(vals[:, j].mean()) for j in range(CB) if usable[j]], alpha)
                        tag = "cboot"
                    ck.near("ROI %d %s_%sLo" % (lab, name, tag), row[name + "_%sLo" % tag], lo)
                    ck.near("ROI %d %s_%sHi" % (lab, name, tag), row[name + "_%sHi" % tag], hi)

        # The model effects themselves (sign-flip t whatever the contrast test).
        if opt.get("models") == "1":
            for name, mv in (("cat", A), ("grad", Bm)):
                z = cz(compare(tris, mv[None, :], metric))
                ck.near("ROI %d %s_r" % (lab, name), row[name + "_r"], math.tanh(z.mean()))
                stat, nul = group_test(z, "flip")
                ck.within("ROI %d %s_p" % (lab, name), row[name + "_p"], *tail_band(nul, stat, 1e-5 * (abs(stat) + 1)))

        # The contrast cat-grad.
        if opt.get("contrast") == "1":
            rA, rB = compare(tris, A[None, :], metric), compare(tris, Bm[None, :], metric)
            diff = cz(rA) - cz(rB)
            ck.near("ROI %d rDiff" % lab, row["cat-grad_rDiff"], np.mean(rA - rB))
            ck.near("ROI %d zDiff" % lab, row["cat-grad_zDiff"], np.mean(diff))
            if null_kind == "conditions":
                stat = np.mean(diff)
                nul = np.array([abs(np.mean(cz(compare(tris, relabel_tri(A, p)[None, :], metric))
                                            - cz(compare(tris, relabel_tri(Bm, p)[None, :], metric))))
                                for p in PERMS])
            else:
                stat, nul = group_test(diff, null_kind)
            if nperm0:
                want = stats.ttest_1samp(diff, 0.0).pvalue
                ck.near("ROI %d contrast Student p" % lab, row["cat-grad_p"], want, 2e-5)
                cres.append((stat, nul, want, want))
            else:
                plo, phi = tail_band(nul, stat, 1e-5 * (abs(stat) + 1))
                ck.within("ROI %d contrast p" % lab, row["cat-grad_p"], plo, phi)
                cres.append((stat, nul, plo, phi))
            if B > 0:
                if dual:
                    vals = np.zeros((n, CB))
                    for j, pos in enumerate(draws):
                        if usable[j]:
                            kp = kept_pairs(pos)
                            vals[:, j] = (cz(compare(tris[:, kp], A[kp][None, :], metric))
                                          - cz(compare(tris[:, kp], Bm[kp][None, :], metric)))
                    lo, hi = dual_interval(diff, vals, sidx, usable, G, alpha, False)
                    tag = "dual"
                else:
                    lo, hi = studentized_mean(diff, sidx, alpha)
                    tag = "boot"
                ck.near("ROI %d zDiff_%sLo" % (lab, tag), row["cat-grad_zDiff_%sLo" % tag], lo)
                ck.near("ROI %d zDiff_%sHi" % (lab, tag), row["cat-grad_zDiff_%sHi" % tag], hi)

        # Commonality over subjects, relabelling the conditions of all subjects.
        if opt.get("comm") == "1":
            g, per, nul = commonality(tris, A, Bm, metric)
            names = ["uniq_cat", "uniq_grad", "common_cat_grad", "partialR2_cat", "partialR2_grad"]
            kr = []
            for k, nm in enumerate(names):
                ck.near("ROI %d %s" % (lab, nm), row[nm], g[k])
                G0 = abs(g[k])
                band = nul[k].copy()
                band[0] = G0  # the identity row always counts
                tol = (G0 + 1) * 2 ** -15
                plo = (1 + np.sum(band[1:] >= G0 + tol)) / len(band)
                phi = (1 + np.sum(band[1:] >= G0 - tol)) / len(band)
                if not nperm0:
                    ck.within("ROI %d %s_p" % (lab, nm), row[nm + "_p"], plo, phi)
                kr.append((g[k], band, plo, phi))
                if B > 0:
                    lo, hi = studentized_mean(per[k], sidx, alpha)
                    ck.near("ROI %d %s_bootLo" % (lab, nm), row[nm + "_bootLo"], lo)
                    ck.near("ROI %d %s_bootHi" % (lab, nm), row[nm + "_bootHi"], hi)
            kres.append(kr)

    # q and pfwe of the contrast family over the ROIs.
    if cres and not nperm0:
        mx = np.max(np.array([c[1] for c in cres]), axis=0)
        qlo, qhi = bh([c[2] for c in cres]), bh([c[3] for c in cres])
        for k, (lab, row) in enumerate(zip(LABELS, rows)):
            ck.within("ROI %d contrast q" % lab, row["cat-grad_q"], qlo[k], qhi[k])
            flo, fhi = tail_band(mx, cres[k][0], 1e-5 * (abs(cres[k][0]) + 1))
            ck.within("ROI %d contrast pfwe" % lab, row["cat-grad_pfwe"], flo, fhi)
    if cres and nperm0:
        for lab, row in zip(LABELS, rows):
            ck.near("ROI %d contrast q (no null)" % lab, row["cat-grad_q"], -1.0)
            if "cat-grad_pfwe" in row:
                print("FAIL pfwe column without a null")
                ck.fail = 1
    if kres and not nperm0:
        names = ["uniq_cat", "uniq_grad", "common_cat_grad", "partialR2_cat", "partialR2_grad"]
        for k, nm in enumerate(names):
            mx = np.max(np.array([kr[k][1] for kr in kres]), axis=0)
            for li, (lab, row) in enumerate(zip(LABELS, rows)):
                G0 = abs(kres[li][k][0])
                tol = (G0 + 1) * 2 ** -15
                ck.within("ROI %d %s_pfwe" % (lab, nm), row[nm + "_pfwe"], np.mean(mx >= G0 + tol),
                          np.mean(mx >= G0 - tol))
    return ck.fail


def series(d, prefix, manifest, opt):
    """Subject-indexed time-point models: each subject's own model (1 - v as
    a similarity against correlation RDMs), paired sign flips or, in loo mode,
    every condition order applied to each subject's model."""
    metric = opt.get("metric", "spearman")
    mode = opt.get("mode", "paired")
    seed = int(opt.get("seed", "3"))
    CB, B = int(opt.get("cboot", "0")), int(opt.get("boot", "0"))
    alpha = float(np.float32(1 - np.float32(95.0) / np.float32(100)))
    sidx = boot_set(NSUBJ, B, seed) if B > 0 else None
    rows_m = [ln.split() for ln in open(os.path.join(d, manifest)) if ln.strip() and not ln.startswith("#")]
    if rows_m[0][0].lower() == "subj":
        rows_m = rows_m[1:]
    times = list(dict.fromkeys(r[1] for r in rows_m))
    files = {(r[0], r[1]): r[2] for r in rows_m}
    data = subject_rdms(d)
    n = NSUBJ
    models = []
    for t in times:
        tri = []
        for s in range(n):
            mat = np.loadtxt(os.path.join(d, os.path.dirname(manifest), files[("sub%d" % s, t)]))
            tri.append((1.0 - mat)[IU])
        models.append(np.array(tri))
    draws, usable, _ = cond_draws(CB, seed, list(range(K))) if CB > 0 else (None, None, 0)
    head, cols, rows = read_report(os.path.join(d, prefix + ".rsa.1D"))
    ck = Checker()
    if not any(("# model_series_subjects: %s; mode=%s" % (manifest, mode)) in ln for ln in head):
        print("FAIL model_series_subjects header line")
        ck.fail = 1
    if len(rows) != len(times) * len(LABELS):
        print("FAIL %d rows for %d time points x %d ROIs" % (len(rows), len(times), len(LABELS)))
        return 1
    res = []
    for ti, t in enumerate(times):
        for lab in LABELS:
            tris = data[lab][1]
            z = cz(compare(tris, models[ti], metric))
            if mode == "loo":
                stat = z.mean()
                nul = np.array([abs(np.mean(cz(compare(tris, np.array([relabel_tri(m, p) for m in models[ti]]),
                                                       metric)))) for p in PERMS])
            else:
                stat, nul = group_test(z, "flip")
            res.append((ti, lab, z, stat, nul))
    mx = np.max(np.array([r[4] for r in res]), axis=0)  # one time x space family
    plo_all, phi_all = [], []
    for ti, lab, z, stat, nul in res:
        lo, hi = tail_band(nul, stat, 1e-5 * (abs(stat) + 1))
        plo_all.append(lo)
        phi_all.append(hi)
    qlo, qhi = bh(plo_all), bh(phi_all)
    for k, ((ti, lab, z, stat, nul), row) in enumerate(zip(res, rows)):
        tag = "t%d ROI %d" % (ti, lab)
        if int(row["ROI"]) != lab or int(row["time_index"]) != ti or row["time_label"] != times[ti]:
            print("FAIL %s row identity: %s" % (tag, row))
            ck.fail = 1
            continue
        ck.near(tag + " effect", row["effect"], math.tanh(z.mean()))
        ck.near(tag + " stat", row["stat"], stat, 5e-5 * max(1.0, abs(stat)))
        ck.within(tag + " p", row["p"], plo_all[k], phi_all[k])
        ck.within(tag + " q", row["q"], qlo[k], qhi[k])
        ck.within(tag + " pfwe", row["pfwe"], *tail_band(mx, stat, 1e-5 * (abs(stat) + 1)))
        if B > 0:
            lo, hi = studentized_mean(z, sidx, alpha, True)
            ck.near(tag + " bootLo", row["bootLo"], lo)
            ck.near(tag + " bootHi", row["bootHi"], hi)
        if CB > 0:
            vals = []
            for j, pos in enumerate(draws):
                if usable[j]:
                    kp = kept_pairs(pos)
                    vals.append(math.tanh(np.mean(cz(compare(data[lab][1][:, kp], models[ti][:, kp], metric)))))
            lo, hi = percentile(vals, alpha)
            ck.near(tag + " cbootLo", row["cbootLo"], lo)
            ck.near(tag + " cbootHi", row["cbootHi"], hi)
    return ck.fail


def dataset_bricks(d, prefix, want):
    """The result dataset's brick count and, per ROI, the named bricks' values
    (index: value per ROI label)."""
    vol = np.asarray(nib.load(os.path.join(d, prefix)).dataobj, np.float64).reshape(SHAPE + (-1,))
    at = atlas()
    fail = 0
    if vol.shape[-1] != want["count"]:
        print("FAIL dataset has %d sub-bricks, expected %d" % (vol.shape[-1], want["count"]))
        return 1
    for idx, per_roi in want["values"].items():
        for lab, v in per_roi.items():
            got = vol[at == lab, idx]
            if np.max(np.abs(got - v)) > 2e-5:
                print("FAIL dataset brick %d ROI %d: got %s expected %.6f" % (idx, lab, got[0], v))
                fail = 1
    return fail


def check_bricks(d, prefix, layout):
    """layout: count,column@index,... -- brick index of each report column."""
    parts_ = layout.split(",")
    head, cols, rows = read_report(os.path.join(d, prefix + ".rsa.1D"))
    want = {"count": int(parts_[0]), "values": {}}
    for p in parts_[1:]:
        col, idx = p.split("@")
        want["values"][int(idx)] = {int(r["ROI"]): float(r[col]) for r in rows}
    return dataset_bricks(d, prefix, want)


if __name__ == "__main__":
    kv = lambda args: dict(a.split("=", 1) for a in args)
    if sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3], kv(sys.argv[4:])))
    if sys.argv[1] == "series":
        sys.exit(series(sys.argv[2], sys.argv[3], sys.argv[4], kv(sys.argv[5:])))
    if sys.argv[1] == "bricks":
        sys.exit(check_bricks(sys.argv[2], sys.argv[3], sys.argv[4]))
    sys.exit(2)
