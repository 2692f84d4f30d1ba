"""Fixtures and an independent numpy computation of Quorrel's temporal nulls.

  make DIR T             an atlas of three ROIs, seven subject series of T
                         points, another modality of 9 points and a data
                         table (score, group, Other) in DIR
  check DIR PREFIX KIND SEED N [options]
                         recomputes the run here and compares PREFIX.rsa.1D
                         (r or beta, p, q, pfwe of every model and contrast)
                         and the result dataset with it.  KIND is timeshift or
                         phase; options: min_shift=K, metric=pearson|spearman,
                         neural=corr|scorr|cosine|euclid, joint=1, contrast=1,
                         dset=1 (second model -model_dset oth Other), ptol=X (Monte-Carlo tolerance
                         on p instead of the exact draw-by-draw count),
                         exact=1 (no null value may come near the observed
                         one, so the counts are compared exactly),
                         own_rng=1 (numpy's own uniform shifts or phases, an
                         independent null: use with ptol), nodset=1 (a run
                         without the result dataset)

The circular shifts and the random phases are rebuilt from the seed by the
published SplitMix64 rules, so every draw of the program is reproduced here:
shifted series are rotated with np.roll and correlated again (no lag
tables), phase draws go through numpy's double-precision FFT.  Counts are
compared with a band: a null value within TOL of the observed magnitude may
fall on either side in single precision, every other one must be counted
exactly as here.
"""
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from oracle_common import bh, pair_pivots_temporal

MASK64 = (1 << 64) - 1
GOLDEN = 0x9E3779B97F4A7C15
SHIFT_MIX = 0xA0761D6478BD642F
PHASE_MIX = 0xE7037ED1A0B428DB
NSUBJ = 7
SHAPE = (4, 3, 2)
TOL = 2e-5


# ---------------------------------------------------------------- fixtures
def fixtures(d, T):
    rng = np.random.default_rng(2024)
    rng_other = np.random.default_rng(99)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:2, :, 0] = 1
    atlas[2:4, :, 0] = 3
    atlas[:, :, 1] = 5
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(d, "atlas.nii"))
    score = np.array([2.0, 3.5, 1.25, 6.0, 4.75, 5.5, 0.5])
    group = ["a", "b", "a", "b", "c", "c", "a"]
    # A slow shared signal whose weight follows the score, so ROI 5 holds a
    # planted score effect that is locked in time across subjects.
    t = np.arange(T)
    shared = np.sin(2 * np.pi * t / T * 2.0) + 0.5 * np.cos(2 * np.pi * t / T * 3.0)
    rows = ["Subj score group Other InputFile"]
    for s in range(NSUBJ):
        data = rng.standard_normal(SHAPE + (T,))
        data[:, :, 1, :] += 0.6 * score[s] * shared
        nib.save(nib.Nifti1Image(data.astype(np.float32), np.eye(4)), os.path.join(d, "s%d.nii" % s))
        other = rng_other.standard_normal(SHAPE + (9,))  # another modality, 9 points
        nib.save(nib.Nifti1Image(other.astype(np.float32), np.eye(4)), os.path.join(d, "m%d.nii" % s))
        rows.append("sub%d %.4g %s m%d.nii s%d.nii" % (s, score[s], group[s], s, s))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def load(d):
    with open(os.path.join(d, "table.txt")) as f:
        lines = [ln.split() for ln in f if ln.strip()]
    rows = [dict(zip(lines[0], r)) for r in lines[1:]]
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    score = np.array([float(r["score"]) for r in rows])
    group = np.array([r["group"] for r in rows])
    others = [np.asarray(nib.load(os.path.join(d, r["Other"])).dataobj, np.float64) for r in rows]
    return atlas, series, score, group, others


# ---------------------------------------------------------------- random sets
def splitmix(state):
    state = (state + GOLDEN) & MASK64
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
    return state, z ^ (z >> 31)


def below(state, k):
    limit = MASK64 - (MASK64 % k)
    while True:
        state, z = splitmix(state)
        if z < limit:
            return state, z % k


def shift_set(n, T, ndraw, min_shift, seed):
    state = (seed & MASK64) ^ SHIFT_MIX
    K = T - 2 * min_shift + 1
    sh = np.zeros((ndraw, n), int)
    for d in range(1, ndraw):
        for u in range(n):
            state, v = below(state, K)
            sh[d, u] = min_shift + v
    return sh


def phase_angle(seed, n, nbin, draw, unit, b):
    c = nbin * (n * (draw - 1) + unit) + (b - 1)
    s = ((seed & MASK64) ^ PHASE_MIX)
    s = (s + (c + 1) * GOLDEN) & MASK64
    z = s
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
    z ^= z >> 31
    ang = float(z >> 11) * (2.0 * np.pi) * 2.0 ** -53
    return float(np.float32(np.cos(ang))), float(np.float32(np.sin(ang)))


# ---------------------------------------------------------------- statistics
def compare(x, y, metric):
    if metric == "pearson":
        return np.corrcoef(x, y)[0, 1]
    return stats.spearmanr(x, y)[0]


def std(v):
    v = np.asarray(v, float)
    return (v - v.mean()) / v.std()


def joint_fit(y, X, metric):
    if metric == "spearman":
        y = stats.rankdata(y)
        X = np.column_stack([stats.rankdata(c) for c in X.T])
    Xs = np.column_stack([std(c) for c in X.T])
    return np.linalg.lstsq(Xs, std(y), rcond=None)[0]


def prepared(v, metric):
    return std(stats.rankdata(v) if metric == "spearman" else v)


def joint_pivots(y, X, metric, A):
    """The pivotal statistics that the temporal draws of a fit of the columns
    of X are counted by; A holds every column of the location, whose
    residual gives the subjects' profile."""
    n = int(round((1 + np.sqrt(1 + 8 * len(y))) / 2))
    prep = lambda M: np.column_stack([prepared(c, metric) for c in M.T])
    return pair_pivots_temporal(prepared(y, metric), prep(X), n, prep(A))


def contrast_pivot(y, xa, xb, sa, sb, metric, A):
    """The pivotal statistic a contrast's draws are counted by: the
    difference of the two models' standardised columns (each with its
    sign) beside their sum; A as for joint_pivots."""
    a, b = sa * prepared(xa, metric), sb * prepared(xb, metric)
    n = int(round((1 + np.sqrt(1 + 8 * len(y))) / 2))
    A = np.column_stack([prepared(c, metric) for c in A.T])
    return pair_pivots_temporal(prepared(y, metric), np.column_stack([a - b, a + b]), n, A)[0]


def neural_rdm(y, metric):
    """Subject-by-subject matrix of the n x T series by the neural metric."""
    if metric == "scorr":
        y = np.apply_along_axis(stats.rankdata, 1, y)
    if metric in ("corr", "scorr"):
        return np.corrcoef(y)
    if metric == "cosine":
        u = y / np.linalg.norm(y, axis=1, keepdims=True)
        return u @ u.T
    return np.sqrt(((y[:, None, :] - y[None, :, :]) ** 2).sum(axis=2))


def draws(x, kind, seed, N, min_shift, rng=None):
    """Every draw's n x T series of one location (draw 0 unchanged).  With
    rng the shifts or phases are numpy's own uniform draws instead of the
    program's seeded ones."""
    n, T = x.shape
    nbin = (T - 1) // 2
    if rng is not None:
        if kind == "timeshift":
            sh = rng.integers(min_shift, T - min_shift + 1, size=(N, n))
            sh[0] = 0
            for d in range(N):
                yield np.array([np.roll(x[s], -sh[d, s]) for s in range(n)])
            return
        X = np.fft.fft(x, axis=1)
        rot = np.exp(1j * rng.uniform(0.0, 2.0 * np.pi, size=(N, n, nbin)))
        yield x
        for d in range(1, N):
            Y = X.copy()
            Y[:, 1:nbin + 1] *= rot[d]
            Y[:, T - nbin:] = np.conj(Y[:, 1:nbin + 1][:, ::-1])
            yield np.real(np.fft.ifft(Y, axis=1))
        return
    if kind == "timeshift":
        sh = shift_set(n, T, N, min_shift, seed)
        for d in range(N):
            yield np.array([np.roll(x[s], -sh[d, s]) for s in range(n)])
        return
    X = np.fft.fft(x, axis=1)
    yield x
    for d in range(1, N):
        Y = X.copy()
        for s in range(n):
            for b in range(1, nbin + 1):
                c, sn = phase_angle(seed, n, nbin, d, s, b)
                Y[s, b] = X[s, b] * complex(c, sn)
                Y[s, T - b] = np.conj(Y[s, b])
        yield np.real(np.fft.ifft(Y, axis=1))


def compute(d, kind, seed, N, opt):
    atlas, series, score, group, others = load(d)
    n = len(series)
    iu = np.triu_indices(n, 1)
    models = [np.abs(score[:, None] - score[None, :])[iu], (group[:, None] == group[None, :]).astype(float)[iu]]
    metric = opt.get("metric", "spearman")
    joint = opt.get("joint") == "1"
    neural = opt.get("neural", "corr")
    labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
    own = opt.get("own_rng") == "1"
    rng = np.random.default_rng(12345) if own else None
    # Each model's comparison enters the contrast in the neural sense: sc is
    # a distance, grp a similarity, oth takes the neural sense.
    dist = neural == "euclid"
    sign = [1.0 if dist else -1.0, 1.0 if opt.get("dset") == "1" or not dist else -1.0]
    res = {}
    for lab in labels:
        m = atlas == lab
        x = np.array([s[m].mean(axis=0) for s in series])
        if opt.get("dset") == "1":  # the second model is rebuilt here from the other modality
            models[1] = neural_rdm(np.array([s[m].mean(axis=0) for s in others]), neural)[iu]
        stat_rows = []  # per draw: effects (r or beta), then the contrast difference
        cmp_rows = []  # the same with the statistics the draws are counted by
        if own:  # the same numpy draws at every location, as in the program
            rng = np.random.default_rng(12345)
        for y in draws(x, kind, seed, N, int(opt.get("min_shift", 1)), rng):
            v = neural_rdm(y, neural)[iu]
            r = [compare(v, mv, metric) for mv in models]
            eff = list(joint_fit(v, np.column_stack(models), metric)) if joint else r
            diff = sign[0] * r[0] - sign[1] * r[1]
            stat_rows.append(eff + [diff])
            A = np.column_stack(models)
            if joint:
                cmp = list(joint_pivots(v, A, metric, A))
            else:
                cmp = [joint_pivots(v, mv[:, None], metric, A)[0] for mv in models]
            cmp_rows.append(cmp + [contrast_pivot(v, models[0], models[1], sign[0], sign[1], metric, A)])
        res[lab] = (int(m.sum()), np.array(stat_rows), np.array(cmp_rows))
    return labels, res


# ---------------------------------------------------------------- comparison
def read_report(path):
    head, rows = None, []
    with open(path) as f:
        for ln in f:
            if ln.startswith("#ROI"):
                head = ln[1:].split()
            elif not ln.startswith("#") and ln.strip():
                rows.append(ln.split())
    return head, rows


def band(null, obs, D):
    """Smallest and largest p a single-precision count can give.  Draw 0 is
    the observed data itself and always counts."""
    a = abs(obs)
    rest = null[1:]
    return (1 + np.sum(rest > a + TOL)) / D, (1 + np.sum(rest >= a - TOL)) / D


def check(d, prefix, kind, seed, N, opt):
    labels, res = compute(d, kind, seed, N, opt)
    joint = opt.get("joint") == "1"
    ptol = float(opt.get("ptol", 0))
    exact = opt.get("exact") == "1"
    names = ["sc", "oth" if opt.get("dset") == "1" else "grp"]
    if opt.get("contrast") == "1":
        names.append(names[0] + "-" + names[1])
    head, rows = read_report(os.path.join(d, prefix + ".rsa.1D"))
    col = {h: i for i, h in enumerate(head)}
    if len(rows) != len(labels):
        print("FAIL report has %d rows, expected %d" % (len(rows), len(labels)))
        return 1
    fail = 0
    ps = {}
    for k, nm in enumerate(names):
        j = k if k < 2 else 2
        effw = "diff" if k == 2 else ("b" if joint else "r")
        absnull = np.array([np.abs(res[lab][2][:, j]) for lab in labels])
        maxnull = absnull.max(axis=0)
        ps[nm] = []
        for li, lab in enumerate(labels):
            row = rows[li]
            nvox, tab, ctab = res[lab]
            obs, cobs = tab[0, j], ctab[0, j]
            if int(row[0]) != lab or int(row[2]) != nvox:
                print("FAIL row %d is ROI %s with %s voxels" % (li, row[0], row[2]))
                return 1
            got = float(row[col["%s_%s" % (nm, effw)]])
            if abs(got - obs) > 2e-5:
                print("FAIL %s %s at ROI %d: %.6f, expected %.6f" % (nm, effw, lab, got, obs))
                fail = 1
            p = float(row[col[nm + "_p"]])
            pf = float(row[col[nm + "_pfwe"]])
            lo, hi = band(absnull[li], cobs, N)
            flo, fhi = band(maxnull, cobs, N)
            ps[nm].append(p)
            if exact and (hi - lo > 1e-9 or fhi - flo > 1e-9):
                print("FAIL %s at ROI %d: a null value ties the observed one; no exact comparison" % (nm, lab))
                fail = 1
            if ptol > 0:
                ok = abs(p - lo) <= ptol and abs(pf - flo) <= ptol
            else:
                ok = lo - 1e-6 <= p <= hi + 1e-6 and flo - 1e-6 <= pf <= fhi + 1e-6
            if not ok:
                print("FAIL %s at ROI %d: p %g pfwe %g, expected p in [%g, %g], pfwe in [%g, %g]"
                      % (nm, lab, p, pf, lo, hi, flo, fhi))
                fail = 1
            if p < 1.0 / N - 1e-7:
                print("FAIL %s at ROI %d: p %g below 1/D" % (nm, lab, p))
                fail = 1
        q = np.array([float(r[col[nm + "_q"]]) for r in rows])
        if np.max(np.abs(q - bh(ps[nm]))) > 1e-5:
            print("FAIL %s q-values %s, expected %s" % (nm, q, bh(ps[nm])))
            fail = 1
    if opt.get("nodset") != "1":
        fail |= check_dataset(d, prefix, labels, res, names, rows, col, joint)
    return fail


def z_of(p, s):
    if p >= 1:
        return 0.0
    return np.sign(s) * stats.norm.isf(max(p, 1e-8) / 2)


def check_dataset(d, prefix, labels, res, names, rows, col, joint):
    """Sub-bricks: per model effect and Z, per model ZFWE, per contrast diff
    and Zdiff, per contrast ZdiffFWE; each ROI painted with its value."""
    img = nib.load(os.path.join(d, prefix))
    vol = np.asarray(img.dataobj, np.float64).reshape(SHAPE + (-1,))
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    nmod = 2
    ncon = len(names) - 2
    if vol.shape[-1] != 3 * nmod + 3 * ncon:
        print("FAIL dataset has %d sub-bricks" % vol.shape[-1])
        return 1
    fail = 0
    effw = "b" if joint else "r"
    for li, lab in enumerate(labels):
        m = atlas == lab
        row = rows[li]
        for k, nm in enumerate(names):
            if k < 2:
                b_eff, b_z, b_fwe = 2 * k, 2 * k + 1, 2 * nmod + k
                eff = float(row[col["%s_%s" % (nm, effw)]])
            else:
                b_eff, b_z, b_fwe = 3 * nmod, 3 * nmod + 1, 3 * nmod + 2
                eff = float(row[col[nm + "_diff"]])
            p = float(row[col[nm + "_p"]])
            pf = float(row[col[nm + "_pfwe"]])
            want = [(b_eff, eff, 2e-5), (b_z, z_of(p, eff), 2e-3), (b_fwe, z_of(pf, eff), 2e-3)]
            for b, v, tol in want:
                if np.max(np.abs(vol[m, b] - v)) > tol:
                    print("FAIL dataset brick %d at ROI %d: %s, expected %.6f" % (b, lab, vol[m, b][:1], v))
                    fail = 1
    if np.any(vol[atlas == 0] != 0):
        print("FAIL dataset has values outside the ROIs")
        fail = 1
    return fail


def main():
    cmd = sys.argv[1]
    if cmd == "make":
        fixtures(sys.argv[2], int(sys.argv[3]))
        return 0
    if cmd == "check":
        d, prefix, kind, seed, N = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6])
        opt = dict(a.split("=", 1) for a in sys.argv[7:])
        return check(d, prefix, kind, seed, N, opt)
    print("unknown command", cmd)
    return 2


if __name__ == "__main__":
    sys.exit(main())
