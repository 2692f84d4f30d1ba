"""Run-wise (crossnobis) fixtures and an independent numpy computation for
the Quorrel crossnobis tests.

  make DIR                 writes an atlas, per subject and run the condition
                           betas and residuals, and three run-wise tables:
                           plain.txt (sub-brick c is condition c),
                           cond.txt (ConditionFile: shuffled labels, repeats,
                           a condition missing from one run) and
                           trial.txt (TrialFile of the same mapping)
  seed DIR TABLE NORM PREFIX LABEL
                           compares the seed files of -save_rdm (each
                           subject's RDM at atlas ROI LABEL and their mean)
                           with the crossnobis RDMs computed here (NORM: none,
                           diag, shrinkage)
  second DIR TABLE NORM PREFIX METRIC [SEED]
                           compares the second-order IS-RSA matrices
                           PREFIX_roi%04d.1D (and with SEED the seed model
                           file) with the correlations (corr) or Euclidean
                           distances (euclid) of the subjects' crossnobis
                           triangles: every subject RDM enters directly
  classic DIR TABLE NORM PREFIX [RADIUS]
                           compares the classic-RSA report PREFIX.rsa.1D
                           (with RADIUS of a searchlight run over slmask.nii)
                           (effect = tanh of the mean subject Fisher z of the
                           Spearman correlation with model.1D; exact sign-flip
                           p) with the same RDMs
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

SHAPE = (5, 4, 3)
K = 6  # conditions
NSUBJ = 6
LABELS = ["cA", "cB", "cC", "cD", "cE", "cF"]  # byte order = condition order


def atlas():
    a = np.zeros(SHAPE, np.int16)
    a[0:3, 0:2, 0:2] = 1  # 12 voxels
    a[3:5, 0:4, 0:2] = 2  # 16 voxels
    a[0:3, 2:4, 2] = 5    # 6 voxels
    return a


def save(d, name, data):
    nib.save(nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4)), os.path.join(d, name))


def fixtures(d):
    rng = np.random.default_rng(23)
    save(d, "atlas.nii", atlas())
    save(d, "slmask.nii", slmask().astype(np.int16))
    nvox = int(np.prod(SHAPE))
    # A model over the six conditions: two groups of three.
    g = np.array([0, 0, 0, 1, 1, 1])
    model = (g[:, None] != g[None, :]).astype(float)
    np.savetxt(os.path.join(d, "model.1D"), model, fmt="%g")
    plain = ["Subj Run InputFile ResidFile"]
    cond = ["Subj Run InputFile ResidFile ConditionFile"]
    trial = ["Subj Run InputFile ResidFile TrialFile"]
    nruns = [3, 2, 3, 4, 2, 3]
    for s in range(NSUBJ):
        scale = 0.5 + 1.5 * rng.random(SHAPE)  # voxel-specific noise level
        truth = rng.standard_normal((K,) + SHAPE) * (0.3 + 0.3 * s)
        truth[3:] += rng.standard_normal(SHAPE)  # the group structure of the model
        for r in range(nruns[s]):
            noise = rng.standard_normal((K,) + SHAPE) * scale
            betas = truth + noise + rng.standard_normal(SHAPE)  # a run-common offset
            T = 9 + r
            res = rng.standard_normal((T,) + SHAPE) * scale + 3.0 * r  # constant run offset
            res[:, 0, 0, 0] = res[:, 1, 0, 0] * 0.8 + 0.2 * res[:, 0, 0, 0]  # correlated voxels
            save(d, "b_s%d_r%d.nii" % (s, r), np.moveaxis(betas, 0, -1))
            save(d, "e_s%d_r%d.nii" % (s, r), np.moveaxis(res, 0, -1))
            plain.append("sub%d run%d b_s%d_r%d.nii e_s%d_r%d.nii" % (s, r + 1, s, r, s, r))
            # Mapped form: bricks in a shuffled order, condition cB twice in
            # run 0, cF missing from run 1 of subjects with 3+ runs.
            order = list(rng.permutation(K))
            if r == 0:
                order.append(1)
            if r == 1 and nruns[s] >= 3:
                order.remove(5)
            mb = []
            for c in order:
                extra = rng.standard_normal(SHAPE) * scale if c == 1 and r == 0 else 0.0
                mb.append(truth[c] + noise[c] + extra)
            save(d, "m_s%d_r%d.nii" % (s, r), np.moveaxis(np.array(mb), 0, -1))
            with open(os.path.join(d, "cond_s%d_r%d.txt" % (s, r)), "w") as f:
                f.write("# condition of each sub-brick\n\n")
                for c in order:
                    f.write("  %s   # brick\n" % LABELS[c])
            with open(os.path.join(d, "trial_s%d_r%d.txt" % (s, r)), "w") as f:
                f.write("Trial Condition\n")
                for t, c in enumerate(order):
                    f.write("t%d_%d_%d %s\n" % (s, r, t, LABELS[c]))
            cond.append("sub%d run%d m_s%d_r%d.nii e_s%d_r%d.nii cond_s%d_r%d.txt" % (s, r + 1, s, r, s, r, s, r))
            trial.append("sub%d run%d m_s%d_r%d.nii e_s%d_r%d.nii trial_s%d_r%d.txt" % (s, r + 1, s, r, s, r, s, r))
    noresid = [" ".join(r.split()[:3]) for r in plain]
    five = [r.replace(".nii ", ".nii[0..4] ", 1) if i else r for i, r in enumerate(plain)]
    for name, rows in (("plain.txt", plain), ("cond.txt", cond), ("trial.txt", trial), ("noresid.txt", noresid), ("five.txt", five)):
        with open(os.path.join(d, name), "w") as f:
            f.write("\n".join(rows) + "\n")
    # A mask on another grid with the same voxel count, and a smaller one.
    save(d, "mask_shape.nii", np.ones((4, 5, 3), np.int16))
    save(d, "mask_small.nii", np.ones((4, 3, 2), np.int16))
    aff = np.eye(4)
    aff[0, 3] = 0.02
    nib.save(nib.Nifti1Image(atlas(), aff), os.path.join(d, "mask_shift.nii"))
    del nvox


def fixtures_big(d):
    """Two subjects x two runs on a 10 x 10 x 3 grid with 200 residual time
    points per subject, and atlases with one ROI of 128, 129 and 300 voxels."""
    rng = np.random.default_rng(5)
    shape = (10, 10, 3)
    rows = ["Subj Run InputFile ResidFile"]
    for s in range(2):
        for r in range(2):
            save(d, "big_b%d%d.nii" % (s, r), rng.standard_normal(shape + (K,)))
            save(d, "big_e%d%d.nii" % (s, r), rng.standard_normal(shape + (200,)))
            rows.append("s%d r%d big_b%d%d.nii big_e%d%d.nii" % (s, r, s, r, s, r))
    with open(os.path.join(d, "big.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    for n in (128, 129, 300):
        a = np.zeros(300, np.int16)
        a[:n] = 1
        save(d, "big%d.nii" % n, a.reshape(shape, order="F").astype(np.int16))


def read_rows(d, table):
    with open(os.path.join(d, table)) as f:
        lines = [ln.split() for ln in f if ln.strip()]
    head = lines[0]
    return [dict(zip(head, r)) for r in lines[1:]]


def brick_labels(d, row):
    if "ConditionFile" in row:
        out = []
        with open(os.path.join(d, row["ConditionFile"])) as f:
            for ln in f:
                ln = ln.split("#")[0].strip()
                if ln:
                    out.append(ln)
        return out
    if "TrialFile" in row:
        with open(os.path.join(d, row["TrialFile"])) as f:
            return [ln.split()[1] for ln in f.read().splitlines()[1:] if ln.strip()]
    return None


def load(d, name):
    return np.asarray(nib.load(os.path.join(d, name)).dataobj, np.float64)


def ledoit_wolf_whitener(X):
    """Inverse square root of the Ledoit-Wolf shrunk second moment of the
    rows of X (no mean removal), small eigenvalues floored."""
    N, V = X.shape
    S = X.T @ X / N
    mu = np.trace(S) / V
    d2 = np.sum((S - mu * np.eye(V)) ** 2)
    b2 = sum(np.sum(np.outer(x, x) ** 2) for x in X)  # (x'x)^2 summed
    b2 = max(b2 - N * np.sum(S ** 2), 0.0) / N ** 2
    lam = min(b2, d2) / d2 if d2 > 0 else 1.0
    lam = min(max(lam, 0.0), 1.0)
    St = (1 - lam) * S + lam * mu * np.eye(V)
    e, U = np.linalg.eigh(St)
    floor = 1e-8 * e.max() if e.max() > 0 else 1e-12
    return (U / np.sqrt(np.maximum(e, floor))) @ U.T


def searchlights(radius):
    """{centre index: voxel mask} of the searchlights over slmask.nii: the
    mask voxels within radius (unit voxels) of every mask voxel."""
    m = slmask()
    ijk = np.argwhere(m)
    out = {}
    for c in ijk:
        near = ijk[np.sum((ijk - c) ** 2, axis=1) <= radius * radius]
        v = np.zeros(SHAPE, bool)
        v[near[:, 0], near[:, 1], near[:, 2]] = True
        out[int(c[0] + SHAPE[0] * (c[1] + SHAPE[1] * c[2]))] = v
    return out


def slmask():
    m = np.zeros(SHAPE, bool)
    m[1:4, 0:3, 0:2] = True
    m[0, 3, 2] = True  # an isolated voxel: a one-voxel searchlight
    return m


def subject_rdms(d, table, norm, masks=None):
    """{subject: {label: K x K crossnobis RDM}} and the subject order, at the
    atlas ROIs or at the given {label: voxel mask}."""
    rows = read_rows(d, table)
    a = atlas()
    if masks is None:
        masks = {int(v): a == v for v in np.unique(a) if v > 0}
    labels = sorted(masks)
    subjects = []
    for r in rows:
        if r["Subj"] not in subjects:
            subjects.append(r["Subj"])
    out = {}
    for s in subjects:
        runs = [r for r in rows if r["Subj"] == s]
        out[s] = {}
        for lab in labels:
            m = masks[lab]
            pats, pres, resid = [], [], []
            for r in runs:
                b = load(d, r["InputFile"])[m]  # V x bricks
                bl = brick_labels(d, r)
                if bl is None:
                    pats.append(b.T.copy())
                    pres.append(np.ones(K, bool))
                else:
                    P = np.zeros((K, b.shape[0]))
                    cnt = np.zeros(K)
                    for t, lab_c in enumerate(bl):
                        c = LABELS.index(lab_c)
                        P[c] += b[:, t]
                        cnt[c] += 1
                    P[cnt > 0] /= cnt[cnt > 0][:, None]
                    pats.append(P)
                    pres.append(cnt > 0)
                e = load(d, r["ResidFile"])[m].T  # T x V
                resid.append(e - e.mean(axis=0))
            X = np.vstack(resid)
            if norm == "diag":
                ms = np.mean(X ** 2, axis=0)
                pos = np.sort(ms[ms > 0])
                med = pos[len(pos) // 2]
                w = 1 / np.sqrt(np.maximum(ms, med))
                pats = [p * w for p in pats]
            elif norm == "shrinkage":
                W = ledoit_wolf_whitener(X)
                pats = [p @ W.T for p in pats]
            V = pats[0].shape[1]
            rdm = np.zeros((K, K))
            for i in range(K):
                for j in range(i + 1, K):
                    use = [k for k in range(len(pats)) if pres[k][i] and pres[k][j]]
                    dl = [pats[k][i] - pats[k][j] for k in use]
                    L = len(dl)
                    tot = sum(dl[x] @ dl[y] for x in range(L) for y in range(L) if x != y)
                    rdm[i, j] = rdm[j, i] = tot / (V * L * (L - 1))
            out[s][lab] = rdm
    return subjects, labels, out


def check_seed(d, table, norm, prefix, label):
    """PREFIX_seed_subj%04d.1D against each subject's RDM at ROI label, and
    PREFIX_model_seedROI<label>.1D against their mean."""
    subjects, labels, out = subject_rdms(d, table, norm)
    fail = 0
    mean = np.mean([out[s][label] for s in subjects], axis=0)
    files = [(prefix + "_seed_subj%04d.1D" % i, out[s][label]) for i, s in enumerate(subjects)]
    files.append((prefix + "_model_seedROI%d.1D" % label, mean))
    for name, want in files:
        path = os.path.join(d, name)
        if not os.path.exists(path):
            print("FAIL missing %s" % name)
            return 1
        err = np.max(np.abs(np.loadtxt(path) - want)) / max(1e-6, np.max(np.abs(want)))
        if err > 2e-4:
            print("FAIL %s %s %s: relative error %.3g" % (table, norm, name, err))
            fail = 1
    if not fail:
        print("ok seed %s %s: %d subject files and the mean" % (table, norm, len(subjects)))
    return fail


def check_second(d, table, norm, prefix, metric, seed=None):
    """PREFIX_roi%04d.1D of second-order IS-RSA (or with seed the seed model
    PREFIX_model_seedROI<seed>.1D): the Pearson correlation (corr) or the
    Euclidean distance (euclid) of the subjects' crossnobis triangles."""
    subjects, labels, out = subject_rdms(d, table, norm)
    iu = np.triu_indices(K, 1)
    fail = 0
    files = [(prefix + "_roi%04d.1D" % lab, lab) for lab in labels if lab != seed]
    if seed is not None:
        files = [(prefix + "_model_seedROI%d.1D" % seed, seed)] + files
    for name, lab in files:
        x = np.array([out[s][lab][iu] for s in subjects])
        if metric == "corr":
            want = np.corrcoef(x)
        else:
            want = np.sqrt(np.sum((x[:, None, :] - x[None, :, :]) ** 2, axis=2))
        path = os.path.join(d, name)
        if not os.path.exists(path):
            print("FAIL missing %s" % path)
            return 1
        err = np.max(np.abs(np.loadtxt(path) - want)) / max(1.0, np.max(np.abs(want)))
        if err > 1e-4:
            print("FAIL second-order %s %s %s: error %.3g" % (table, norm, name, err))
            fail = 1
    if not fail:
        print("ok second-order %s %s %s: %d matrices" % (table, norm, metric, len(files)))
    return fail


def cz(r):
    return np.where(r > 0.99932897, 4.0, np.where(r < -0.99932897, -4.0, np.arctanh(np.clip(r, -0.99932897, 0.99932897))))


def second_moment(v, m, remove_mean):
    """-1/2 H A H of the symmetric matrix A holding the triangle v (minus its
    mean when asked) off the diagonal."""
    a = np.zeros((m, m))
    a[np.triu_indices(m, 1)] = v - (v.mean() if remove_mean else 0.0)
    a = a + a.T
    h = np.eye(m) - 1.0 / m
    return -0.5 * h @ a @ h


def compare(x, y, metric):
    if metric == "spearman":
        return stats.spearmanr(x, y)[0]
    m = int(round((1 + np.sqrt(1 + 8 * len(x))) / 2))
    gx, gy = (second_moment(np.asarray(v, float), m, metric == "corr_cov") for v in (x, y))
    return float(np.clip(np.sum(gx * gy) / np.sqrt(np.sum(gx * gx) * np.sum(gy * gy)), -1, 1))


def check_classic(d, table, norm, prefix, radius=None, metric="spearman"):
    """Effect of model.1D per ROI (or per searchlight of the radius) =
    tanh(mean cz(spearman)); with -nperm 0 the p of the Student t of the
    subjects' z values, else the fraction of all sign flips of the subjects
    whose |t| reaches the observed one."""
    subjects, labels, out = subject_rdms(d, table, norm, None if radius is None else searchlights(radius))
    model = np.loadtxt(os.path.join(d, "model.1D"))
    iu = np.triu_indices(K, 1)
    with open(os.path.join(d, prefix + ".rsa.1D")) as f:
        text = f.read().splitlines()
    flips = any(w.endswith("_pfwe") for ln in text if ln.startswith("#ROI") for w in ln.split())
    data = [ln.split() for ln in text if not ln.startswith("#") and ln.strip()]
    if len(data) != len(labels):
        print("FAIL %d report rows for %d ROIs" % (len(data), len(labels)))
        return 1
    fail = 0
    n = len(subjects)

    def tstat(v):
        return v.mean() / (v.std(ddof=1) / np.sqrt(len(v)))

    for row, lab in zip(data, labels):
        z = np.array([cz(compare(out[s][lab][iu], model[iu], metric)) for s in subjects])
        eff = np.tanh(z.mean())
        t = tstat(z)
        if flips:
            ts = np.array([tstat(z * np.array(sg)) for sg in itertools.product([1, -1], repeat=n)])
            lo, hi = np.mean(np.abs(ts) >= abs(t) + 1e-4), np.mean(np.abs(ts) >= abs(t) - 1e-4)
        else:
            lo = hi = 2 * stats.t.sf(abs(t), n - 1)
        got_e, got_p = float(row[3]), float(row[4])
        if int(row[0]) != lab or abs(got_e - eff) > 2e-4 or not (lo - 1e-4 <= got_p <= hi + 1e-4):
            print("FAIL ROI %d: row %s; expected effect %.6f, p in [%g, %g]" % (lab, row, eff, lo, hi))
            fail = 1
    if not fail:
        print("ok classic %s %s: %d ROIs" % (table, norm, len(labels)))
    return fail


def make_manifest(d):
    """man.txt: a subject-by-time manifest of random dissimilarity matrices
    over the six conditions (times t1 and t2)."""
    rng = np.random.default_rng(1)
    rows = ["Subj Time ModelFile"]
    for s in range(NSUBJ):
        for t in ("t1", "t2"):
            a = rng.random((K, K))
            a = a + a.T
            np.fill_diagonal(a, 0)
            np.savetxt(os.path.join(d, "mss_%d_%s.1D" % (s, t)), a, fmt="%.6f")
            rows.append("sub%d %s mss_%d_%s.1D" % (s, t, s, t))
    with open(os.path.join(d, "man.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def check_mss(d, table, norm, prefix):
    """Model-series report of a paired subject manifest: per time point and
    ROI, tanh(mean cz(spearman)) of each subject's crossnobis triangle with
    the subject's own model matrix (dissimilarities used as given)."""
    subjects, labels, out = subject_rdms(d, table, norm)
    iu = np.triu_indices(K, 1)
    with open(os.path.join(d, prefix + ".rsa.1D")) as f:
        data = [ln.split() for ln in f.read().splitlines() if not ln.startswith("#") and ln.strip()]
    fail = 0
    want = []
    for ti, t in enumerate(("t1", "t2")):
        for lab in labels:
            z = [cz(stats.spearmanr(out[s][lab][iu], np.loadtxt(os.path.join(d, "mss_%d_%s.1D" % (si, t)))[iu])[0])
                 for si, s in enumerate(subjects)]
            want.append((lab, ti, np.tanh(np.mean(z))))
    if len(data) != len(want):
        print("FAIL %d model-series rows, expected %d" % (len(data), len(want)))
        return 1
    for row, (lab, ti, eff) in zip(data, want):
        if int(row[0]) != lab or int(row[3]) != ti or abs(float(row[5]) - eff) > 2e-4:
            print("FAIL model-series row %s: expected ROI %d time %d effect %.6f" % (row, lab, ti, eff))
            fail = 1
    if not fail:
        print("ok subject manifest %s %s: %d rows" % (table, norm, len(data)))
    return fail


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        fixtures(sys.argv[2])
        fixtures_big(sys.argv[2])
        make_manifest(sys.argv[2])
        sys.exit(0)
    if cmd == "seed":
        sys.exit(check_seed(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6])))
    if cmd == "second":
        sys.exit(check_second(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6],
                              int(sys.argv[7]) if len(sys.argv) > 7 else None))
    if cmd == "mss":
        sys.exit(check_mss(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]))
    if cmd == "classic":
        sys.exit(check_classic(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5],
                               float(sys.argv[6]) if len(sys.argv) > 6 and sys.argv[6] != "-" else None,
                               sys.argv[7] if len(sys.argv) > 7 else "spearman"))
    sys.exit("unknown command " + cmd)
