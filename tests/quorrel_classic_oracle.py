"""Fixtures and an independent numpy/scipy computation of classic
(within-subject) RSA and second-order IS-RSA for the Quorrel tests.

  make DIR                      atlas, per-subject 6-condition datasets (wide
                                layout), one single-brick dataset per subject
                                and condition (long layout), tables, models
  classic DIR PREFIX [flags]    checks PREFIX.rsa.1D and the result dataset
                                against numpy; flags: nperm0 (Student t),
                                conditions (exact K! condition relabelling),
                                joint, nc (noise ceiling), center, euclid,
                                pearson, ktaub
  second DIR PREFIX             second-order IS-RSA (-featuretype rdm) against
                                an exact subject relabelling computation
  same A B                      two reports have the same data rows
"""
import itertools
import math
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from oracle_common import bh, studentized_mean

NSUBJ = 6
K = 6
SHAPE = (6, 5, 4)
MODELS = ("cat", "grad")


def atlas():
    a = np.zeros(SHAPE, np.int16)
    a[0:3, 0:3, 0:2] = 1
    a[3:6, 0:3, 0:2] = 2
    a[0:6, 3:5, 2:4] = 4
    return a


def model_mats():
    cat = np.array([0, 0, 0, 1, 1, 1])
    a = (cat[:, None] != cat[None, :]).astype(float)  # category dissimilarity
    i = np.arange(K)
    b = np.abs(i[:, None] - i[None, :]).astype(float)  # graded dissimilarity
    return {"cat": a, "grad": b}


def fixtures(d):
    rng = np.random.default_rng(11)
    at = atlas()
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(d, "atlas.nii"))
    nib.save(nib.Nifti1Image(sl_mask().astype(np.int16), np.eye(4)), os.path.join(d, "slmask.nii"))
    for name, m in model_mats().items():
        np.savetxt(os.path.join(d, name + ".1D"), m, fmt="%g")
    nvox = int(np.prod(SHAPE))
    cat = np.array([0, 0, 0, 1, 1, 1])
    proto = rng.standard_normal((2, nvox))  # category prototypes
    score = [1.5, 3.0, 2.25, 7.0, 4.5, 5.0]
    wide = ["Subj score age mfile InputFile"]
    long_rows = []
    for s in range(NSUBJ):
        strength = 0.3 + 0.25 * s
        data = np.zeros((nvox, K))
        for c in range(K):
            data[:, c] = strength * proto[cat[c]] + rng.standard_normal(nvox) + 0.3 * c * (s % 3)
        # ROI 4 carries no category signal
        flat4 = (at == 4).reshape(-1, order="F")
        data[flat4, :] = rng.standard_normal((int(flat4.sum()), K))
        vol = data.reshape(SHAPE + (K,), order="F").astype(np.float32)
        nib.save(nib.Nifti1Image(vol, np.eye(4)), os.path.join(d, "s%d.nii" % s))
        wide.append("sub%d %.4g %d m%d.nii s%d.nii" % (s, score[s], 20 + s, s, s))
        # another modality with 7 conditions: a model rebuilt at every ROI
        mdat = rng.standard_normal(SHAPE + (7,)) + 0.5 * s * vol[..., :1]
        nib.save(nib.Nifti1Image(mdat.astype(np.float32), np.eye(4)), os.path.join(d, "m%d.nii" % s))
        for c in range(K):
            nib.save(nib.Nifti1Image(vol[..., c], np.eye(4)), os.path.join(d, "s%d_c%d.nii" % (s, c)))
            long_rows.append("sub%d %d cond%c s%d_c%d.nii" % (s, 20 + s, "ABCDEF"[c], s, c))
    with open(os.path.join(d, "wide.txt"), "w") as f:
        f.write("\n".join(wide) + "\n")
    # The long table lists subjects and conditions out of order.
    order = np.random.default_rng(3).permutation(len(long_rows))
    with open(os.path.join(d, "long.txt"), "w") as f:
        f.write("Subj age cond InputFile\n")
        f.write("\n".join(long_rows[k] for k in order) + "\n")


MASK64 = (1 << 64) - 1


def boot_rows(n, nboot, seed):
    """The seeded subject resamples: SplitMix64 from seed ^ the bootstrap
    constant, one unbiased draw below n per cell, row-major."""
    state = (seed ^ 0xD1B54A32D192ED03) & MASK64

    def nxt():
        nonlocal state
        state = (state + 0x9E3779B97F4A7C15) & MASK64
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    limit = MASK64 - (MASK64 % n)
    out = np.zeros((nboot, n), int)
    for b in range(nboot):
        for i in range(n):
            while True:
                z = nxt()
                if z < limit:
                    out[b, i] = z % n
                    break
    return out


def percentile_bounds(vals, ci):
    x = np.sort(np.asarray(vals, float))
    if len(x) == 0:
        return [0.0, 0.0]
    alpha = np.float32(1) - np.float32(ci) / np.float32(100)
    out = []
    for q in (alpha / np.float32(2), np.float32(1) - alpha / np.float32(2)):
        h = float(q) * (len(x) - 1)
        f = int(np.floor(h))
        w = h - f
        out.append(x[f] * (1 - w) + x[int(np.ceil(h))] * w)
    return out


def cz(r):
    r = np.asarray(r, float)
    return np.where(r < -0.999329, -4.0, np.where(r > 0.999329, 4.0, np.arctanh(np.clip(r, -0.9999999, 0.9999999))))


def sl_mask():
    m = np.zeros(SHAPE, bool)
    m[1:4, 1:3, 1:3] = True
    return m


def locations(radius=None):
    """(label, voxel mask) per location: the atlas ROIs, or with a radius the
    searchlight spheres of slmask.nii (label = centre index i + nx*(j + ny*k),
    members = mask voxels within radius of the centre, unit voxels)."""
    if radius is None:
        at = atlas()
        return [(lab, at == lab) for lab in (1, 2, 4)]
    mask = sl_mask()
    ijk = np.argwhere(mask)
    out = []
    for c in sorted(int(v[0] + SHAPE[0] * (v[1] + SHAPE[1] * v[2])) for v in ijk):
        ci = np.array([c % SHAPE[0], (c // SHAPE[0]) % SHAPE[1], c // (SHAPE[0] * SHAPE[1])])
        sel = ijk[np.sum((ijk - ci) ** 2, axis=1) <= radius * radius]
        m = np.zeros(SHAPE, bool)
        m[sel[:, 0], sel[:, 1], sel[:, 2]] = True
        out.append((c, m))
    return out


def subject_rdms(d, metric="corr", center=False, name="s%d.nii", locs=None):
    """Per location label the n x P triangles of the subjects' condition RDMs."""
    vols = [np.asarray(nib.load(os.path.join(d, name % s)).dataobj, np.float64) for s in range(NSUBJ)]
    iu = np.triu_indices(vols[0].shape[-1], 1)
    out = {}
    for lab, m in (locs if locs is not None else locations()):
        tris = []
        for v in vols:
            pat = v[m].T  # K x p
            if center and metric != "euclid":
                pat = pat - pat.mean(axis=0, keepdims=True)
            if metric == "corr":
                r = np.corrcoef(pat)
            elif metric == "euclid":
                r = np.sqrt(((pat[:, None, :] - pat[None, :, :]) ** 2).sum(-1))
            else:
                raise ValueError(metric)
            tris.append(r[iu])
        out[lab] = (int(m.sum()), np.array(tris))
    return out


def compare(x, y, metric):
    if metric == "pearson":
        return stats.pearsonr(x, y)[0]
    if metric == "ktaub":
        return stats.kendalltau(x, y, variant="b")[0]
    return stats.spearmanr(x, y)[0]


def tstat(v):
    v = np.asarray(v, float)
    return v.mean() / (v.std(ddof=1) / math.sqrt(len(v)))


def signed_z(p, stat):
    p = min(max(p, 1e-15), 0.999999999999999)
    z = stats.norm.isf(p / 2)
    return -z if stat < 0 else z


def joint_coefs(x, models, metric):
    def prep(v):
        v = stats.rankdata(v) if metric == "spearman" else np.asarray(v, float)
        sd = v.std()
        return (v - v.mean()) / sd
    X = np.column_stack([prep(m) for m in models])
    return np.linalg.lstsq(X, prep(x), rcond=None)[0]


def read_report(path):
    with open(path) as f:
        lines = f.read().splitlines()
    header = [ln for ln in lines if ln.startswith("#")]
    cols = header[-1][1:].split()
    data = []
    for ln in lines:
        if ln.startswith("#") or not ln.strip():
            continue
        w = ln.split()
        vals = {"ROI": int(w[0]), "nvox": int(w[2])}
        for c, v in zip(cols[3:], w[3:]):
            vals[c] = float(v)
        data.append(vals)
    return header, cols, data


def check_classic(d, prefix, flags):
    nperm0 = "nperm0" in flags
    condnull = "conditions" in flags
    joint = "joint" in flags
    metric = next((m for m in ("pearson", "ktaub") if m in flags), "spearman")
    nmetric = "euclid" if "euclid" in flags else "corr"
    radius = None
    for fl in flags:
        if fl.startswith("sl="):
            radius = float(fl[3:])
    locs = locations(radius)
    mm = model_mats()
    iu = np.triu_indices(K, 1)
    names = list(MODELS)
    smats = {n: [mm[n]] * NSUBJ for n in MODELS}  # per model, each subject's model matrix
    seed = None
    for fl in flags:
        if fl.startswith("seed="):  # each subject's own condition RDM at atlas ROI SEED is its model
            seed = int(fl[5:])
    if seed is not None:
        full = [(lab, m) for lab, m in locs if lab == seed]
        locs = [(lab, m) for lab, m in locs if lab != seed]
        vols = [np.asarray(nib.load(os.path.join(d, "s%d.nii" % s)).dataobj, np.float64) for s in range(NSUBJ)]
        names = ["seedROI%d" % seed]
        smats = {names[0]: [np.corrcoef(v[full[0][1]].T) for v in vols]}
    subj = subject_rdms(d, nmetric, "center" in flags, locs=locs)
    labels = [lab for lab, _ in locs]
    flips = np.array(list(itertools.product([1, -1], repeat=NSUBJ)))
    perms = list(itertools.permutations(range(K)))
    boot = None
    for fl in flags:
        if fl.startswith("boot="):  # boot=B,SEED
            B, seed = map(int, fl[5:].split(","))
            boot = boot_rows(NSUBJ, B, seed)
    cboot = None  # cboot=B,SEED[,GROUPFILE]: condition-group resamples
    for fl in flags:
        if fl.startswith("cboot="):
            parts = fl[6:].split(",")
            B, cseed = int(parts[0]), int(parts[1])
            if len(parts) > 2:
                labs = [ln.split("#")[0].strip() for ln in open(os.path.join(d, parts[2]))]
                labs = [x for x in labs if x]
                order = []
                for x in labs:
                    if x not in order:
                        order.append(x)
                group = [order.index(x) for x in labs]
            else:
                group = list(range(K))
            G = max(group) + 1
            members = [[c for c in range(K) if group[c] == g] for g in range(G)]
            cboot = []
            for row in boot_rows(G, B, cseed):
                pos = [c for g in row for c in members[g]]
                if len(set(pos)) >= 3:
                    cboot.append([(pos[p], pos[q]) for p in range(len(pos)) for q in range(p + 1, len(pos))
                                  if pos[p] != pos[q]])
    level = 95.0
    for fl in flags:
        if fl.startswith("ci="):
            level = float(fl[3:])
    cci = {}
    ci = {}
    exp = {}  # (label, model) -> (effect, stat, p_lo, p_hi, null)
    nc = {}
    for lab in labels:
        nvox, tri = subj[lab]
        if "nc" in flags:
            g = tri.mean(axis=0)
            lo = np.mean([compare(tri[s], (g * NSUBJ - tri[s]) / (NSUBJ - 1), metric) for s in range(NSUBJ)])
            hi = np.mean([compare(tri[s], g, metric) for s in range(NSUBJ)])
            nc[lab] = (lo, hi)
        if joint:
            coefs = np.array([joint_coefs(tri[s], [smats[n][s][iu] for n in names], metric) for s in range(NSUBJ)])
        for mi, name in enumerate(names):
            if joint:
                v = coefs[:, mi]
                effect = v.mean()
            else:
                v = cz([compare(tri[s], smats[name][s][iu], metric) for s in range(NSUBJ)])
                effect = math.tanh(v.mean())
            if cboot is not None:
                full = [np.zeros((K, K)) for _ in range(NSUBJ)]
                for s_ in range(NSUBJ):
                    full[s_][iu] = tri[s_]
                    full[s_] = full[s_] + full[s_].T
                draws = []
                for pairs in cboot:
                    a = np.array([p for p, q in pairs])
                    b = np.array([q for p, q in pairs])
                    if joint:
                        cf = [joint_coefs(full[s_][a, b], [smats[n][s_][a, b] for n in names], metric)[mi]
                              for s_ in range(NSUBJ)]
                        draws.append(np.mean(cf))
                    else:
                        zz = cz([compare(full[s_][a, b], smats[name][s_][a, b], metric) for s_ in range(NSUBJ)])
                        draws.append(math.tanh(np.mean(zz)))
                cci[lab, name] = percentile_bounds([x for x in draws if np.isfinite(x)], level)
            if boot is not None:  # symmetric studentised limits of the subjects' mean
                ci[lab, name] = studentized_mean(v, boot, np.float32(1) - np.float32(level) / np.float32(100),
                                                 not joint)
            if condnull:
                nulls = []
                for p in perms:
                    nulls.append(np.mean(cz([compare(tri[s], smats[name][s][np.ix_(p, p)][iu], metric)
                                             for s in range(NSUBJ)])))
                nulls = np.abs(np.array(nulls))
                stat = v.mean()
            else:
                stat = tstat(v)
                nulls = np.abs(np.array([tstat(f * v) for f in flips]))
            tol = 1e-4 * max(1.0, abs(stat))
            if nperm0:
                p = stats.ttest_1samp(v, 0.0).pvalue
                exp[lab, name] = (effect, stat, p, p, None, nvox)
            else:
                exp[lab, name] = (effect, stat, np.mean(nulls >= abs(stat) + tol), np.mean(nulls >= abs(stat) - tol),
                                  nulls, nvox)
    header, cols, data = read_report(os.path.join(d, prefix + ".rsa.1D"))
    fail = 0

    def bad(msg):
        nonlocal fail
        print("FAIL " + msg)
        fail = 1

    R = len(perms) if condnull else len(flips)
    if not any(ln.startswith("# mode     : RSA") for ln in header):
        bad("mode line")
    if not any(("# matrices : %d x %d (rows are conditions)" % (K, K)) in ln for ln in header):
        bad("matrices line")
    want_null = "condition labels (fixed observed subjects)" if condnull else "subject sign flips (population subjects)"
    if not any(("# null     : " + want_null) in ln for ln in header):
        bad("null line")
    if [r["ROI"] for r in data] != labels:  # domain order
        bad("rows %s" % [r["ROI"] for r in data])
        return 1
    ew = "b" if joint else "r"
    for mi, name in enumerate(names):
        ps_lo = [exp[lab, name][2] for lab in labels]
        ps_hi = [exp[lab, name][3] for lab in labels]
        q_lo, q_hi = bh(ps_lo), bh(ps_hi)
        if not nperm0:
            maxnull = np.max(np.array([exp[lab, name][4] for lab in labels]), axis=0)
        for k, (row, lab) in enumerate(zip(data, labels)):
            effect, stat, p_lo, p_hi, nulls, nvox = exp[lab, name]
            got = row.get("%s_%s" % (name, ew))
            if row["nvox"] != nvox:
                bad("ROI %d nvox" % lab)
            if got is None or abs(got - effect) > 2e-4:
                bad("ROI %d %s effect %s, expected %.6f" % (lab, name, got, effect))
            if joint and abs(row["%s_pr" % name] - stat) > 1e-3 * max(1, abs(stat)):
                bad("ROI %d %s group t %s, expected %.6f" % (lab, name, row["%s_pr" % name], stat))
            gp = row["%s_p" % name]
            ptol = 2e-4 * max(p_hi, 1e-3) if nperm0 else 1e-6
            if not (p_lo - ptol <= gp <= p_hi + ptol):
                bad("ROI %d %s p %g, expected [%g, %g]" % (lab, name, gp, p_lo, p_hi))
            gq = row["%s_q" % name]
            if not (q_lo[k] - 1e-4 * max(1e-3, q_lo[k]) - 1e-6 <= gq <= q_hi[k] + 1e-4 + 1e-6):
                bad("ROI %d %s q %g, expected [%g, %g]" % (lab, name, gq, q_lo[k], q_hi[k]))
            if nperm0:
                if ("%s_pfwe" % name) in row:
                    bad("pfwe column with -nperm 0")
            else:
                tol = 1e-4 * max(1.0, abs(stat))
                f_lo, f_hi = np.mean(maxnull >= abs(stat) + tol), np.mean(maxnull >= abs(stat) - tol)
                gf = row["%s_pfwe" % name]
                if not (f_lo - 1e-6 <= gf <= f_hi + 1e-6):
                    bad("ROI %d %s pfwe %g, expected [%g, %g]" % (lab, name, gf, f_lo, f_hi))
        if boot is not None:
            for row, lab in zip(data, labels):
                lo, hi = ci[lab, name]
                glo, ghi = row.get("%s_bootLo" % name), row.get("%s_bootHi" % name)
                if glo is None or abs(glo - lo) > 2e-4 or abs(ghi - hi) > 2e-4:
                    bad("ROI %d %s interval %s %s, expected %.6f %.6f" % (lab, name, glo, ghi, lo, hi))
        if cboot is not None:
            for row, lab in zip(data, labels):
                lo, hi = cci[lab, name]
                glo, ghi = row.get("%s_cbootLo" % name), row.get("%s_cbootHi" % name)
                if glo is None or abs(glo - lo) > 2e-4 or abs(ghi - hi) > 2e-4:
                    bad("ROI %d %s condition interval %s %s, expected %.6f %.6f" % (lab, name, glo, ghi, lo, hi))
        if "nc" in flags:
            for row, lab in zip(data, labels):
                lo, hi = nc[lab]
                if abs(row["nc_low"] - lo) > 2e-4 or abs(row["nc_high"] - hi) > 2e-4:
                    bad("ROI %d noise ceiling %s %s, expected %.6f %.6f" % (lab, row["nc_low"], row["nc_high"], lo, hi))
    # The report gives the rows of the set used (all sign flips or all
    # condition orders when -nperm, default 5000, reaches the group) and
    # then the request.
    req = next((int(f[6:]) for f in flags if f.startswith("nperm=")), 5000)
    group = len(perms) if condnull else len(flips)
    used = 0 if nperm0 else (group if req >= group else req)
    want = "# nperm    : %d   seed: " % used
    note = "   requested: %d (exact group enumerated)" % req
    if not any(ln.startswith(want) and (ln.endswith(note) if used not in (0, req) else "requested" not in ln)
               for ln in header):
        bad("nperm line (expected %d used of %d): %s" % (used, req, [ln for ln in header if "nperm" in ln]))

    # The dataset: per model effect, Z; then ZFWE per model; nc_low, nc_high.
    img = nib.load(os.path.join(d, prefix))
    vol = np.asarray(img.dataobj, np.float64).reshape(SHAPE + (-1,))
    # An atlas ROI paints its voxels, a searchlight only its centre.
    paint = {}
    for lab, m in locs:
        if radius is None:
            paint[lab] = m
        else:
            paint[lab] = np.zeros(SHAPE, bool)
            paint[lab][lab % SHAPE[0], (lab // SHAPE[0]) % SHAPE[1], lab // (SHAPE[0] * SHAPE[1])] = True
    nb = 2 * len(names) + (0 if nperm0 else len(names)) + (2 if "nc" in flags else 0)
    nb += 2 * len(names) if boot is not None else 0
    nb += 2 * len(names) if cboot is not None else 0
    nb += 1 if radius is not None else 0  # a searchlight map ends with the subjects each centre used
    if vol.shape[-1] != nb:
        bad("dataset has %d sub-bricks, expected %d" % (vol.shape[-1], nb))
        return fail
    for mi, name in enumerate(names):
        for k, lab in enumerate(labels):
            m = paint[lab]
            effect, stat, p_lo, p_hi, nulls, nvox = exp[lab, name]
            row = data[k]
            zwant = signed_z(row["%s_p" % name], stat)
            if np.max(np.abs(vol[m, 2 * mi] - effect)) > 2e-4:
                bad("dataset effect ROI %d %s" % (lab, name))
            if np.max(np.abs(vol[m, 2 * mi + 1] - zwant)) > 2e-3:
                bad("dataset Z ROI %d %s: %g vs %g" % (lab, name, vol[m, 2 * mi + 1].max(), zwant))
    if "nc" in flags:
        for k, lab in enumerate(labels):
            m = paint[lab]
            k0 = 2 * len(names) + (0 if nperm0 else len(names))
            if np.max(np.abs(vol[m, k0] - nc[lab][0])) > 2e-4 or np.max(np.abs(vol[m, k0 + 1] - nc[lab][1])) > 2e-4:
                bad("dataset noise ceiling ROI %d" % lab)
    if np.any(vol[~np.any(np.array(list(paint.values())), axis=0)] != 0):
        bad("dataset has values outside the ROIs")
    return fail


def check_second(d, prefix, flags=()):
    """Second-order IS-RSA: subject triangles of 1 - corr condition RDMs,
    subject x subject correlation matrix, Spearman with score:absdiff, all
    720 subject relabellings."""
    cmetric = "euclid" if "euclid" in flags else "corr"
    subj = subject_rdms(d, cmetric, "center" in flags)
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0])
    model = np.abs(score[:, None] - score[None, :])
    iu = np.triu_indices(NSUBJ, 1)
    perms = list(itertools.permutations(range(NSUBJ)))
    labels = [1, 2, 4]
    mname = "sc"
    for fl in flags:
        if fl.startswith("seed="):  # the model: the second-order matrix of atlas ROI SEED
            sd = int(fl[5:])
            st = subj[sd][1]
            model = np.corrcoef(st if cmetric == "euclid" else 1.0 - st)
            labels = [lab for lab in labels if lab != sd]
            mname = "seedROI%d" % sd
    header, cols, data = read_report(os.path.join(d, prefix + ".rsa.1D"))
    fail = 0
    if not any("# mode     : IS-RSA (feature=rdm)" in ln for ln in header):
        print("FAIL second-order mode line")
        fail = 1
    if not any(("# condition estimator: " + cmetric) in ln for ln in header):
        print("FAIL second-order estimator line")
        fail = 1
    nulls, exp = [], {}
    msubj = subject_rdms(d, cmetric, "center" in flags, "m%d.nii") if "dset" in flags else None
    for lab in labels:
        tri = subj[lab][1]
        if cmetric != "euclid":
            tri = 1.0 - tri
        neural = np.corrcoef(tri)[iu]
        if msubj is not None:  # the model: the other modality's second-order matrix here
            mt = msubj[lab][1]
            model = np.corrcoef(mt if cmetric == "euclid" else 1.0 - mt)
        r = stats.spearmanr(neural, model[iu])[0]
        rk = np.array([stats.spearmanr(neural, model[np.ix_(p, p)][iu])[0] for p in perms])
        exp[lab] = (r, rk)
        nulls.append(np.abs(rk))
    maxnull = np.max(np.array(nulls), axis=0)
    for row, lab in zip(data, labels):
        r, rk = exp[lab]
        p_lo, p_hi = np.mean(np.abs(rk) >= abs(r) + 1e-5), np.mean(np.abs(rk) >= abs(r) - 1e-5)
        f_lo, f_hi = np.mean(maxnull >= abs(r) + 1e-5), np.mean(maxnull >= abs(r) - 1e-5)
        if row["ROI"] != lab or abs(row[mname + "_r"] - r) > 2e-4:
            print("FAIL second-order ROI %d r %s, expected %.6f" % (lab, row.get(mname + "_r"), r))
            fail = 1
        if not (p_lo - 1e-6 <= row[mname + "_p"] <= p_hi + 1e-6):
            print("FAIL second-order ROI %d p %g, expected [%g, %g]" % (lab, row[mname + "_p"], p_lo, p_hi))
            fail = 1
        if not (f_lo - 1e-6 <= row[mname + "_pfwe"] <= f_hi + 1e-6):
            print("FAIL second-order ROI %d pfwe %g, expected [%g, %g]" % (lab, row[mname + "_pfwe"], f_lo, f_hi))
            fail = 1
    if len(data) != len(labels):
        print("FAIL second-order rows")
        fail = 1
    return fail


def same(a, b):
    ra = [ln for ln in open(a) if not ln.startswith("#")]
    rb = [ln for ln in open(b) if not ln.startswith("#")]
    if ra != rb:
        print("FAIL %s and %s differ:\n%s%s" % (a, b, "".join(ra), "".join(rb)))
        return 1
    return 0


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        fixtures(sys.argv[2])
        sys.exit(0)
    if cmd == "classic":
        sys.exit(check_classic(sys.argv[2], sys.argv[3], set(sys.argv[4:])))
    if cmd == "second":
        sys.exit(check_second(sys.argv[2], sys.argv[3], set(sys.argv[4:])))
    if cmd == "same":
        sys.exit(same(sys.argv[2], sys.argv[3]))
    sys.exit("unknown command " + cmd)
