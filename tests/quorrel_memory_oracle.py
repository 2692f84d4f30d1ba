"""Fixtures and an independent computation of the Quorrel searchlight memory
estimate (the peak bytes a run is expected to hold, from the sizes known
before the data are loaded).

  make DIR                writes the fixtures (see fixtures below)
  estimate DIR ARGS...    prints the estimate of the Quorrel command line
                          ARGS as "peak input fixed worker" in bytes, and
                          the five parts on a second line
                          (input neighbourhoods shared output worker)
  expect DIR CASES        for every line "NAME ARGS..." of the file CASES,
                          writes what a run of ARGS must print with a
                          -memory_limit half a byte below the estimate
                          (NAME.below: the limit in GiB; NAME.report, NAME.stop,
                          NAME.over: the report line, the fatal stop and the
                          -memory_override warning) and half a byte above it
                          (NAME.above, NAME.report_above, NAME.warn)
  ram DIR NAME ARGS...    the smallest -nperm (NAME.nperm) that takes the
                          estimate of ARGS 2% past 80% of this machine's
                          memory, and the report line and stop of that run
                          without -memory_limit (nothing when no -nperm can)

The estimate is computed from the command line and the fixture files alone:
the locations from the mask and the sphere radius, the counts of models,
contrasts, draws and runs from the options, the input sizes from the NIfTI
headers.
"""
import os
import sys

import nibabel as nib
import numpy as np

SHAPE = (5, 4, 3)
NSUBJ = 6
T = 12          # time points (or conditions) of an IS-RSA input
KD = 8          # sub-bricks of a dataset-model input
KE = 14         # sub-bricks of a second dataset model (more than T)
KC = 7          # conditions of a classic-RSA input
RUN_LENS = (5, 6, 7)
RUN_MOVIE = ("X", "Y", "X")
KW = 6          # conditions of the run-wise betas
WRUNS = (2, 3, 2, 3, 2, 2)
WRES = 9        # residual time points of run-wise run r: WRES + r


def save(d, name, data):
    nib.save(nib.Nifti1Image(data, np.eye(4)), os.path.join(d, name))


def fixtures(d):
    rng = np.random.default_rng(19)
    mask = np.zeros(SHAPE, np.int16)
    mask[1:3, 1:3, 0:2] = 1  # 8 centres
    save(d, "slmask.nii", mask)
    score = [1.5, 3.0, 2.25, 7.0, 4.5, 5.0]
    age = [21, 34, 28, 45, 39, 30]
    rows = ["Subj score age dfile efile InputFile"]
    crow = ["Subj InputFile"]
    for s in range(NSUBJ):
        save(d, "s%d.nii" % s, rng.standard_normal(SHAPE + (T,)).astype(np.float32))
        save(d, "d%d.nii" % s, rng.standard_normal(SHAPE + (KD,)).astype(np.float32))
        save(d, "e%d.nii" % s, rng.standard_normal(SHAPE + (KE,)).astype(np.float32))
        save(d, "c%d.nii" % s, rng.standard_normal(SHAPE + (KC,)).astype(np.float32))
        rows.append("sub%d %g %d d%d.nii e%d.nii s%d.nii" % (s, score[s], age[s], s, s, s))
        crow.append("sub%d c%d.nii" % (s, s))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(d, "ctable.txt"), "w") as f:
        f.write("\n".join(crow) + "\n")
    # The same conditions as a long table: one single-brick dataset per
    # subject and condition.
    lrow = ["Subj cond InputFile"]
    for s in range(NSUBJ):
        c = np.asarray(nib.load(os.path.join(d, "c%d.nii" % s)).dataobj)
        for k in range(KC):
            save(d, "c%d_%d.nii" % (s, k), c[..., k:k + 1].copy())
            lrow.append("sub%d k%d c%d_%d.nii" % (s, k, s, k))
    with open(os.path.join(d, "ltable.txt"), "w") as f:
        f.write("\n".join(lrow) + "\n")
    # A seed ROI of one mask voxel and one outside the mask.
    seed = np.zeros(SHAPE, np.int16)
    seed[2, 2, 1] = seed[4, 3, 2] = 1
    save(d, "seed.nii", seed)
    for name in ("mA", "mB", "mC"):  # condition models of classic RSA
        a = rng.random((KC, KC))
        a = a + a.T
        np.fill_diagonal(a, 0)
        np.savetxt(os.path.join(d, name + ".1D"), a, fmt="%.6f")
    # A subject-by-time manifest of condition models (times t1 and t2).
    man = ["Subj Time ModelFile"]
    for s in range(NSUBJ):
        for tm in ("t1", "t2"):
            a = rng.random((KC, KC))
            a = a + a.T
            np.fill_diagonal(a, 0)
            np.savetxt(os.path.join(d, "mss_%d_%s.1D" % (s, tm)), a, fmt="%.6f")
            man.append("sub%d %s mss_%d_%s.1D" % (s, tm, s, tm))
    with open(os.path.join(d, "man.txt"), "w") as f:
        f.write("\n".join(man) + "\n")
    for name in ("sA", "sB"):  # subject models of IS-RSA
        a = rng.random((NSUBJ, NSUBJ))
        a = a + a.T
        np.fill_diagonal(a, 0)
        np.savetxt(os.path.join(d, name + ".1D"), a, fmt="%.6f")
    # Repeated runs: three runs of different lengths per subject.
    rrow = ["Subj run movie age score InputFile"]
    for s in range(NSUBJ):
        for k, n in enumerate(RUN_LENS):
            name = "r%d_%d.nii" % (s, k)
            save(d, name, rng.standard_normal(SHAPE + (n,)).astype(np.float32))
            rrow.append("sub%d r%d %s %d %.2f %s" % (s, k + 1, RUN_MOVIE[k], age[s], rng.uniform(1, 9), name))
    with open(os.path.join(d, "rtable.txt"), "w") as f:
        f.write("\n".join(rrow) + "\n")
    with open(os.path.join(d, "rtable_cat.txt"), "w") as f:  # no run-varying columns
        for r in rrow:
            w = r.split()
            f.write(" ".join(w[:2] + w[3:4] + w[5:]) + "\n")
    # Run-wise condition betas and residuals.
    # The mapped form: the conditions in reverse order, the first one given
    # twice in run 1 (so that run has KW + 1 bricks).
    wrow = ["Subj Run InputFile ResidFile"]
    mrow = ["Subj Run InputFile ResidFile ConditionFile"]
    for s in range(NSUBJ):
        for r in range(WRUNS[s]):
            save(d, "b%d_%d.nii" % (s, r), rng.standard_normal(SHAPE + (KW,)).astype(np.float32))
            save(d, "e%d_%d.nii" % (s, r), rng.standard_normal(SHAPE + (WRES + r,)).astype(np.float32))
            wrow.append("sub%d run%d b%d_%d.nii e%d_%d.nii" % (s, r + 1, s, r, s, r))
            order = list(range(KW))[::-1] + ([0] if r == 0 else [])
            save(d, "mb%d_%d.nii" % (s, r), rng.standard_normal(SHAPE + (len(order),)).astype(np.float32))
            with open(os.path.join(d, "cond%d_%d.txt" % (s, r)), "w") as f:
                f.write("".join("w%d\n" % c for c in order))
            mrow.append("sub%d run%d mb%d_%d.nii e%d_%d.nii cond%d_%d.txt" % (s, r + 1, s, r, s, r, s, r))
    with open(os.path.join(d, "wtable.txt"), "w") as f:
        f.write("\n".join(wrow) + "\n")
    with open(os.path.join(d, "wmtable.txt"), "w") as f:
        f.write("\n".join(mrow) + "\n")
    a = rng.random((KW, KW))
    a = a + a.T
    np.fill_diagonal(a, 0)
    np.savetxt(os.path.join(d, "wA.1D"), a, fmt="%.6f")
    np.savetxt(os.path.join(d, "wB.1D"), a[::-1, ::-1].copy(), fmt="%.6f")



# Options of Quorrel and the number of arguments each takes (those used here).
ARITY = {"-mask": 1, "-searchlight": 1, "-dataTableFile": 1, "-mode": 1, "-featuretype": 1, "-model": 2,
         "-model_mat": 2, "-model_dset": 2, "-model_joint": 0, "-ortvec": 1, "-model_fit": 1,
         "-model_contrast": 1, "-contrast_hypothesis": 1, "-model_commonality": 1, "-nperm": 1, "-null": 1,
         "-min_shift": 1, "-bootstrap": 1, "-cond_bootstrap": 1, "-loo": 0, "-noise_ceiling": 0, "-no_dset": 0,
         "-metric": 1, "-run_column": 1, "-run_analysis": 1, "-run_contrast": 1, "-run_model": 1,
         "-run_factor": 1, "-runwiseTable": 1, "-noise_norm": 1, "-seed": 1, "-prefix": 1, "-quiet": 0,
         "-progress": 1, "-memory_limit": 1, "-run_normalize": 1, "-model_series_subjects": 2,
         "-seed_mask": 1, "-run_center": 2, "-condition_column": 1, "-condition_order": 1, "-memory_override": 0, "-neural_metric": 1, "-overwrite": 0}


def parse(args):
    o = {}
    i = 0
    while i < len(args):
        a = args[i]
        k = ARITY[a]
        o.setdefault(a, []).append(args[i + 1:i + 1 + k] if k else True)
        i += 1 + k
    return o


def table(d, name):
    with open(os.path.join(d, name)) as f:
        lines = [ln.split() for ln in f if ln.strip()]
    return [dict(zip(lines[0], r)) for r in lines[1:]]


def nbytes(d, name):
    """Stored size of a dataset: voxels x sub-bricks x bytes per value."""
    h = nib.load(os.path.join(d, name)).header
    return int(np.prod(h.get_data_shape())) * h.get_data_dtype().itemsize


def nvals(d, name):
    shp = nib.load(os.path.join(d, name)).header.get_data_shape()
    return shp[3] if len(shp) > 3 else 1


def estimate(d, args):
    o = parse(args)
    one = lambda k, dflt=None: o[k][-1][0] if k in o else dflt
    flag = lambda k: k in o
    classic = one("-mode", "IS-RSA") == "RSA"
    feat = one("-featuretype", "mean")
    rdmfeat = not classic and feat == "rdm"
    # Locations: one sphere per non-zero mask voxel, holding the mask voxels
    # within the radius (mm; the fixtures have 1 mm voxels).
    mask = np.asarray(nib.load(os.path.join(d, one("-mask"))).dataobj) != 0
    rad = float(one("-searchlight"))
    ijk = np.argwhere(mask)
    spheres = [ijk[np.sum((ijk - c) ** 2, axis=1) <= rad * rad] for c in ijk]
    if "-seed_mask" in o:  # spheres sharing a voxel with the seed ROI are dropped
        seed = np.asarray(nib.load(os.path.join(d, one("-seed_mask"))).dataobj) != 0
        spheres = [v for v in spheres if not seed[v[:, 0], v[:, 1], v[:, 2]].any()]
    counts = [len(v) for v in spheres]
    L, pmax, sumvox, V = len(counts), max(counts), sum(counts), mask.size
    inputs = [one("-mask")]
    runwise = one("-runwiseTable")
    nn = one("-noise_norm", "none")
    if runwise:
        rows = table(d, runwise)
        subj = sorted({r["Subj"] for r in rows})
        inputs += [r["InputFile"] for r in rows]
        if nn in ("diag", "shrinkage"):
            inputs += [r["ResidFile"] for r in rows]
        K = nvals(d, rows[0]["InputFile"])
        if "ConditionFile" in rows[0]:  # the conditions named in the files
            labs = set()
            for r in rows:
                with open(os.path.join(d, r["ConditionFile"])) as f:
                    labs |= {ln.strip() for ln in f if ln.strip()}
            K = len(labs)
    else:
        rows = table(d, one("-dataTableFile"))
        subj = sorted({r["Subj"] for r in rows})
        inputs += [r["InputFile"] for r in rows]
        # Every subject's series: its runs laid end to end.
        K = sum(nvals(d, r["InputFile"]) for r in rows if r["Subj"] == rows[0]["Subj"])
        if "-condition_column" in o:  # one condition per row
            K = len({r[one("-condition_column")] for r in rows})
    S = len(subj)
    n = (K if classic else S)
    t = n * (n - 1) // 2
    n2 = n * n

    def flen(k):
        return pmax if classic else k * (k - 1) // 2 if rdmfeat else pmax * k if feat == "pattern" else k

    F, Kp = flen(K), K
    dsets = [v[1] for v in o.get("-model_dset", [])]
    for col in dsets:
        files = [r[col] for r in rows]
        km = nvals(d, files[0])
        F, Kp = max(F, flen(km)), max(Kp, km)
        inputs += files
    column_models = o.get("-model", [])
    mats = o.get("-model_mat", [])
    run_models = o.get("-run_model", [])
    # A run model centred within subjects is two models: the per-run state
    # and the subject-mean trait.
    centred = {c[0] for c in o.get("-run_center", [])}
    ntrait = sum(1 for r in run_models if r[0].split(":")[0] in centred)
    names = [v[0] for v in column_models] + [v[0] for v in mats] + [v[0] for v in dsets]
    # A subject manifest gives one subject-indexed model per time point.
    nsubjmodel = len({r["Time"] for r in table(d, o["-model_series_subjects"][-1][1])}) \
        if flag("-model_series_subjects") else 0
    X = len(dsets)
    M = len(column_models) + len(mats) + len(run_models) + ntrait + X + nsubjmodel + (1 if "-seed_mask" in o else 0)
    M0 = M - X
    D = 2 * len(o.get("-ortvec", []))
    fits = [v[0] for v in o.get("-model_fit", [])]
    fitnames = [f.split("=")[0] for f in fits]
    Y = len(fits)
    Yc = sum(len([c for c in f.split("=")[1].split(",") if c]) for f in fits)
    Q = R = 0
    for c in o.get("-model_contrast", []):
        a = c[0].split("-")[0]
        if a in fitnames:
            R += 1
        else:
            Q += 1
    W = sum(5 if len(c[0].split(",")) == 2 else 10 for c in o.get("-model_commonality", []))
    joint = flag("-model_joint")
    q = M + D if joint else (D + 1 if D > 0 else 1)
    if W > 0 and q < 4:
        q = 3
    P = int(one("-nperm", "5000"))
    B = int(one("-bootstrap", "0"))
    Bc = int(one("-cond_bootstrap", "0"))
    null = one("-null", "labels")
    metric = one("-metric", "spearman")
    loo = flag("-loo")
    nc = flag("-noise_ceiling")
    O = Fm = 0
    loo_need = [4 * n]
    kmax = 1
    if loo:
        fam = set()
        for lab, spec in column_models:
            cols, rule = spec.split(":")
            cols = tuple(c for c in cols.split(",") if c)
            O += 1
            fam.add((cols, len(cols) == 1 and rule == "annak"))
            k = len(cols)
            kmax = max(kmax, k)
            loo_need.append(2 * k + 2 * k * n + 2 * n if k > 1 else (n2 + 4 * n if rule == "annak" else 4 * n))
        Fm = len(fam)
    runan = one("-run_analysis", "concatenate") if flag("-run_column") else None
    resolved = runan in ("separate", "mean")
    U = len({r["run"] for r in rows}) if flag("-run_column") else 0
    G = len(o.get("-run_contrast", []))
    Tmax = max(nvals(d, r["InputFile"]) for r in rows) if flag("-run_column") else 0
    h = 1 if (not classic and null == "labels" and P > 0) else 0
    b = lambda x: 1 if x else 0

    inp = sum(nbytes(d, f) for f in inputs)
    if not classic and not runwise and not flag("-run_column"):
        # The inputs are read into every location's features and deleted:
        # the features of every subject (of the inputs, the dataset models
        # and the seed) are held, and while they are read the datasets being
        # loaded, one at a time on one worker, or every input where all of
        # them fit in half the machine's memory (the checked data are kept).
        pattern = feat in ("pattern", "rdm")
        files = [r["InputFile"] for r in rows]
        Kin = nvals(d, files[0])
        cells = sumvox if pattern else L
        held = 4 * S * cells * Kin + (S * L * Kin if flag("-zcensor") else 0)
        if "-seed_mask" in o:
            nseed = int(np.count_nonzero(np.asarray(nib.load(os.path.join(d, one("-seed_mask"))).dataobj)))
            held += S * (nseed * Kin if pattern else Kin) * (5 if flag("-zcensor") else 4)
        ram = float(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES"))
        most = max(nbytes(d, f) for f in files)
        loading = most * len(files) if most * len(files) <= 0.5 * ram else most
        for col in dsets:
            mfiles = [r[col] for r in rows]
            held += 4 * S * cells * nvals(d, mfiles[0])
            loading = max(loading, max(nbytes(d, f) for f in mfiles))
        inp = held + loading
    nb = 32 * L + 40 + 4 * sumvox
    sh = (M0 + D) * n2 * 4
    sh += len(run_models) * (U - 1) * n2 * 4  # run models: one matrix per run
    sh += nsubjmodel * ((S - 1) * n2 * 4 + t * S * 4)
    if P > 0 and null != "phase":
        sh += S * P * (4 if null == "timeshift" else 5)
    if classic and P > 0 and W > 0:
        sh += P * n * 4
    elif h and metric in ("spearman", "pearson", "rhoa") and (Q > 0 or (D == 0 and not joint)):
        sh += (t + 1) * M0 * P * 4 + 12 * M + 128
    if B > 0:
        sh += S * B * 4
    if P > 0 and (R > 0 or (Q > 0 and h)):
        sh += S * P * 4
    if Bc > 0:
        sh += Bc * n * 4 * 1.5
    narr = M * (5 + 2 * b(B > 0) + 2 * b(P > 0) + 4 * b(loo) + 2 * b(Bc > 0 and B == 0) + 2 * b(loo and P > 0))
    narr += Q * (5 + 2 * b(P > 0) + 2 * b(B > 0)) + W * (4 + 2 * b(P > 0) + 2 * b(B > 0)) + R * (4 + 2 * b(P > 0))
    narr += 2 * O * b(loo and B > 0) + 2 * b(nc)
    sh += 4 * L * narr
    if P > 0:
        sh += 4 * P * (W + R + M + Fm + Q)
    if P > 0 and null == "timeshift":
        sh += S * (S - 1) // 2 * K
    if resolved:
        sh += (5 + 2 * b(P > 0)) * M * 4 * G * L
    if Y > 0:
        sh += (R + Y) * 4 * P
    out = 0
    if not flag("-no_dset"):
        if resolved:
            E = (2 + b(P > 0)) * M * (G + (U + 1 if runan == "separate" else 1))
        else:
            E = (2 - h) * b(nc) + 2 * (Q + W + M + O) * b(B > 0) + 2 * (W + R + Y) + O * b(loo and P > 0)
            E += 4 * M if (Bc > 0 and B == 0) else 2 * M
            E += (Q + W + M) * b(P > 0) + 2 * O + Yc + Q * (3 if classic else 2) + (R + Y) * b(P > 0)
        out = E * V * 4
    wk = ((2 * q + 9) * t + q + 1 + n2) * 4 + ((X + 1) * n2 + F * n) * 4
    if loo:
        wk += 4 * max(loo_need)
        if B > 0:
            wk += (kmax * n + 2 * n) * 4 + 8 * kmax
    if rdmfeat:
        wk += pmax * Kp * 4
    if classic:
        wk += S * t * 4
        if metric in ("corr_cov", "cosine_cov"):
            wk += (S + M) * n2 * 4 + 8 * M
        if joint:
            wk += 4 * M * t + 8 * M
        if W > 0:
            wk += (6 * t + 10 * S * b(B > 0)) * 4
    if B > 0:
        wk += 4 * B + 4 * S
        if (D > 0 or joint) and h:
            wk += ((q + 1) * t + M * B + q) * 4 + 8 * q
        if W > 0:
            wk += (4 * t + 10 * B) * 4
        if Bc > 0:
            wk += ((2 * M + 10) * t + M + 1 + 4 * Bc + (M if joint else 1) * S * Bc) * 4
    if B == 0 and Bc > 0:
        wk += ((2 * M + 10) * t + M + 1 + M * Bc + Bc) * 4
    if P > 0:
        wk += (2 * Q + Fm + 2 * M) * 4 * P
        if Q > 0 and h:
            wk += 4 * P + 4 * S
        wk += (W + 10 if W > 0 else 0) * 4 * P
        if null in ("timeshift", "phase"):
            v = D + M
            w = t * v if joint else ((D + 1) * M * t if D > 0 else 0)
            c = 4 * K + 4 * S * K if null == "phase" else 2 * S * K + S + S * (S - 1) // 2 * K
            wk += (M + v) * 8 + (3 * Q + 2 * M + (1 + v) * t + w + v) * 4 + (M + Q) * 4 + (c + n2) * 4
            # the designs of the pivotal statistics, three pair vectors a column, and the profile's
            wk += 3 * (M * (D + 2) + D + 2 * Q) * 4 * t
    if runwise:
        nrun = {}
        for r in rows:
            nrun[r["Subj"]] = nrun.get(r["Subj"], 0) + 1
        wk += K * max(nrun.values()) * pmax * 4
        if "ConditionFile" in rows[0]:
            wk += max(nvals(d, r["InputFile"]) for r in rows) * pmax * 4
        if nn in ("diag", "shrinkage"):
            res = [nvals(d, r["ResidFile"]) for r in rows]
            stacked = max(sum(nvals(d, r["ResidFile"]) for r in rows if r["Subj"] == s) for s in subj)
            wk += ((stacked + max(res)) * pmax + 2 * pmax) * 4
            if nn == "shrinkage":
                wk += pmax * pmax * 4
    if resolved:
        wp = (G + U + 3) * (M if joint else 1) * P if P > 0 else 0
        wk += (5 * G + U * t + Tmax * S + wp) * 4
    if nc:
        wk += (2 * t + F * n) * 4
    if Y > 0:
        a, bb = (S - 1, (S - 2) * (S - 1) // 2) if h else (t, (S - 1) * t)
        wk += (2 * (R + Y) * P + 4 * Yc + 2 * Y * a + (2 * Y + Yc) * bb) * 4
    peak = inp + nb + sh + out + wk
    return peak, inp, nb, sh, out, wk


def expect(d, name, args):
    """The limits half a byte below and above the estimate and the texts a run
    must print with each."""
    peak, inp, nb, sh, out, wk = estimate(d, args)
    gib = 2.0 ** 30
    for tag, lim in (("below", (peak - 0.5) / gib), ("above", (peak + 0.5) / gib)):
        with open(os.path.join(d, name + "." + tag), "w") as f:
            f.write(repr(lim) + "\n")
        report = ("++ Quorrel: searchlight memory preflight: estimated peak %.3f GiB\n"
                  "       = %.3f input + %.3f neighborhoods/shared/output + %d x %.3f thread scratch; "
                  "limit %.3f GiB (-memory_limit)\n"
                  % (peak / gib, inp / gib, (nb + sh + out) / gib, 1, wk / gib, lim))
        with open(os.path.join(d, name + (".report" if tag == "below" else ".report_above")), "w") as f:
            f.write(report)
        if tag == "below":
            with open(os.path.join(d, name + ".stop"), "w") as f:
                f.write("** FATAL ERROR: Quorrel: estimated searchlight peak memory %.3f GiB exceeds the\n"
                        "       %.3f GiB -memory_limit limit. Reduce OMP_NUM_THREADS, use a smaller\n"
                        "       mask/input, add -no_dset, or set a suitable -memory_limit.\n"
                        "       If this allocation is intentional, rerun with\n"
                        "       -memory_override to acknowledge the risk.\n" % (peak / gib, lim))
            with open(os.path.join(d, name + ".over"), "w") as f:
                f.write("*+ WARNING: Quorrel: estimated peak %.3f GiB exceeds the %.3f GiB limit;\n"
                        "       continuing because -memory_override was given\n" % (peak / gib, lim))
        else:
            with open(os.path.join(d, name + ".warn"), "w") as f:
                f.write("*+ WARNING: Quorrel: estimated searchlight peak memory is %.3f GiB\n"
                        "       (more than 75%% of the applicable limit/system RAM).\n"
                        "       Consider fewer OMP_NUM_THREADS or a smaller mask.\n" % (peak / gib))


def ram_case(d, name, args):
    ram = float(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES"))
    limit, gib = 0.8 * ram, 2.0 ** 30
    need = lambda p: estimate(d, args + ["-nperm", str(p)])[0] > 1.02 * limit
    lo, hi = 0, 2147483647
    if ram <= 0 or not need(hi):
        return
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (lo, mid) if need(mid) else (mid, hi)
    peak, inp, nb, sh, out, wk = estimate(d, args + ["-nperm", str(hi)])
    with open(os.path.join(d, name + ".nperm"), "w") as f:
        f.write("%d\n" % hi)
    with open(os.path.join(d, name + ".report"), "w") as f:
        f.write("++ Quorrel: searchlight memory preflight: estimated peak %.3f GiB\n"
                "       = %.3f input + %.3f neighborhoods/shared/output + %d x %.3f thread scratch; "
                "limit %.3f GiB (80%% of detected RAM)\n"
                % (peak / gib, inp / gib, (nb + sh + out) / gib, 1, wk / gib, limit / gib))
    with open(os.path.join(d, name + ".stop"), "w") as f:
        f.write("** FATAL ERROR: Quorrel: estimated searchlight peak memory %.3f GiB exceeds the\n"
                "       %.3f GiB system-RAM limit. Reduce OMP_NUM_THREADS, use a smaller\n"
                "       mask/input, add -no_dset, or set a suitable -memory_limit.\n"
                "       If this allocation is intentional, rerun with\n"
                "       -memory_override to acknowledge the risk.\n" % (peak / gib, limit / gib))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        fixtures(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "estimate":
        peak, inp, nb, sh, out, wk = estimate(sys.argv[2], sys.argv[3:])
        print("%.1f %.1f %.1f %.1f" % (peak, inp, nb + sh + out, wk))
        print("%.1f %.1f %.1f %.1f %.1f" % (inp, nb, sh, out, wk))
        sys.exit(0)
    if sys.argv[1] == "expect":
        d = sys.argv[2]
        with open(sys.argv[3]) as f:
            cases = [ln.split() for ln in f if ln.strip()]
        for c in cases:
            expect(d, c[0], c[1:])
        sys.exit(0)
    if sys.argv[1] == "ram":
        ram_case(sys.argv[2], sys.argv[3], sys.argv[4:])
        sys.exit(0)
    sys.exit("unknown command " + sys.argv[1])
