"""Leave-one-subject-out prediction of Quorrel (-loo) computed here with
numpy/scipy, from the definitions of the three predictors, over every
relabelling of the subjects.

  make DIR                      fixtures of quorrel_oracle.py plus a table with
                                two more numeric columns and a matrix model
  check DIR PREFIX [--metric spearman|pearson] [--nperm0] [--block]
        [--boot B --ci C --seed S] [--dset] [--searchlight RADIUS] [--tails]
                                compares the -loo columns of PREFIX.rsa.1D
                                (and with --dset the result dataset) with the
                                accuracies, exact upper-tail p, q, pFWE and
                                bootstrap percentile bounds computed here
                                (atlas ROIs, or the centres of slmask.nii);
                                --tails checks the cases of TAIL_CASES
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorrel_oracle as base  # noqa: E402
from oracle_common import boot_table  # noqa: E402

# The models of the test runs, in command-line order: (label, columns, rule).
MODELS = [
    ("sc", ["score"], "nn"),
    ("sc2", ["score"], "euclid"),
    ("ak", ["score"], "annak"),
    ("pr", ["score", "age"], "euclid"),
    ("pm", ["age", "iq"], "mahal"),
    ("g", ["group"], "match"),
]
MODEL_ARGS = ("-model sc score:nn -model sc2 score:euclid -model ak score:ANNAK -model pr score,age:euclid "
              "-model pm age,,iq:mahal -model g group:match -model_mat mm mm.1D")
AGE = [30, 41, 25, 52, 38, 47]
IQ = [101, 96, 120, 88, 110, 99]


def make(d):
    base.fixtures(d)
    rows = [ln.split() for ln in open(os.path.join(d, "table.txt")) if ln.strip()]
    rows[0][2:2] = ["age", "iq"]
    rows[0].append("DM")
    for k, r in enumerate(rows[1:]):
        r[2:2] = [str(AGE[k]), str(IQ[k])]
        r.append("dm%d.nii" % k)
    # Another modality for a -model_dset model.
    rng = np.random.default_rng(5)
    for k in range(len(rows) - 1):
        v = rng.standard_normal(base.SHAPE + (base.T,)).astype(np.float32)
        nib.save(nib.Nifti1Image(v, np.eye(4)), os.path.join(d, "dm%d.nii" % k))
    with open(os.path.join(d, "loo.txt"), "w") as f:
        f.write("".join(" ".join(r) + "\n" for r in rows))
    rng = np.random.default_rng(3)
    a = rng.random((6, 6))
    m = (a + a.T) / 2
    np.fill_diagonal(m, 1.0)
    np.savetxt(os.path.join(d, "mm.1D"), m, fmt="%.6f")


def compare(metric, a, b):
    if metric == "spearman":
        return stats.spearmanr(a, b)[0]
    return np.corrcoef(a, b)[0, 1]


def neighbour_weights(C):
    """Per held subject i: the average ranks (1..n-1) of its closeness to the others."""
    n = C.shape[0]
    W = np.zeros((n, n))
    for i in range(n):
        others = [j for j in range(n) if j != i]
        W[i, others] = stats.rankdata(C[i, others])
    return W


def predict_neighbour(W, y):
    return (W @ y) / W.sum(axis=1)


def annak_tables(C):
    n = C.shape[0]
    off = ~np.eye(n, dtype=bool)
    c = np.array([C[i, off[i]].mean() for i in range(n)])
    t = np.zeros((n, n))
    for i in range(n):
        for k in range(n):
            if k != i:
                t[i, k] = np.mean([C[k, j] for j in range(n) if j not in (i, k)])
    return c, t


def predict_annak(c, t, y):
    n = len(y)
    pred = np.zeros(n)
    for i in range(n):
        k = [j for j in range(n) if j != i]
        x, yy = t[i, k], y[k]
        sxx = np.sum((x - x.mean()) ** 2)
        sxy = np.sum((x - x.mean()) * (yy - yy.mean()))
        pred[i] = yy.mean() + ((c[i] - x.mean()) * sxy / sxx if sxx > 0 else 0.0)
    return pred


def accuracy(metric, C, W, at, cols, rule, perm=None):
    """Mean over the measures of compare(predictions, scores); scores moved by perm."""
    ys = [y if perm is None else y[list(perm)] for y in cols]
    preds = [predict_annak(*at, y) if rule == "annak" else predict_neighbour(W, y) for y in ys]
    return np.mean([compare(metric, p, y) for p, y in zip(preds, ys)]), preds


def perm_p2z(p):
    """The upper-tail z of a one-sided p."""
    return stats.norm.isf(min(max(p, 1e-15), 0.999999999999999))


def fisher(r):
    if r < -0.999329:
        return -4.0
    if r > 0.999329:
        return 4.0
    return np.arctanh(r)


def draw_predictions(C, y, idx, form):
    """Predictions of the positions of one bootstrap draw (idx: the subject
    at each position), each from the positions holding other subjects (its
    own subject's copies left out); a training position's typicality counts
    no copy of its own subject either.  Returns predictions, drawn scores."""
    n = len(idx)
    ys = y[idx]
    pred = np.zeros(n)
    for i in range(n):
        o = [j for j in range(n) if idx[j] != idx[i]]
        if form == "nn":
            w = stats.rankdata(C[idx[i], idx[o]])
            pred[i] = np.dot(w, ys[o]) / w.sum()
            continue
        if len(set(idx[o])) < 3:  # two training subjects: one typicality, no slope
            pred[i] = ys[o].mean()
            continue
        c = C[idx[i], idx[o]].mean()
        x = np.array([np.mean([C[idx[k], idx[j]] for j in o if idx[j] != idx[k]]) for k in o])
        yy = ys[o]
        sxx = np.sum((x - x.mean()) ** 2)
        sxy = np.sum((x - x.mean()) * (yy - yy.mean()))
        pred[i] = yy.mean() + ((c - x.mean()) * sxy / sxx if sxx > 0 else 0.0)
    return pred, ys


def boot_limits(metric, C, ys, form, tab, ci, estimate):
    """Percentile limits of the draws' accuracies, every draw predicting its
    subjects again, moved onto the estimate by the draws' median (and kept
    within -1 and 1)."""
    vals = []
    for idx in tab:
        if len(set(idx)) < 3:
            continue
        vals.append(np.mean([compare(metric, *draw_predictions(C, y, np.array(idx), form)) for y in ys]))
    if not vals:
        return 0.0, 0.0
    vals = sorted(vals)
    alpha = 1 - ci / 100.0
    shift = estimate - quantile(vals, 0.5)
    return tuple(float(np.clip(quantile(vals, q) + shift, -1, 1)) for q in (alpha / 2, 1 - alpha / 2))


def quantile(v, q):
    if q <= 0:
        return v[0]
    if q >= 1:
        return v[-1]
    h = (len(v) - 1) * q
    lo = int(np.floor(h))
    fr = h - lo
    return v[lo] * (1 - fr) + v[int(np.ceil(h))] * fr


def relabellings(n, strata):
    if strata is None:
        return list(itertools.permutations(range(n)))
    groups = {}
    for i, s in enumerate(strata):
        groups.setdefault(s, []).append(i)
    out = []
    for choice in itertools.product(*[list(itertools.permutations(m)) for m in groups.values()]):
        p = list(range(n))
        for mem, img in zip(groups.values(), choice):
            for a, b in zip(mem, img):
                p[a] = b
        out.append(tuple(p))
    return out


def families():
    """Targets, their representative and family number (the first model with
    the same columns and the same choice of the typicality form)."""
    rep, fam, seen = {}, {}, []
    for name, cols, rule in MODELS:
        if rule == "match":
            continue
        key = (tuple(cols), len(cols) == 1 and rule == "annak")
        if key not in [k for k, _ in seen]:
            seen.append((key, name))
            rep[name], fam[name] = name, len(seen) - 1
        else:
            i = [k for k, _ in seen].index(key)
            rep[name], fam[name] = seen[i][1], i
    return rep, fam, len(seen)


def operator(C, form):
    """The predictions are linear in the scores: pred = (A @ y) / s.  The
    neighbour rows are the rank weights and s their sums (kept apart so that
    scores on a coarse grid give exactly tied predictions, as they do in
    exact arithmetic); the typicality rows are the training mean plus the
    fitted slope times the held subject's offset (s = 1)."""
    n = C.shape[0]
    if form != "annak":
        W = neighbour_weights(C)
        return W, W.sum(axis=1)
    c, t = annak_tables(C)
    A = np.zeros((n, n))
    for i in range(n):
        k = [j for j in range(n) if j != i]
        x = t[i, k]
        xc = x - x.mean()
        sxx = np.sum(xc ** 2)
        A[i, k] = 1.0 / (n - 1) + ((c[i] - x.mean()) * xc / sxx if sxx > 0 else 0.0)
    return A, np.ones(n)


def compare_rows(metric, a, b):
    if metric == "spearman":
        a, b = stats.rankdata(a, axis=1), stats.rankdata(b, axis=1)
    a = a - a.mean(axis=1, keepdims=True)
    b = b - b.mean(axis=1, keepdims=True)
    return np.sum(a * b, axis=1) / np.sqrt(np.sum(a * a, axis=1) * np.sum(b * b, axis=1))


def locations(d, rows, radius):
    """(label, n x T mean series) of every atlas ROI, or of every searchlight
    centre of slmask.nii (label = voxel index) with the given radius."""
    series = [np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64) for r in rows]
    if radius is None:
        atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
        return [(lab, np.array([s[atlas == lab].mean(axis=0) for s in series]))
                for lab in sorted(int(v) for v in np.unique(atlas) if v > 0)]
    mask = np.asarray(nib.load(os.path.join(d, "slmask.nii")).dataobj) != 0
    ijk = np.argwhere(mask)
    out = []
    for c in sorted(int(v[0] + base.SHAPE[0] * (v[1] + base.SHAPE[1] * v[2])) for v in ijk):
        ci = np.array([c % base.SHAPE[0], (c // base.SHAPE[0]) % base.SHAPE[1], c // (base.SHAPE[0] * base.SHAPE[1])])
        sel = ijk[np.sum((ijk - ci) ** 2, axis=1) <= radius * radius]
        out.append((c, np.array([s[sel[:, 0], sel[:, 1], sel[:, 2]].mean(axis=0) for s in series])))
    return out


def expected(d, metric, nperm0, block, boot, ci, seed, radius=None):
    table = [ln.split() for ln in open(os.path.join(d, "loo.txt")) if ln.strip()]
    rows = [dict(zip(table[0], r)) for r in table[1:]]
    n = len(rows)
    strata = None
    if block:
        codes = {}
        strata = [codes.setdefault(r["group"], len(codes)) for r in rows]
    perms = np.array(relabellings(n, strata))
    rep, fam, nfam = families()
    tab = boot_table(n, boot, seed, strata) if boot else None
    if boot:
        print("note: %d of %d bootstrap draws hold fewer than 3 distinct subjects" %
              (sum(len(set(r)) < 3 for r in tab), boot))
    res = {}  # (model, label) -> dict
    maxnull = np.full((nfam, len(perms)), -np.inf)
    locs = locations(d, rows, radius)
    labels = [lab for lab, _ in locs]
    for lab, x in locs:
        C = np.corrcoef(x)
        W = neighbour_weights(C)
        at = annak_tables(C)
        for name, cols, rule in MODELS:
            if rule == "match" or rep[name] != name:
                continue
            ys = [np.array([float(r[c]) for r in rows]) for c in cols]
            form = "annak" if rule == "annak" and len(cols) == 1 else "nn"
            r, preds = accuracy(metric, C, W, at, ys, form)
            out = {"r": r}
            if not nperm0:
                # Every relabelling at once; row 0 is the identity.
                A, sw = operator(C, form)
                null = np.mean([compare_rows(metric, (y[perms] @ A.T) / sw, y[perms]) for y in ys], axis=0)
                assert abs(null[0] - r) < 1e-9
                out["p"] = tail_range(null, r)
                out["p_two"] = np.mean(np.abs(null) >= abs(r) - 1e-6)  # the |r| count, for the tail checks
                out["null_mean"] = null.mean()
                maxnull[fam[name]] = np.maximum(maxnull[fam[name]], null)
            if boot:
                out["lo"], out["hi"] = boot_limits(metric, C, ys, form, tab, ci, r)
            res[(name, lab)] = out
    for name in rep:
        if rep[name] != name or nperm0:
            continue
        for lab in labels:
            o = res[(name, lab)]
            o["pfwe"] = tail_range(maxnull[fam[name]], o["r"])
    for name in rep:
        for lab in labels:
            res[(name, lab)] = res[(rep[name], lab)]
    return labels, res, len(perms)


def tail_range(null, r):
    """Share of the null reaching r from above (a prediction is tested by its
    upper tail).  Relabellings that tie r exactly in exact arithmetic (a mean
    of two rank correlations can be reached by different pairs) may land on
    either side after single-precision rounding, so the share is a range:
    ties excluded, ties included.  The programs count as tied a value within
    (|r| + 1) 2^-17 of r, so the upper end takes that window.  Row 0 is the
    identity, computed exactly as the observed value, so it always counts."""
    above = null >= r + 1e-6
    above[0] = True
    return (np.mean(above), np.mean(above | (null >= r - max(1e-6, (abs(r) + 1) * 2.0 ** -17))))


def check(argv):
    d, prefix = argv[0], argv[1]
    opts = argv[2:]
    metric = opts[opts.index("--metric") + 1] if "--metric" in opts else "spearman"
    nperm0 = "--nperm0" in opts
    block = "--block" in opts
    boot = int(opts[opts.index("--boot") + 1]) if "--boot" in opts else 0
    ci = float(opts[opts.index("--ci") + 1]) if "--ci" in opts else 95.0
    seed = int(opts[opts.index("--seed") + 1]) if "--seed" in opts else 0
    radius = float(opts[opts.index("--searchlight") + 1]) if "--searchlight" in opts else None
    labels, res, R = expected(d, metric, nperm0, block, boot, ci, seed, radius)
    lines = open(os.path.join(d, prefix + ".rsa.1D")).read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")][0][1:].split()
    rows = [ln.split() for ln in lines if not ln.startswith("#")]
    fail = 0
    targets = [m[0] for m in MODELS if m[2] != "match"]
    want = []
    for t in targets:
        want += [t + "_looR", t + "_looP", t + "_looQ"]
        if not nperm0:
            want.append(t + "_looPfwe")
        if boot:
            want += [t + "_looBootLo", t + "_looBootHi"]
    got = [h for h in head if "_loo" in h]
    if got != want:
        print("FAIL leave-one-out columns", got, "expected", want)
        return 1
    if any(h.startswith(("g_loo", "mm_loo")) for h in head):
        print("FAIL a non-column model has leave-one-out columns")
        return 1
    col = {h: i for i, h in enumerate(head)}
    if [int(r[0]) for r in rows] != labels:
        print("FAIL row order")
        return 1
    got = lambda t, suf: np.array([float(r[col[t + "_" + suf]]) for r in rows])
    ties = 0
    for t in targets:
        gp = got(t, "looP")
        # The reported values derived from the reported p: q, z and zFWE.
        for lab, g, e in zip(labels, gp, [res[(t, lab)] for lab in labels]):
            e["p_got"] = g
            e["z"] = fisher(e["r"]) if nperm0 else perm_p2z(g)
        qs = [-1.0] * len(labels) if nperm0 else base.bh(gp)
        for k, lab in enumerate(labels):
            e = res[(t, lab)]
            checks = [("looR", e["r"], 2e-5), ("looQ", qs[k], 1e-5)]
            ranges = [] if nperm0 else [("looP", e["p"]), ("looPfwe", e["pfwe"])]
            if nperm0:
                checks.append(("looP", -1.0, 0))
            if not nperm0:
                e["zfwe"] = perm_p2z(got(t, "looPfwe")[k])
            if boot:
                checks += [("looBootLo", e["lo"], 5e-5), ("looBootHi", e["hi"], 5e-5)]
            for suf, v, tol in checks:
                g = got(t, suf)[k]
                if not abs(g - v) <= tol:
                    print("FAIL ROI %d %s_%s = %.7g, expected %.7g" % (lab, t, suf, g, v))
                    fail = 1
            profile = len([m for m in MODELS if m[0] == t][0][1]) > 1
            for suf, (lo, hi) in ranges:
                g = got(t, suf)[k]
                # A single rank correlation reaches a tied value exactly.
                if not profile:
                    lo = hi
                ties += lo != hi
                if not lo - 1e-6 <= g <= hi + 1e-6:
                    print("FAIL ROI %d %s_%s = %.7g, expected %.7g%s" %
                          (lab, t, suf, g, lo, "" if lo == hi else " to %.7g (exact ties)" % hi))
                    fail = 1
    if "--tails" in opts:
        fail |= check_tails(res, got)
    if ties:
        print("note: %d profile p/pfwe values have relabellings tied with the observed accuracy" % ties)
        # Duplicate targets print identical text.
    for row in rows:
        for suf in ["looR", "looP", "looQ"] + ([] if nperm0 else ["looPfwe"]) + (["looBootLo", "looBootHi"] if boot else []):
            if row[col["sc_" + suf]] != row[col["sc2_" + suf]]:
                print("FAIL sc and sc2 differ in %s" % suf)
                fail = 1
    if "--dset" in opts:
        fail |= check_dset(d, prefix, labels, res, nperm0, boot)
    return fail


# Cases of the default fixture (Spearman) where the tail matters: the
# typicality form at ROI 1 predicts well (looR 0.886) but 21% of the
# relabellings reach |0.886|, since the null lies near -0.3 and reaches
# -0.886 often; the neighbour form at ROI 1 predicts worse than chance
# (looR -0.943 against a null mean of -0.73).
TAIL_CASES = [("ak", 1, "effect"), ("sc", 1, "below chance")]


def check_tails(res, got):
    fail = 0
    for t, lab, kind in TAIL_CASES:
        e = res[(t, lab)]
        if kind == "effect" and not (e["r"] > 0.5 and e["p_two"] > 0.2 and e["p_got"] < 0.05):
            print("FAIL %s at ROI %d: looR %.3f, |r| share %.3f, looP %.4g: expected an effect with p < 0.05"
                  % (t, lab, e["r"], e["p_two"], e["p_got"]))
            fail = 1
        if kind == "below chance" and not (e["r"] < e["null_mean"] and e["p_got"] > 0.5):
            print("FAIL %s at ROI %d: looR %.3f below its null's mean %.3f has looP %.4g: expected p > 0.5"
                  % (t, lab, e["r"], e["null_mean"], e["p_got"]))
            fail = 1
    return fail


def afni_attributes(img):
    """Brick labels and the bricks marked as z from the dataset's attribute extension."""
    text = "".join(e.get_content().decode("latin-1") if isinstance(e.get_content(), bytes) else str(e.get_content())
                   for e in img.header.extensions)
    labs, aux = [], []
    i = text.find('atr_name="BRICK_LABS"')
    if i >= 0:
        a = text.index('"', text.index(">", i)) + 1
        labs = text[a:text.index('"', a)].split("~")
    i = text.find('atr_name="BRICK_STATAUX"')
    if i >= 0:
        body = text[text.index(">", i) + 1:text.index("</", i)].split()
        v = [float(x) for x in body]
        k = 0
        while k + 2 < len(v):  # brick, statistic code, parameter count, parameters
            if v[k + 1] == 5:
                aux.append(int(v[k]))
            k += 3 + int(v[k + 2])
    return labs, aux


def check_dset(d, prefix, labels, res, nperm0, boot):
    img = nib.load(os.path.join(d, prefix))
    vol = np.asarray(img.dataobj, np.float64).reshape(base.SHAPE + (-1,))
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    M = len(MODELS) + 1  # the matrix model comes last
    targets = [m[0] for m in MODELS if m[2] != "match"]
    E = len(targets)
    perm = not nperm0
    nb = 2 * M + 2 * E + (M + E if perm else 0) + (2 * M + 2 * E if boot else 0)
    if vol.shape[-1] != nb:
        print("FAIL dataset has %d sub-bricks, expected %d" % (vol.shape[-1], nb))
        return 1
    fail = 0
    names = [m[0] for m in MODELS] + ["mm"]
    zw = "FZ" if nperm0 else "Z"
    want = sum([[m + "_r", m + "_" + zw] for m in names], []) + sum([[t + "_looR", t + "_loo" + zw] for t in targets], [])
    marked = [] if nperm0 else [i for i in range(len(want)) if i % 2]
    if perm:
        marked += list(range(len(want), len(want) + M + E))
        want += [m + "_ZFWE" for m in names] + [t + "_looZFWE" for t in targets]
    if boot:  # the models' own intervals come first
        want += sum([[m + "_bootLo", m + "_bootHi"] for m in names], [])
        want += sum([[t + "_looBootLo", t + "_looBootHi"] for t in targets], [])
    labs, aux = afni_attributes(img)
    if labs != want:
        print("FAIL brick labels", labs, "expected", want)
        fail = 1
    if aux != marked:
        print("FAIL z-marked bricks", aux, "expected", marked)
        fail = 1
    for k, t in enumerate(targets):
        for lab in labels:
            e = res[(t, lab)]
            m = atlas == lab
            want = [(2 * M + 2 * k, e["r"]), (2 * M + 2 * k + 1, e["z"])]
            if perm:
                want.append((2 * M + 2 * E + M + k, e["zfwe"]))
            if boot:
                b0 = 2 * M + 2 * E + (M + E if perm else 0) + 2 * M
                want += [(b0 + 2 * k, e["lo"]), (b0 + 2 * k + 1, e["hi"])]
            for b, v in want:
                if np.max(np.abs(vol[m, b] - v)) > 1e-4:
                    print("FAIL dataset brick %d (%s) at ROI %d: %g, expected %g" % (b, t, lab, vol[m, b][0], v))
                    fail = 1
    return fail


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "args":
        print(MODEL_ARGS)
        sys.exit(0)
    sys.exit(check(sys.argv[2:]))
