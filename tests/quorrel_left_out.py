#!/usr/bin/python3
"""Subjects without data at a location take no part there, end to end
through Quorrel against numpy on the subjects with data.

Usage: quorrel_left_out.py BINDIR WORKDIR CASE
  isrsa      7 subjects, 3 ROIs: one subject all zero in ROI 1, every subject
             with data in ROI 2, two zero in ROI 4 (5 left, fewer than a
             subject matrix needs).  ROI 1's r is the 6 subjects' Spearman r
             and its p their exact relabelling p (the run's 5040 relabellings
             of 7, each read on the 6), the family-wise p that of ROIs of
             unequal counts (oracle_common.count_fwe) over ROIs 1 and 2; ROI
             4 is NaN with NaN limits; the nsubj column gives 6, 7 and 5; the
             run warns once with the counts
  classic    8 subjects, 6 conditions, 3 ROIs: two subjects zero in ROI 1, one
             with data in ROI 3.  ROI 1's r is tanh of the 6 subjects' mean
             Fisher z, its p their exact sign-flip p (the 256 flips of 8 read
             on the 6), with -nperm 0 scipy's Student t, its -bootstrap limits
             the studentised limits of the 6 under the seeded draws of 6; ROI
             3 is NaN with NaN limits
  searchlight  a searchlight run whose corner voxels are zero in one subject:
             the nsubj sub-brick and column give 6 there and 7 elsewhere, and
             each such centre's r is the 6 subjects' r (a centre where the
             subject lacks only some voxels keeps it: its pattern is data);
             its family-wise p is the same on one worker as on several
  runs       repeated runs analysed run by run, one of 7 subjects zero in ROI 1
             in every run: ROI 1's rows (each run, the mean, the run contrast)
             equal those of the same analysis of the 6 others, whose exact
             relabelling group the run's relabellings of 7 read on them give
  seed_isrsa  7 subjects with -seed_mask, subject 2 all zero in the seed ROI:
             every ROI's r is the Spearman r of the others' neural matrix with
             their seed matrix and its p their exact relabelling p; ROI 2,
             where subject 2 is also zero, keeps the same 6; ROI 4, where
             subject 4 is zero, keeps 5 (the union left out) and is NaN; the
             seed's warning gives the count
  seed_classic  8 subjects, 6 conditions, -seed_mask, subject 0 all zero in
             the seed ROI: each ROI's r is tanh of the mean Fisher z of the
             other subjects' Spearman r of their target with their own seed
             RDM (and subject 3, zero in ROI 2, left out there too), its exact
             sign-flip p, Student t p and limits over them; too few in ROI 3
             leave NaN; the saved seed model is the mean of their seed RDMs
  dset       7 subjects, -model_dset beside a column model, subject 5's other
             modality all zero in ROI 1: there both models' r are over the 6
             others (one group per location) and the dataset model's p is
             their exact relabelling p; ROI 2 keeps all 7; one warning names
             the model and the count
The old build counted the flat subjects at r 0: ROI 1's r, p and limits
differ and ROI 4 (ROI 3) was tested; a subject flat in the seed entered every
ROI's seed model at r 0.  Each fixture is made here; Quorrel
runs with an argument vector.
"""
import itertools
import os
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy import stats

from oracle_common import boot_table, count_fwe, studentized_mean

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
TOL = 1e-5


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def number(text):
    try:
        return float(text)
    except ValueError:  # a label column
        return np.nan


def quorrel(bindir, work, argv, prefix):
    r = subprocess.run([os.path.join(bindir, "Quorrel")] + argv + ["-prefix", prefix, "-overwrite"], cwd=work,
                       capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)
    with open(os.path.join(work, prefix + ".rsa.1D")) as f:
        lines = f.read().splitlines()
    names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    table = {nm: np.array([number(v[k]) for v in rows]) for k, nm in enumerate(names)}
    table.setdefault("nsubj", np.full(len(rows), np.nan))  # so that a table without it fails on its values too
    return r.stderr, table


def write_subjects(work, score, series):
    """Each subject's series as s<k>.nii and the data table of their scores."""
    rows = ["Subj score InputFile"]
    for s, data in enumerate(series):
        save(os.path.join(work, "s%d.nii" % s), data)
        rows.append("sub%d %.4g s%d.nii" % (s, score[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def p_bounds(null, obs):
    """The share of |null| reaching |obs|, with ties either way."""
    a = np.abs(np.asarray(null))
    return np.mean(a >= abs(obs) + TOL), np.mean(a >= abs(obs) - TOL)


def first_return(perm, kept):
    """The permutation of the kept subjects that a relabelling induces: each
    kept position takes the first kept subject on its cycle."""
    pos = {s: a for a, s in enumerate(kept)}
    out = []
    for i in kept:
        j = perm[i]
        while j not in pos:
            j = perm[j]
        out.append(pos[j])
    return out


def warned(err, where, total, what, range_text, nsubj, few):
    """The run's one warning with its counts."""
    ok = err.count("some subjects have no data") == 1
    ok = ok and ("at %d of %d %s some subjects have no data" % (where, total, what)) in err
    ok = ok and ("%s of the %d subjects" % (range_text, nsubj)) in err
    ok = ok and (few == 0 or ("%d of them keep fewer than" % few) in err)
    return ok and "section 'Where each subject has data'" in err


def isrsa_roi(what, k, lab, t, col, kept, value=None):
    """Checks ROI lab (row k) of an IS-RSA table against its kept subjects:
    the nsubj count, NaN below 6, else value = (r, p lower, p upper) from
    numpy and the limits holding r.  The number of failures."""
    bad = 0
    if t["nsubj"][k] != len(kept):
        print("FAILED ROI %d nsubj %g, not %d" % (lab, t["nsubj"][k], len(kept)))
        bad += 1
    if len(kept) < 6:
        if not all(np.isnan(t[col + c][k]) for c in ("_r", "_p", "_bootLo", "_bootHi")):
            print("FAILED ROI %d of %d subjects is not NaN:" % (lab, len(kept)), [t[c][k] for c in t])
            bad += 1
        return bad
    r, lo, hi = value
    print("%s ROI %d: r %.6f (numpy %.6f), p %.5f (numpy %.5f-%.5f), limits [%.4f, %.4f]"
          % (what, lab, t[col + "_r"][k], r, t[col + "_p"][k], lo, hi, t[col + "_bootLo"][k], t[col + "_bootHi"][k]))
    if abs(t[col + "_r"][k] - r) > 2e-5 or not lo - 1e-6 <= t[col + "_p"][k] <= hi + 1e-6:
        print("FAILED ROI %d r or p is not that of its %d subjects with data" % (lab, len(kept)))
        bad += 1
    if not t[col + "_bootLo"][k] - 1e-6 <= r <= t[col + "_bootHi"][k] + 1e-6:
        print("FAILED ROI %d limits miss the estimate" % lab)
        bad += 1
    return bad


def case_isrsa(bindir, work):
    rng = np.random.default_rng(17)
    n, T, shape = 7, 12, (6, 5, 4)
    atlas = np.zeros(shape, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    save(os.path.join(work, "atlas.nii"), atlas)
    score = np.array([1.5, 3.0, 2.25, 7.0, 4.5, 5.0, 6.1])
    shared = rng.standard_normal(T)
    flat = {1: [2], 2: [], 4: [1, 4]}
    series = []
    for s in range(n):
        data = rng.standard_normal(shape + (T,)) + 0.3 * score[s] * shared
        for lab, who in flat.items():
            if s in who:
                data[atlas == lab] = 0.0  # outside this subject's mask
        series.append(data)
    write_subjects(work, score, series)
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "score",
                                    "score:absdiff", "-nperm", "6000", "-seed", "3", "-bootstrap", "200"], "is")
    model = np.abs(score[:, None] - score[None, :])
    perms = list(itertools.permutations(range(n)))
    bad = 0
    rk = {}
    for k, lab in enumerate((1, 2, 4)):
        kept = [s for s in range(n) if s not in flat[lab]]
        x = np.array([series[s][atlas == lab].mean(axis=0) for s in kept])
        iu = np.triu_indices(len(kept), 1)
        nv, mk = np.corrcoef(x)[iu], model[np.ix_(kept, kept)]
        r = stats.spearmanr(nv, mk[iu])[0]
        if len(kept) < 6:
            bad += isrsa_roi("isrsa", k, lab, t, "score", kept)
            continue
        # The run's relabellings of 7, each read on the kept subjects.
        null = []
        for p in perms:
            q = first_return(p, kept) if len(kept) < n else list(p)
            null.append(stats.spearmanr(nv, mk[np.ix_(q, q)][iu])[0])
        rk[lab] = (r, np.array(null))
        bad += isrsa_roi("isrsa", k, lab, t, "score", kept, (r,) + p_bounds(null, r))
    # ROIs 1 and 2 hold 6 and 7 subjects: each is read against the maxima of its own count
    lo, hi = count_fwe([rk[1][1], rk[2][1]], [rk[1][0], rk[2][0]], [6, 7])
    for k, lab in enumerate((1, 2)):
        lo_k, hi_k = lo[k], hi[k]
        if not lo_k - 1e-6 <= t["score_pfwe"][k] <= hi_k + 1e-6:
            print("FAILED ROI %d family-wise p %g, numpy %g-%g" % (lab, t["score_pfwe"][k], lo_k, hi_k))
            bad += 1
    if not warned(err, 2, 3, "ROIs", "1 to 2", 7, 1):
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def classic_fixture(work, rng, n, K, V, R, flat):
    """n subjects' K-condition betas over R regions of V voxels with a
    category structure; flat: per region the subjects all zero there.
    Returns each subject's Spearman r with the category model (R x n)."""
    cat = np.arange(K) >= K // 2
    model = (cat[:, None] == cat[None, :]).astype(float)
    np.savetxt(os.path.join(work, "cat.1D"), model, fmt="%g")
    save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1))
    iu = np.triu_indices(K, 1)
    rows, rs = ["Subj InputFile"], np.zeros((R, n))
    for s in range(n):
        proto = rng.standard_normal((R, 2, V))
        d = rng.standard_normal((R, V, K)) + rng.uniform(0.2, 1.2) * np.transpose(proto[:, cat.astype(int), :], (0, 2, 1))
        for k in range(R):
            if s in flat[k]:
                d[k] = 0.0
            else:
                rs[k, s] = stats.spearmanr(np.corrcoef(d[k].T)[iu], model[iu])[0]
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return rs


def classic_roi(what, k, kept, rs, flips, tt, col, B, seed):
    """Checks ROI k + 1 of a sign-flip table (flips) and a Student t table
    with -bootstrap B limits (tt) against the Spearman r rs of its kept
    subjects: the nsubj counts, NaN below 2, else tanh of their mean Fisher
    z, its exact sign-flip p, scipy's t p and the studentised limits of the
    seeded draws.  The number of failures."""
    bad = 0
    if flips["nsubj"][k] != len(kept) or tt["nsubj"][k] != len(kept):
        print("FAILED ROI %d nsubj %g / %g, not %d" % (k + 1, flips["nsubj"][k], tt["nsubj"][k], len(kept)))
        bad += 1
    if len(kept) < 2:
        vals = [flips[col + "_r"][k], flips[col + "_p"][k], tt[col + "_r"][k], tt[col + "_p"][k],
                tt[col + "_bootLo"][k], tt[col + "_bootHi"][k]]
        if not all(np.isnan(v) for v in vals):
            print("FAILED ROI %d of one subject with data is not NaN:" % (k + 1), vals)
            bad += 1
        return bad
    z = np.arctanh(np.clip(rs, -0.99932897, 0.99932897))
    est = np.tanh(z.mean())
    tstat = lambda v: v.mean() / (v.std(ddof=1) / np.sqrt(v.size))
    null = [tstat(z * np.array(sg)) for sg in itertools.product((1, -1), repeat=len(kept))]
    lo, hi = p_bounds(null, tstat(z))
    pt = stats.ttest_1samp(z, 0.0).pvalue
    blo, bhi = studentized_mean(z, boot_table(len(kept), B, seed), 0.05, fisher=True)
    print("%s ROI %d (%d subjects): r %.6f (numpy %.6f), flip p %.5f (numpy %.5f-%.5f), t p %.5f (scipy %.5f), "
          "limits [%.5f, %.5f] (numpy [%.5f, %.5f])" % (what, k + 1, len(kept), flips[col + "_r"][k], est,
                                                        flips[col + "_p"][k], lo, hi, tt[col + "_p"][k], pt,
                                                        tt[col + "_bootLo"][k], tt[col + "_bootHi"][k], blo, bhi))
    checks = [("r", abs(flips[col + "_r"][k] - est) < 2e-5 and abs(tt[col + "_r"][k] - est) < 2e-5),
              ("sign-flip p", lo - 1e-6 <= flips[col + "_p"][k] <= hi + 1e-6),
              ("Student t p", abs(tt[col + "_p"][k] - pt) < 2e-4 * max(pt, 1e-3)),
              ("limits", abs(tt[col + "_bootLo"][k] - blo) < 2e-5 and abs(tt[col + "_bootHi"][k] - bhi) < 2e-5)]
    for name, ok in checks:
        if not ok:
            print("FAILED ROI %d %s is not that of its %d subjects with data" % (k + 1, name, len(kept)))
            bad += 1
    return bad


def case_classic(bindir, work):
    rng = np.random.default_rng(23)
    n, K, V, R, B, seed = 8, 6, 15, 3, 400, 7
    flat = [[0, 3], [], [s for s in range(n) if s != 5]]
    rs = classic_fixture(work, rng, n, K, V, R, flat)
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-model_mat", "cat", "cat.1D",
            "-seed", str(seed), "-no_dset"]
    err, flips = quorrel(bindir, work, base + ["-nperm", "1000"], "flips")
    _, tt = quorrel(bindir, work, base + ["-nperm", "0", "-bootstrap", str(B)], "limits")
    bad = 0
    for k in range(R):
        kept = [s for s in range(n) if s not in flat[k]]
        bad += classic_roi("classic", k, kept, rs[k, kept], flips, tt, "cat", B, seed)
    if not warned(err, 2, 3, "ROIs", "2 to 7", 8, 1):
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def case_searchlight(bindir, work):
    rng = np.random.default_rng(29)
    n, T, shape = 7, 16, (5, 5, 3)
    mask = np.ones(shape, np.int16)
    save(os.path.join(work, "mask.nii"), mask)
    gone = np.zeros(shape, bool)
    gone[0:3, 0:3, :] = True  # subject 3's field of view misses this corner
    score = rng.uniform(1, 9, n)
    shared = rng.standard_normal(T)
    series = []
    for s in range(n):
        data = rng.standard_normal(shape + (T,)) + 0.2 * score[s] * shared
        if s == 3:
            data[gone] = 0.0
        series.append(data)
    write_subjects(work, score, series)
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "mask.nii", "-searchlight", "1",
                                    "-model", "score", "score:absdiff", "-nperm", "50", "-seed", "3"], "sl.nii")
    cnt = np.asarray(nib.load(os.path.join(work, "sl.nii")).dataobj)[..., -1].reshape(shape)
    model = np.abs(score[:, None] - score[None, :])
    bad, k, left = 0, 0, 0
    # A 1 mm sphere on a 1 mm grid: the centre and its six face neighbours.
    for l, j, i in itertools.product(range(shape[2]), range(shape[1]), range(shape[0])):  # the mask's voxel order
        ball = np.zeros(shape, bool)
        ball[i, j, l] = True
        for d in ((1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)):
            a, b, c = i + d[0], j + d[1], l + d[2]
            if 0 <= a < shape[0] and 0 <= b < shape[1] and 0 <= c < shape[2]:
                ball[a, b, c] = True
        kept = [s for s in range(n) if not (s == 3 and gone[ball].all())]
        x = np.array([series[s][ball].mean(axis=0) for s in kept])
        iu = np.triu_indices(len(kept), 1)
        r = stats.spearmanr(np.corrcoef(x)[iu], model[np.ix_(kept, kept)][iu])[0]
        left += len(kept) < n
        if cnt[i, j, l] != len(kept) or t["nsubj"][k] != len(kept) or abs(t["score_r"][k] - r) > 2e-5:
            print("FAILED centre %s: nsubj brick %g, column %g, r %g; numpy %d subjects, r %g"
                  % ((i, j, l), cnt[i, j, l], t["nsubj"][k], t["score_r"][k], len(kept), r))
            bad += 1
        k += 1
    print("searchlight: %d of %d centres over the 6 subjects with data" % (left, k))
    if left == 0 or not warned(err, left, k, "searchlight centres", "1", 7, 0):
        print("FAILED the run's warning:", err)
        bad += 1
    # The centres run side by side on several workers, each part keeping the maxima of each count: one worker
    # gives the same family-wise p.
    global ENV
    kept_env = ENV
    ENV = dict(ENV, ORNU_NUM_THREADS="1")
    try:
        _, one = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "mask.nii", "-searchlight", "1",
                                        "-model", "score", "score:absdiff", "-nperm", "50", "-seed", "3"], "sl1.nii")
    finally:
        ENV = kept_env
    if not np.array_equal(one["score_pfwe"], t["score_pfwe"]):
        print("FAILED the family-wise p on one worker differs:", one["score_pfwe"], t["score_pfwe"])
        bad += 1
    return bad


def case_runs(bindir, work):
    rng = np.random.default_rng(31)
    n, runs, T, shape = 7, 2, 14, (6, 5, 2)
    atlas = np.zeros(shape, np.int16)
    atlas[0:3] = 1
    atlas[3:6] = 2
    save(os.path.join(work, "atlas.nii"), atlas)
    age = rng.uniform(20, 60, n)
    shared = rng.standard_normal((runs, T))
    rows, kept = ["Subj run age InputFile"], ["Subj run age InputFile"]
    for s in range(n):
        for r in range(runs):
            data = rng.standard_normal(shape + (T,)) + 0.03 * age[s] * shared[r]
            if s == 3:
                data[atlas == 1] = 0.0
            save(os.path.join(work, "s%d_%d.nii" % (s, r)), data)
            line = "sub%d r%d %.4g s%d_%d.nii" % (s, r, age[s], s, r)
            rows.append(line)
            if s != 3:
                kept.append(line)
    for name, t in (("all.txt", rows), ("kept.txt", kept)):
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(t) + "\n")
    base = ["-mask", "atlas.nii", "-run_column", "run", "-model", "ag", "age:absdiff", "-run_analysis", "separate",
            "-nperm", "6000", "-seed", "5", "-no_dset"]

    def table(name, prefix):
        err, _ = quorrel(bindir, work, base + ["-dataTableFile", name], prefix)
        with open(os.path.join(work, prefix + ".rsa.1D")) as f:
            out = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
        return err, {(int(v[0]), v[3]): v for v in out}

    err, got = table("all.txt", "all")
    _, want = table("kept.txt", "kept")
    bad = 0
    for (lab, summary), v in sorted(got.items()):
        if lab != 1:
            if v[-1] != "7":
                print("FAILED ROI %d %s: nsubj %s, not 7" % (lab, summary, v[-1]))
                bad += 1
            continue
        # effect, p and z (q and the family-wise p also read ROI 2, of 7 subjects here and 6 there)
        w, cols = want[lab, summary], (5, 6, 9)
        same = v[-1] == "6" and all(abs(float(v[c]) - float(w[c])) < 2e-5 for c in cols)
        print("runs ROI 1 %s: %s; the 6 subjects alone: %s" % (summary, " ".join(v[c] for c in cols),
                                                              " ".join(w[c] for c in cols)))
        if not same:
            print("FAILED ROI 1 %s is not the analysis of its 6 subjects with data" % summary)
            bad += 1
    if not warned(err, 1, 2, "ROIs", "1", 7, 0):
        print("FAILED the run's warning:", err)
        bad += 1
    return bad


def seed_warned(err, left, nsubj, label):
    """The seed's one warning with its count."""
    return (err.count("have no data in the seed ROI") + err.count("has no data in the seed ROI") == 1
            and ("%d of the %d subjects %s no data in the seed ROI %d" % (left, nsubj, "has" if left == 1 else "have",
                                                                           label)) in err)


def exact_relabel_p(nv, seedm, kept, n):
    """The Spearman r of the neural and seed triangles of the kept subjects,
    and the bounds of its p over the run's relabellings of n read on them."""
    iu = np.triu_indices(len(kept), 1)
    r = stats.spearmanr(nv, seedm[iu])[0]
    null = []
    for p in itertools.permutations(range(n)):
        q = first_return(p, kept)
        null.append(stats.spearmanr(nv, seedm[np.ix_(q, q)][iu])[0])
    return r, p_bounds(null, r)


def case_seed_isrsa(bindir, work):
    rng = np.random.default_rng(37)
    n, T, shape = 7, 14, (6, 5, 4)
    atlas = np.zeros(shape, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    seedmask = np.zeros(shape, np.int16)
    seedmask[0:6, 0:3, 2:4] = 1
    nowhere = np.zeros(shape, np.int16)
    nowhere[0:6, 3:5, 0:2] = 1  # outside the atlas, zero in every subject
    save(os.path.join(work, "atlas.nii"), atlas)
    save(os.path.join(work, "seed.nii"), seedmask)
    save(os.path.join(work, "nowhere.nii"), nowhere)
    # Each subject's own time course, shared by its seed and its targets: the
    # seed's subject matrix and every target's agree.
    own = rng.standard_normal((n, T))
    zero = {"seed": [2], 1: [], 2: [2], 4: [4]}
    series = []
    for s in range(n):
        data = rng.standard_normal(shape + (T,)) + 1.5 * own[s]
        for lab, who in zero.items():
            if s in who:
                data[(seedmask == 1) if lab == "seed" else (atlas == lab)] = 0.0
        data[nowhere == 1] = 0.0
        series.append(data)
    write_subjects(work, np.arange(n, dtype=float), series)
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-seed_mask", "seed.nii",
                                    "-nperm", "6000", "-seed", "3", "-bootstrap", "200"], "seed")
    col = [c for c in t if c.endswith("_r")][0][:-2]
    seed_all = np.corrcoef([series[s][seedmask == 1].mean(axis=0) if s not in zero["seed"] else own[s]
                            for s in range(n)])
    bad = 0
    for k, lab in enumerate((1, 2, 4)):
        kept = [s for s in range(n) if s not in zero["seed"] + zero[lab]]
        value = None
        if len(kept) >= 6:
            x = np.array([series[s][atlas == lab].mean(axis=0) for s in kept])
            iu = np.triu_indices(len(kept), 1)
            r, (lo, hi) = exact_relabel_p(np.corrcoef(x)[iu], seed_all[np.ix_(kept, kept)], kept, n)
            value = (r, lo, hi)
        bad += isrsa_roi("seed isrsa", k, lab, t, col, kept, value)
    # Beyond the seed's subject, ROI 4 alone leaves one out (5 left: no test).
    if not seed_warned(err, 1, n, 1) or not warned(err, 1, 3, "ROIs", "1", 6, 1):
        print("FAILED the run's warnings:", err)
        bad += 1
    # A seed where no subject has data is refused.
    r = subprocess.run([os.path.join(bindir, "Quorrel"), "-dataTableFile", "table.txt", "-mask", "atlas.nii",
                        "-seed_mask", "nowhere.nii", "-nperm", "10", "-prefix", "none", "-overwrite"], cwd=work,
                       capture_output=True, text=True, env=ENV)
    if r.returncode != 1 or "no subject has data in the seed ROI 1 of -seed_mask 'nowhere.nii'" not in r.stderr:
        print("FAILED a seed without data in any subject: status %d" % r.returncode, r.stderr)
        bad += 1
    return bad


def case_seed_classic(bindir, work):
    rng = np.random.default_rng(41)
    n, K, V, R, B, seed = 8, 6, 12, 3, 300, 7
    labels = np.concatenate([np.repeat(np.arange(1, R + 1, dtype=np.int16), V), np.zeros(V, np.int16)])
    save(os.path.join(work, "atlas.nii"), labels.reshape(R + 1, V, 1))
    save(os.path.join(work, "seed.nii"), (labels == 0).astype(np.int16).reshape(R + 1, V, 1))
    zero = {"seed": [0], 0: [], 1: [3], 2: [1, 2, 4, 5, 6, 7]}
    iu = np.triu_indices(K, 1)
    rows, tri = ["Subj InputFile"], {}
    for s in range(n):
        # The subject's own condition geometry, in the seed and in every ROI.
        proto = rng.standard_normal((K, 1)) * rng.standard_normal((1, V))
        d = rng.standard_normal((R + 1, V, K)) + 1.2 * proto.T[None]
        for k in range(R):
            if s in zero[k]:
                d[k] = 0.0
        if s in zero["seed"]:
            d[R] = 0.0
        tri[s] = [np.corrcoef(d[k].T)[iu] if not np.all(d[k] == 0) else None for k in range(R + 1)]
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-seed_mask", "seed.nii",
            "-seed", str(seed), "-no_dset"]
    err, flips = quorrel(bindir, work, base + ["-nperm", "1000", "-save_rdm", "sv"], "flips")
    _, tt = quorrel(bindir, work, base + ["-nperm", "0", "-bootstrap", str(B)], "limits")
    col = [c for c in flips if c.endswith("_r")][0][:-2]
    bad = 0
    with_seed = [s for s in range(n) if s not in zero["seed"]]
    mean = np.mean([tri[s][R] for s in with_seed], axis=0)
    saved = np.loadtxt(os.path.join(work, "sv_model_%s.1D" % col))[iu]
    if not np.allclose(saved, mean, atol=2e-5):
        print("FAILED the saved seed model is not the mean of the subjects with seed data:", saved, mean)
        bad += 1
    for k in range(R):
        kept = [s for s in with_seed if s not in zero[k]]
        rs = np.array([stats.spearmanr(tri[s][k], tri[s][R])[0] for s in kept])
        bad += classic_roi("seed classic", k, kept, rs, flips, tt, col, B, seed)
    if not seed_warned(err, 1, n, 1) or not warned(err, 2, 3, "ROIs", "1 to 6", 7, 1):
        print("FAILED the run's warnings:", err)
        bad += 1
    return bad


def case_dset(bindir, work):
    rng = np.random.default_rng(43)
    n, T, shape = 7, 14, (6, 5, 2)
    atlas = np.zeros(shape, np.int16)
    atlas[0:3] = 1
    atlas[3:6] = 2
    save(os.path.join(work, "atlas.nii"), atlas)
    own, score = rng.standard_normal((n, T)), rng.uniform(1, 9, n)
    rows, neural, other = ["Subj score Other InputFile"], [], []
    for s in range(n):
        d = rng.standard_normal(shape + (T,)) + 1.5 * own[s]
        o = rng.standard_normal(shape + (T,)) + 1.5 * own[s]
        if s == 5:
            o[atlas == 1] = 0.0  # the other modality's field of view misses ROI 1 in this subject
        save(os.path.join(work, "s%d.nii" % s), d)
        save(os.path.join(work, "o%d.nii" % s), o)
        rows.append("sub%d %.4g o%d.nii s%d.nii" % (s, score[s], s, s))
        neural.append([d[atlas == lab].mean(axis=0) for lab in (1, 2)])
        other.append([o[atlas == lab].mean(axis=0) for lab in (1, 2)])
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    err, t = quorrel(bindir, work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model_dset", "oth",
                                    "Other", "-model", "sc", "score:absdiff", "-nperm", "6000", "-seed", "3"], "dset")
    bad = 0
    for k, kept in enumerate(([s for s in range(n) if s != 5], list(range(n)))):
        iu = np.triu_indices(len(kept), 1)
        nv = np.corrcoef([neural[s][k] for s in kept])[iu]
        om = np.corrcoef([other[s][k] for s in kept])
        r, (lo, hi) = exact_relabel_p(nv, om, kept, n) if len(kept) < n else (stats.spearmanr(nv, om[iu])[0], (0, 1))
        sc = stats.spearmanr(nv, np.abs(score[kept][:, None] - score[kept][None, :])[iu])[0]
        print("dset ROI %d (%d subjects): oth r %.6f (numpy %.6f), p %.5f (numpy %.5f-%.5f), sc r %.6f (numpy %.6f)"
              % (k + 1, t["nsubj"][k], t["oth_r"][k], r, t["oth_p"][k], lo, hi, t["sc_r"][k], sc))
        if (t["nsubj"][k] != len(kept) or abs(t["oth_r"][k] - r) > 2e-5 or abs(t["sc_r"][k] - sc) > 2e-5
                or not lo - 1e-6 <= t["oth_p"][k] <= hi + 1e-6):
            print("FAILED ROI %d is not the analysis of its %d subjects with data" % (k + 1, len(kept)))
            bad += 1
    if (err.count("has no data for some subjects") != 1
            or "model 'oth' (-model_dset Other) has no data for some subjects at 1 of 2 ROIs" not in err
            or not warned(err, 1, 2, "ROIs", "1", 7, 0)):
        print("FAILED the run's warnings:", err)
        bad += 1
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = {"isrsa": case_isrsa, "classic": case_classic, "searchlight": case_searchlight, "runs": case_runs,
             "seed_isrsa": case_seed_isrsa, "seed_classic": case_seed_classic,
             "dset": case_dset}
    bad = cases[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_left_out %s: %d failure(s)" % (case, bad))
    print("quorrel_left_out %s: passed" % case)
