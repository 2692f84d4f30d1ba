#!/usr/bin/python3
"""Independent numpy implementation of Oskern's computations, used by the
end-to-end tests: it builds a small synthetic study, runs Oskern and checks
every number it writes.

    oskern_oracle.py BIN WORKDIR CASE-NAME [Oskern options...]

The case name picks the fixture; the options are passed to Oskern after the
fixture's own.  Exit status 0 when every value agrees."""
import itertools
import zlib
import os
import subprocess
import sys

import numpy as np
from scipy.stats import rankdata

f32 = np.float32


# ---------------------------------------------------------------- fixture
def make_fixture(d, case):
    rng = np.random.default_rng(zlib.crc32(case.encode()))
    os.makedirs(d, exist_ok=True)
    T, F = 7, 24
    subjects = ["s2", "s10", "s.x"]          # byte order: s.x s10 s2
    ties = case.startswith("ties")
    same = case.startswith("same")
    if ties:  # subjects sharing one of four condition geometries: their fits tie exactly
        subjects = [f"s{k}" for k in range(12)]
    if same:  # ten subjects with the same observations: every subject has the same fit, whose float sum rounds
        subjects = [f"s{k}" for k in range(10)]
    gaps = case.startswith("gaps")
    if gaps and not case.startswith("gaps3"):  # eight subjects, some without data at some windows (gap_of)
        subjects = [f"g{k}" for k in range(8)]
    noise = {}
    # MEG fields in tesla, or values near 1e9: the float products of sums of squares would under- or overflow
    scale = 1e-13 if case.startswith("tesla") else 1e9 if case.startswith("giga") else 1.0
    conds = ["c", "a", "d", "b"]
    nparts = 2
    tvals = np.cumsum(rng.uniform(0.5, 1.5, T)) - 2.0
    with open(f"{d}/time.txt", "w") as fh:
        fh.write("time_index time_value time_unit time_label\n")
        for t in range(T):
            fh.write(f"{t} {tvals[t]:.6f} s t{t:02d}\n")
    with open(f"{d}/feat.txt", "w") as fh:
        fh.write("feature_label x\n")
        for k in range(F):
            fh.write(f"F{k} {k * 0.5}\n")
    with open(f"{d}/nbhd1.txt", "w") as fh:  # one neighbourhood
        fh.write("Neighborhood Feature\nant F0\nant F2\nant F3\n")
    with open(f"{d}/nbhd.txt", "w") as fh:
        fh.write("Neighborhood Feature\n")
        for n, f in [("post", "F4"), ("ant", "F2"), ("post", "F1"), ("ant", "F0"), ("post", "F3"), ("ant", "F3")]:
            fh.write(f"{n} {f}\n")
    os.makedirs(f"{d}/obs", exist_ok=True)
    base = {c: rng.normal(size=(T, F)) for c in conds}
    rows = []
    first = {}  # gapsz: each subject's first observation of a, which its second cancels
    for si, s in enumerate(subjects):
        own = {c: base[conds[(ci + si % 4) % 4]] for ci, c in enumerate(conds)} if ties else base
        for p in range(nparts):
            for ci, c in enumerate(conds):
                for rep in range(1 + (ci + p) % 2):
                    oid = f"o{p}{ci}{rep}"
                    if not same or oid not in noise:
                        noise[oid] = rng.normal(size=(T, F))
                    m = own[c] + (0.02 if ties else 0.8) * noise[oid]
                    if gaps:
                        gap_of(case, s, c, p, m, rep, first)
                    fn = f"obs/{s.replace('.', '_')}_{oid}.1D"
                    np.savetxt(f"{d}/{fn}", m * scale, fmt="%.6f" if scale == 1.0 else "%.7e")
                    rows.append((s, oid, c, f"run{p}", fn))
    order = rng.permutation(len(rows))
    with open(f"{d}/table.txt", "w") as fh:
        fh.write("Subj Observation Condition Partition Extra InputFile\n")
        for i in order:
            s, oid, c, p, fn = rows[i]
            fh.write(f"{s} {oid} {c} {p} x{i} {fn}\n")
    # the model lists the conditions in another order than the sorted one
    mconds = ["d", "b", "a", "c"]
    M = rng.uniform(0, 2, size=(4, 4))
    M = np.round((M + M.T) / 2, 4)
    np.fill_diagonal(M, 0)
    with open(f"{d}/mcond.txt", "w") as fh:
        fh.write("ConditionIndex Condition\n")
        for i, c in enumerate(mconds):
            fh.write(f"{i} {c}\n")
    np.savetxt(f"{d}/model.1D", M, fmt="%.4f")


def gap_of(case, s, c, p, m, rep, first):
    """The gaps of the missing-data cases, written into observation m of
    subject s, condition c, partition p (0 or 1), repetition rep.  gaps: g3's recording
    ends at sample 3 (zeros after it), g5's condition b holds 0 throughout
    (a condition without trials), g6's condition c holds 1.5 in partition
    run1 from sample 5 (crossnobis loses it there, the other metrics keep
    it), g1's features F0, F2 and F3 (the 'ant' neighbourhood) hold 0 at
    samples 0 and 1.  gaps3 (three subjects): s10 ends at sample 5 and s2
    at sample 6, so that the window at sample 5 keeps two subjects and the
    last one s.x alone.  gapsf: g0-g5's condition a holds 0 at features
    F1-F17 (70% of them) from sample 2 on, g7's at all but F20 and F21,
    as a condition image masked otherwise; gapsg: g7's alone.  gapsz:
    g0-g5's condition a at F1-F17 from sample 2 on holds the negated
    values of its first observation in its second and 0 in its third, so
    that its mean is 0 there though every value is data (first: the
    first observations)."""
    if case.startswith("gapsz"):
        if c == "a" and s in ("g0", "g1", "g2", "g3", "g4", "g5"):
            if p == 0 and rep == 0:
                first[s] = m[2:, 1:18].copy()
            else:
                m[2:, 1:18] = -first[s] if p == 0 else 0.0
        return
    if case.startswith("gaps3"):
        end = {"s10": 5, "s2": 6}.get(s)
        if end is not None:
            m[end:] = 0.0
        return
    if case.startswith("gapsf"):
        if c == "a" and s in ("g0", "g1", "g2", "g3", "g4", "g5"):
            m[2:, 1:18] = 0.0
        elif c == "a" and s == "g7":
            m[2:, [f for f in range(m.shape[1]) if f not in (20, 21)]] = 0.0
        return
    if case.startswith("gapsg"):  # g7's cut alone: subject windows with fewer than 3 such features only
        if c == "a" and s == "g7":
            m[2:, [f for f in range(m.shape[1]) if f not in (20, 21)]] = 0.0
        return
    if s == "g3":
        m[3:] = 0.0
    elif s == "g5" and c == "b":
        m[:] = 0.0
    elif s == "g6" and c == "c" and p == 1:
        m[5:] = 1.5
    elif s == "g1":
        m[0:2, [0, 2, 3]] = 0.0


# ---------------------------------------------------------------- readers
def read_words(path):
    rows = []
    for line in open(path):
        line = line.split("#", 1)[0].split()
        if line:
            rows.append(line)
    return rows


def read_table(path):
    rows = read_words(path)
    hdr = rows[0]
    return [dict(zip([h.lower() for h in hdr], r)) for r in rows[1:]]


def load_study(d, opts):
    tab = read_table(f"{d}/table.txt")
    tax = read_table(f"{d}/time.txt")
    fax = read_table(f"{d}/feat.txt")
    subjects = sorted({r["subj"] for r in tab}, key=lambda s: s.encode())
    conds = sorted({r["condition"] for r in tab}, key=lambda s: s.encode())
    parts = {s: sorted({r["partition"] for r in tab if r["subj"] == s}, key=lambda x: x.encode()) for s in subjects}
    obs = []
    for r in tab:
        s = subjects.index(r["subj"])
        o = dict(subj=s, cond=conds.index(r["condition"]), part=parts[r["subj"]].index(r["partition"]),
                 id=r["observation"], path=f"{d}/{r['inputfile']}")
        o["mat"] = np.loadtxt(o["path"], ndmin=2).astype(f32)
        obs.append(o)
    obs.sort(key=lambda o: (o["subj"], o["part"], o["cond"], o["id"].encode(), o["path"].encode()))
    tval = np.array([float(r["time_value"]) for r in tax])
    tlab = [r["time_label"] for r in tax]
    flab = [r["feature_label"] for r in fax]
    nb = None
    if opts.get("nbhd"):
        nt = read_table(f"{d}/{opts['nbhd']}")
        names = sorted({r["neighborhood"] for r in nt}, key=lambda s: s.encode())
        nb = [(n, sorted(flab.index(r["feature"]) for r in nt if r["neighborhood"] == n)) for n in names]
    return dict(obs=obs, subjects=subjects, conds=conds, parts=parts, tval=tval, tlab=tlab, flab=flab, nb=nb)


# ---------------------------------------------------------------- the computations
def windows(T, width, step, tval, tlab):
    nw = (T - width) // step + 1
    out = []
    for w in range(nw):
        s = w * step
        e = s + width - 1
        out.append(dict(start=s, end=e, value=np.mean(tval[s:e + 1]), label=tlab[s] if width == 1 else f"w{w:04d}"))
    return out


def window_vector(mat, start, width, reduce, feats):
    sub = mat[start:start + width][:, feats]
    if reduce == "concat":
        return sub.reshape(-1).astype(f32)
    return (sub.astype(np.float64).sum(axis=0) / width).astype(f32)


def condition_means(st, s, start, opts, feats, by_part):
    C = len(st["conds"])
    R = len(st["parts"][st["subjects"][s]]) if by_part else 1
    n = len(feats) * (opts["width"] if opts["reduce"] == "concat" else 1)
    sums = np.zeros((R, C, n), f32)
    cnt = np.zeros((R, C), int)
    for o in st["obs"]:
        if o["subj"] != s:
            continue
        r = o["part"] if by_part else 0
        sums[r, o["cond"]] = (sums[r, o["cond"]] + window_vector(o["mat"], start, opts["width"], opts["reduce"], feats)).astype(f32)
        cnt[r, o["cond"]] += 1
    for r in range(R):
        for c in range(C):
            sums[r, c] = (sums[r, c] * f32(f32(1) / f32(cnt[r, c]))).astype(f32)
    center = opts["center"] == ("partition" if by_part else "subject")
    if center:
        mean = (sums.astype(np.float64).sum(axis=1) / C).astype(f32)
        sums = (sums - mean[:, None, :]).astype(f32)
    return sums


def rdm(st, s, start, opts, feats):
    C = len(st["conds"])
    metric = opts["metric"]
    if metric == "crossnobis":
        P = condition_means(st, s, start, opts, feats, True).astype(np.float64)
        R, _, n = P.shape
        out = np.zeros((C, C))
        for i in range(C):
            for j in range(i + 1, C):
                D = P[:, i, :] - P[:, j, :]
                out[i, j] = out[j, i] = (np.sum(D.sum(axis=0) ** 2) - np.sum(D ** 2)) / (n * R * (R - 1))
        return out
    X = condition_means(st, s, start, opts, feats, False)[0].astype(np.float64)
    out = np.zeros((C, C))
    for i in range(C):
        for j in range(i + 1, C):
            x, y = X[i], X[j]
            if metric == "corr":
                xc, yc = x - x.mean(), y - y.mean()
                den = np.sqrt((xc @ xc) * (yc @ yc))
                v = 1 - (xc @ yc / den if den > 0 else 0.0)
            elif metric == "cosine":
                den = np.sqrt((x @ x) * (y @ y))
                v = 1 - (x @ y / den if den > 0 else 0.0)
            else:
                v = np.sqrt(np.sum((x - y) ** 2))
            out[i, j] = out[j, i] = v
    return out


def has_data(st, s, start, opts, feats):
    """False where every observation of the subject, or of one of its
    conditions (crossnobis: in one partition), holds one value over the
    window's samples and features."""
    flat = {}
    for o in st["obs"]:
        if o["subj"] != s:
            continue
        sub = o["mat"][start:start + opts["width"]][:, feats]
        key = (o["cond"], o["part"]) if opts["metric"] == "crossnobis" else o["cond"]
        flat[key] = flat.get(key, True) and bool(np.all(sub == sub.flat[0]))
    return not any(flat.values())


def no_data(C):
    """The no-data mark: NaN off the diagonal."""
    out = np.full((C, C), np.nan)
    np.fill_diagonal(out, 0.0)
    return out


def features_with_data(st, s, start, opts, feats):
    """The features of feats where every condition's mean pattern over the
    window (reduce mean, pooled over partitions) holds data: in these float
    data an exact 0 of a condition mean whose every observation holds 0
    over the window there is no data, and takes its feature out of every
    condition; a mean that cancels to 0 is a value."""
    C = len(st["conds"])
    sums, cnt = np.zeros((C, len(feats))), np.zeros(C)
    zero = np.ones((C, len(feats)), bool)
    for o in st["obs"]:
        if o["subj"] == s:
            sums[o["cond"]] += window_vector(o["mat"], start, opts["width"], "mean", feats)
            cnt[o["cond"]] += 1
            zero[o["cond"]] &= np.all(o["mat"][start:start + opts["width"]][:, feats] == 0.0, axis=0)
    means, zero = sums[cnt > 0] / cnt[cnt > 0][:, None], zero[cnt > 0]
    return [f for k, f in enumerate(feats) if not np.any((means[:, k] == 0.0) & zero[:, k])]


def cell_rdm(st, s, start, opts, feats):
    """The window RDM over the features that hold every condition, or the
    no-data mark (fewer than 3 of them too)."""
    if not has_data(st, s, start, opts, feats):
        return no_data(len(st["conds"]))
    kept = features_with_data(st, s, start, opts, feats)
    if len(kept) < min(len(feats), 3):
        return no_data(len(st["conds"]))
    return rdm(st, s, start, opts, kept)


def present(M):
    return not np.isnan(M[0, 1])


def triangle(M):
    return M[np.triu_indices(M.shape[0], 1)]


def compare(x, y, method):
    if method == "spearman":
        x, y = rankdata(x), rankdata(y)
    xc, yc = x - x.mean(), y - y.mean()
    den = np.sqrt((xc @ xc) * (yc @ yc))
    return xc @ yc / den if den > 0 else 0.0


def fisher_z(f):
    f = float(f32(f))
    if f < -0.99932897:
        return -4.0
    if f > 0.99932897:
        return 4.0
    return float(np.arctanh(f))


def onesample_t(v):
    m = v.mean()
    s = np.std(v, ddof=1)
    if s <= 1e-30 or np.all(v == v[0]):  # equal values have no spread, whatever the rounding of their mean
        return 1e30 if m > 0 else (-1e30 if m < 0 else 0.0)
    return m / (s / np.sqrt(len(v)))


def inference(cells, model, opts):
    """cells[s][c]: RDMs; exact relabelings only.  A subject without data
    in a cell takes no part there: each cell's statistics over the others
    (the sign flips the run's rows read on them); a cell with too few has
    no test (NaN), and one whose fewer subjects' sign flips cannot give p
    <= 0.05 (2 / 2^n above it) leaves the family maximum (PFWE NaN)."""
    S, K = len(cells), len(cells[0])
    C = model.shape[0]
    v = triangle(model)
    kept = [[s for s in range(S) if present(cells[s][c])] for c in range(K)]
    fit = np.full((S, K), np.nan)
    for c in range(K):
        for s in kept[c]:
            fit[s, c] = compare(triangle(cells[s][c]), v, opts["compare"])
    z = np.vectorize(fisher_z)(fit)
    effect = np.array([np.tanh(z[kept[c], c].mean()) if kept[c] else np.nan for c in range(K)])
    subj = opts["null"] == "subjects"
    if subj:
        rows = [np.array([-1.0 if (r >> k) & 1 else 1.0 for k in range(S)]) for r in range(2 ** S)]
    else:
        rows = list(itertools.permutations(range(C)))
    R = len(rows)
    stat, nul = np.full(K, np.nan), np.zeros((K, R))
    tested = np.array([len(kept[c]) >= (2 if subj else 1) for c in range(K)])
    family = tested.copy()
    for c in range(K):
        k = kept[c]
        if not tested[c]:
            continue
        if subj:
            stat[c] = onesample_t(z[k, c])
            nul[c] = [abs(onesample_t(sg[k] * z[k, c])) for sg in rows]
            family[c] = len(k) == S or 2.0 / 2 ** len(k) <= 0.05
            continue
        stat[c] = z[k, c].mean()
        for j, p in enumerate(rows):
            p = np.array(p)
            zz = [fisher_z(compare(triangle(cells[s][c][np.ix_(p, p)]), v, opts["compare"])) for s in k]
            nul[c, j] = abs(np.mean(zz))
        G = abs(stat[c])
        tol = (G + 1) * 2.0 ** -17
        nul[c, np.abs(nul[c] - G) <= tol] = G
    G = np.abs(stat)
    p = np.array([np.sum(nul[c] >= G[c] * (1 - 1e-7)) / R if tested[c] else np.nan for c in range(K)])
    W = nul[family].max(axis=0) if family.any() else np.zeros(R)
    pfwe = np.array([np.sum(W >= G[c] * (1 - 1e-7)) / R if family[c] else np.nan for c in range(K)])
    q = np.full(K, np.nan)
    idx = np.flatnonzero(tested)
    order = idx[np.argsort(p[idx], kind="stable")]
    r = 1.0
    for i in range(len(idx), 0, -1):
        r = min(r, p[order[i - 1]] * len(idx) / i)
        q[order[i - 1]] = min(1.0, r)
    return dict(fit=fit, z=z, effect=effect, stat=stat, p=p, q=q, pfwe=pfwe, R=R, kept=kept,
                untested=int((~tested).sum()), unreached=int((tested & ~family).sum()))


def cross_time(st, s, wins, opts, feats, prim):
    C = len(st["conds"])
    P = [condition_means(st, s, w["start"], opts, feats, True).astype(np.float64) for w in wins]
    R, _, n = P[0].shape
    out = {}
    for A in range(len(wins)):
        for B in range(A, len(wins)):
            for a in range(C - 1):
                for b in range(a + 1, C):
                    if A == B:
                        out[A, B, a, b] = prim[A][a, b]
                        continue
                    if not (present(prim[A]) and present(prim[B])):
                        out[A, B, a, b] = np.nan
                        continue
                    tot = 0.0
                    for r in range(R):
                        for q in range(R):
                            if q != r:
                                tot += np.sum((P[A][r, a] - P[A][r, b]) * (P[B][q, a] - P[B][q, b]))
                    out[A, B, a, b] = tot / (n * R * (R - 1))
    return out


# ---------------------------------------------------------------- checks
class Checker:
    def __init__(self):
        self.bad = 0
        self.n = 0

    def close(self, what, got, want, rtol=2e-5, atol=2e-6):
        self.n += 1
        got, want = float(got), float(want)
        # not a number only where the oracle has none
        same_nan = np.isnan(want) and np.isnan(got)
        if not same_nan and not (abs(got - want) <= atol + rtol * abs(want)):
            self.bad += 1
            if self.bad <= 20:
                print(f"MISMATCH {what}: got {got!r} want {want!r}")

    def equal(self, what, got, want):
        self.n += 1
        if got != want:
            self.bad += 1
            if self.bad <= 20:
                print(f"MISMATCH {what}: got {got!r} want {want!r}")


def check_gaps(ck, prefix, err, st, wins, prim, nrd, inf, opts):
    """The subjects with data at each window and neighbourhood window, and
    the run's one warning where some have none, with its counts."""
    S, W = len(st["subjects"]), len(wins)
    tables = [("nsubj", [[prim[s][w] for s in range(S)] for w in range(W)], 4)]
    if nrd is not None:
        tables.append(("neighborhood_nsubj", [[nrd[s][k][w] for s in range(S)] for k in range(len(nrd[0]))
                                              for w in range(W)], 6))
    out, none, lack = [], 0, 0
    for name, cells, keys in tables:
        hdr, rows = data_rows(f"{prefix}.trdm.{name}.1D")
        ck.equal(f"{name} header", hdr[-1], "NSubj")
        ck.equal(f"{name} rows", len(rows), len(cells))
        left = []
        for r, cell in zip(rows, cells):
            n = sum(present(m) for m in cell)
            ck.equal(f"{name} count", int(r[-1]), n)
            left.append(S - n)
        out.append(left)
    # Each subject cell without data: none at all, or a condition (partition) without it.
    for s in range(S):
        for cellset, feats_of in ((prim[s], lambda i: list(range(len(st["flab"])))),) + (
                ((sum(nrd[s], []), lambda i: st["nb"][i // W][1]),) if nrd is not None else ()):
            for i, m in enumerate(cellset):
                if present(m):
                    continue
                start = wins[i % W]["start"]
                every = all(np.all(o["mat"][start:start + opts["width"]][:, feats_of(i)] ==
                                   o["mat"][start, feats_of(i)[0]]) for o in st["obs"] if o["subj"] == s)
                # (fewer than 3 features that hold every condition: no data there either)
                every = every or has_data(st, s, start, opts, feats_of(i))
                none, lack = none + every, lack + (not every)
    text = " ".join(err.split())
    # Subject windows whose patterns were formed over the features that hold every condition, and those that kept
    # fewer than 3 of them: one warning of their own.
    part, few, worst = 0, 0, None
    for s in range(S):
        for cellset, feats_of in ((prim[s], lambda i: list(range(len(st["flab"])))),) + (
                ((sum(nrd[s], []), lambda i: st["nb"][i // W][1]),) if nrd is not None else ()):
            for i, m in enumerate(cellset):
                feats, start = feats_of(i), wins[i % W]["start"]
                if not has_data(st, s, start, opts, feats):
                    continue
                kept = features_with_data(st, s, start, opts, feats)
                if len(kept) < min(len(feats), 3):
                    few += 1
                elif len(kept) < len(feats):
                    part += 1
                    if worst is None or len(kept) * worst[1] < worst[0] * len(feats):
                        worst = (len(kept), len(feats))
    ck.equal("warnings of features without data", text.count("held values without data at some features"),
             1 if part or few else 0)
    if part:
        ck.equal("features warning counts", ("condition): %d subject windows' patterns were formed over the features "
                                             "that hold every condition (as few as %d of %d)" % (part, worst[0],
                                                                                              worst[1])) in text, True)
    if few:
        ck.equal("features warning few", "%s %d subject windows kept fewer than 3 such features" % (
            ";" if part else "condition):", few) in text, True)
    warned = text.count("some subjects have no data")
    gaps = [sum(x > 0 for x in left) for left in out]
    ck.equal("warnings without data", warned, 1 if any(gaps) else 0)
    if not any(gaps) or warned != 1:
        return
    left = [x for lft in out for x in lft if x > 0]
    rng_ = str(min(left)) + ("" if max(left) == min(left) else " to %d" % max(left))
    where = "%d of %d windows" % (gaps[0], W)
    if nrd is not None:
        where += " and %d of %d neighborhood windows" % (gaps[1], len(out[1]))
    want = ["Oskern: at %s some subjects have no data" % where,
            "%s of the %d subjects %s left out there (%d subject windows hold no data, %d lack a condition)" % (
                rng_, S, "is" if max(left) == 1 else "are", none, lack)]
    if inf is not None and inf["untested"]:
        want.append("%d of the tested cells keep too few subjects for their null and have no test there (NaN)"
                    % inf["untested"])
    if inf is not None and inf["unreached"]:
        want.append("%d keep fewer than 6, whose sign flips cannot give p <= 0.05: they leave the family-wise "
                    "maximum (PFWE NaN)" % inf["unreached"])
    tabs = "%s.trdm.nsubj.1D %s the count" % (prefix, "gives") if nrd is None else \
        "%s.trdm.nsubj.1D and %s.trdm.neighborhood_nsubj.1D give the count" % (prefix, prefix)
    want.append(tabs)
    for w in want:
        ck.equal("warning says %r" % w, w in text, True)
    for w, n in (("have no test there", inf["untested"] if inf else 0), ("leave the family-wise", inf["unreached"] if inf else 0)):
        if n == 0:
            ck.equal("warning does not say %r" % w, w in text, False)


def data_rows(path):
    rows = [l.split() for l in open(path) if not l.startswith("#") and l.strip()]
    return rows[0], rows[1:]


def main():
    binp, d, case = sys.argv[1:4]
    extra = sys.argv[4:]
    make_fixture(d, case)
    opts = dict(metric="corr", width=1, step=1, reduce="mean", center="none", compare="spearman",
                null="subjects", dynamics=None, cross=False, nbhd=False, model=False, series=None, submat=True)
    i = 0
    while i < len(extra):
        o = extra[i]
        if o == "-cross_time_crossnobis":
            opts["cross"] = True
            i += 1
            continue
        if o == "-model":
            opts["model"] = True
            i += 1
            continue
        if o in ("-nbhd", "-nbhd1"):
            opts["nbhd"] = "nbhd.txt" if o == "-nbhd" else "nbhd1.txt"
            i += 1
            continue
        a = extra[i + 1]
        key = {"-metric": "metric", "-window_width": "width", "-window_step": "step", "-window_reduce": "reduce",
               "-center_conditions": "center", "-compare": "compare", "-temporal_null": "null",
               "-rdm_dynamics": "dynamics", "-model_series_out": "series", "-subject_matrices": "submat"}[o]
        opts[key] = int(a) if key in ("width", "step") else (a == "yes" if key == "submat" else a)
        i += 2
    prefix = f"{d}/out/r"
    os.makedirs(f"{d}/out", exist_ok=True)
    cmd = [f"{binp}/Oskern", "-dataTable", f"{d}/table.txt", "-time_axis", f"{d}/time.txt",
           "-feature_axis", f"{d}/feat.txt", "-prefix", prefix, "-overwrite", "-quiet",
           "-metric", opts["metric"], "-window_width", str(opts["width"]), "-window_step", str(opts["step"]),
           "-window_reduce", opts["reduce"], "-center_conditions", opts["center"],
           "-subject_matrices", "yes" if opts["submat"] else "no"]
    if opts["model"]:
        cmd += ["-model_mat", f"{d}/model.1D", "-model_conditions", f"{d}/mcond.txt",
                "-compare", opts["compare"], "-temporal_null", opts["null"]]
    if opts["dynamics"]:
        cmd += ["-rdm_dynamics", opts["dynamics"]]
    if opts["cross"]:
        cmd += ["-cross_time_crossnobis"]
    if opts["nbhd"]:
        cmd += ["-feature_neighborhoods", f"{d}/{opts['nbhd']}"]
    if opts["series"]:
        cmd += ["-model_series_out", opts["series"]]
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        print("Oskern failed:", res.stderr)
        return 1

    st = load_study(d, opts)
    S, C = len(st["subjects"]), len(st["conds"])
    nrd = None
    F = len(st["flab"])
    wins = windows(len(st["tval"]), opts["width"], opts["step"], st["tval"], st["tlab"])
    W = len(wins)
    allf = list(range(F))
    prim = [[cell_rdm(st, s, w["start"], opts, allf) for w in wins] for s in range(S)]
    ck = Checker()

    hdr, rows = data_rows(f"{prefix}.trdm.1D")
    k = 0
    for s in range(S):
        for w in range(W):
            for a in range(C):
                for b in range(a + 1, C):
                    r = rows[k]
                    k += 1
                    ck.equal("movie keys", r[:2] + r[3:7], [st["subjects"][s], str(w), "s", wins[w]["label"],
                                                          st["conds"][a], st["conds"][b]])
                    ck.close("time value", r[2], wins[w]["value"], 1e-10, 1e-12)
                    ck.close(f"rdm s{s} w{w} ({a},{b})", r[7], prim[s][w][a, b])
    ck.equal("movie rows", len(rows), k)
    if opts["submat"]:
        lab = lambda n: "".join(ch if (ch.isascii() and ch.isalnum()) or ch in "-_" else "_" for ch in n)
        for s in range(S):
            for w in range(W):
                m = np.loadtxt(f"{prefix}_s{s:04d}_{lab(st['subjects'][s])}_t{w:04d}.1D")
                ck.equal("square matrix shape", m.shape, (C, C))
                for a in range(C):
                    for b in range(C):
                        ck.close("square matrix", m[a, b], prim[s][w][a, b], 1e-5, 1e-5)

    nb = st["nb"]
    cells = prim
    if nb:
        nrd = [[[cell_rdm(st, s, w["start"], opts, feats) for w in wins] for (_, feats) in nb] for s in range(S)]
        hdr, rows = data_rows(f"{prefix}.trdm.neighborhoods.1D")
        k = 0
        for s in range(S):
            for ki, (name, _) in enumerate(nb):
                for w in range(W):
                    for a in range(C):
                        for b in range(a + 1, C):
                            r = rows[k]
                            k += 1
                            ck.equal("nb keys", r[:4], [st["subjects"][s], str(ki), name, str(w)])
                            ck.close("nb rdm", r[9], nrd[s][ki][w][a, b])
        cells = [[nrd[s][ki][w] for ki in range(len(nb)) for w in range(W)] for s in range(S)]

    inf = None
    if opts["model"]:
        mc = [r["condition"] for r in read_table(f"{d}/mcond.txt")]
        M = np.loadtxt(f"{d}/model.1D")
        idx = [mc.index(c) for c in st["conds"]]
        model = M[np.ix_(idx, idx)]
        inf = inference(cells, model, opts)
        K = len(cells[0])
        fits = f"{prefix}.trdm.neighborhood_fits.1D" if nb else f"{prefix}.trdm.fits.1D"
        hdr, rows = data_rows(fits)
        for s in range(S):
            for c in range(K):
                r = rows[s * K + c]
                ck.close("fit", r[-2], inf["fit"][s, c], 1e-4, 1e-5)
                ck.close("fisher z", r[-1], inf["z"][s, c], 1e-4, 1e-5)
        infn = f"{prefix}.trdm.neighborhood_inference.1D" if nb else f"{prefix}.trdm.inference.1D"
        hdr, rows = data_rows(infn)
        ck.equal("inference rows", len(rows), K)
        for c in range(K):
            r = rows[c][-5:]
            ck.close(f"effect {c}", r[0], inf["effect"][c], 1e-4, 1e-5)
            ck.close(f"stat {c}", r[1], inf["stat"][c], 1e-4, 1e-5)
            ck.close(f"p {c}", r[2], inf["p"][c], 0, 1e-7)
            ck.close(f"q {c}", r[3], inf["q"][c], 1e-6, 1e-7)
            ck.close(f"pfwe {c}", r[4], inf["pfwe"][c], 0, 1e-7)
        meta = dict(l.split(" ", 1) for l in open(f"{prefix}.trdm.meta").read().splitlines())
        ck.equal("nperm_used", meta["nperm_used"], str(inf["R"]))
        ck.equal("relabelings", meta["relabelings"], "exact")
        if opts["null"] == "subjects":
            ck.equal("smallest p is 2/R", all(not float(r[-3]) < 2.0 / inf["R"] - 1e-9 for r in rows), True)

    if opts["dynamics"]:
        def check_dyn(path, series_list, keys_len):
            hdr, rows = data_rows(path)
            k = 0
            for key, series in series_list:
                for A in range(W):
                    for B in range(A, W):
                        r = rows[k]
                        k += 1
                        want = (compare(triangle(series[A]), triangle(series[B]), opts["dynamics"])
                                if present(series[A]) and present(series[B]) else np.nan)
                        ck.equal("dyn keys", r[:keys_len], key)
                        ck.close("dynamics", r[-1], want, 1e-4, 1e-5)
            ck.equal("dyn rows", len(rows), k)
        check_dyn(f"{prefix}.trdm.dynamics.1D", [([st["subjects"][s]], prim[s]) for s in range(S)], 1)
        if nb:
            check_dyn(f"{prefix}.trdm.neighborhood_dynamics.1D",
                      [([st["subjects"][s], str(ki)], nrd[s][ki]) for s in range(S) for ki in range(len(nb))], 2)

    if opts["cross"]:
        def check_ct(path, jobs):
            hdr, rows = data_rows(path)
            k = 0
            for feats, pr in jobs:
                s = pr[0]
                ct = cross_time(st, s, wins, opts, feats, pr[1])
                for A in range(W):
                    for B in range(A, W):
                        for a in range(C - 1):
                            for b in range(a + 1, C):
                                ck.close(f"cross-time {A},{B},{a},{b}", rows[k][-1], ct[A, B, a, b], 1e-4, 1e-5)
                                k += 1
            ck.equal("cross-time rows", len(rows), k)
        check_ct(f"{prefix}.trdm.cross_time_crossnobis.1D", [(allf, (s, prim[s])) for s in range(S)])
        if nb:
            check_ct(f"{prefix}.trdm.neighborhood_cross_time_crossnobis.1D",
                     [(feats, (s, nrd[s][ki])) for s in range(S) for ki, (_, feats) in enumerate(nb)])

    if opts["series"] in ("independent", "loo"):
        man = f"{prefix}.model_series.1D" if opts["series"] == "independent" else f"{prefix}.loo_model_series.1D"
        hdr, rows = data_rows(man)
        k = 0
        for s in (range(S) if opts["series"] == "loo" else [None]):
            for w in range(W):
                r = rows[k]
                k += 1
                others = [x for x in range(S) if x != s and present(prim[x][w])]
                want = np.mean([prim[x][w] for x in others], axis=0) if others else no_data(C)
                m = np.loadtxt(f"{d}/out/{r[-1]}")
                ck.equal("series label", r[-2], wins[w]["label"])
                ck.equal("series matrix without data", np.isnan(m).tolist(), np.isnan(want).tolist())
                ck.close("series matrix", np.nanmax(np.abs(m - want)), 0, 0, 1e-5)

    check_gaps(ck, prefix, res.stderr, st, wins, prim, nrd, inf, opts)
    if case.startswith("gapsf"):  # zeros of one condition are no noise of the others
        ck.equal("no warning of unequal noise", "the conditions' noise differs" in res.stderr, False)
    print(f"{case}: {ck.n} values checked, {ck.bad} mismatches")
    return 1 if ck.bad else 0


if __name__ == "__main__":
    sys.exit(main())
