#!/usr/bin/python3
"""Quorrel where some subjects have no data in part of the mask: F of N
subjects hold zeros in half of the regions (outside their own masks, a
cropped field of view, a zero-filled lesion), or in 30% of those regions'
voxels (a searchlight sphere at the edge of a subject's mask), or in one
condition there (kind=condition: a condition without trials), and have
data everywhere else.

  left_out.py classic BINDIR WORK SEED N F [KEY=VALUE...]
  left_out.py isrsa   BINDIR WORK SEED N F [KEY=VALUE...]
      -> one line per cell (BINDIR may be a build from before subjects
         without data were left out: its lines show what counting them
         did): the estimate at the regions where the F
         subjects lack data against the value of the subjects with data
         there (numpy over them: the largest difference and the mean
         ratio), the share of their -bootstrap limits that held that value
         (its standard error), the limits' mean width over 2 x 1.96 x the
         value's spread (its standard error from the runs drawn again
         with replacement), and without an effect (eff=0) the share of those
         regions' tests with p <= 0.05 and of runs whose smallest
         family-wise p over all the regions is <= 0.05 (standard errors
         over the runs), and of runs whose smallest family-wise p over the
         first half of the regions (where the F subjects lack data) and
         over the second half (where every subject has data) is, with the
         counts of subjects the run reported.

A run holds R regions; the first R/2 are where the F subjects (the first F
of the table) lack data (kind=seed, classic only: the F subjects hold zeros
in the -seed_mask region, one more region of V voxels, and have data in
every target region; every region is scored, each against the subject's
own seed matrix, and standard errors are taken over the runs).  kind=region: every voxel of those regions is 0 in
them (the program leaves them out there); kind=partial: 30% of those
regions' voxels are 0 in them and the rest hold data (classic RSA: those
voxels hold no data and leave each such subject's patterns, which are
formed over the others; IS-RSA: its region means take the zeros as values,
and the line says what they do, against the value of the same subjects
with their whole data); kind=condition:
region r's condition r mod K is 0 in them (classic RSA; isrsa: the
-featuretype rdm design below), their other conditions hold data (the
program leaves them out there).  The value is the
estimate numpy forms over the subjects with data there (kind=partial:
classic RSA over each subject's voxels that hold data, IS-RSA with the
zeroed voxels' data in place), and the truth of the limits is the mean
of that value over the cell's regions (the value of a group of that size:
run the cell with N-F subjects and F=0 for the control the account's
interval table gives).

classic: K=8 conditions in two categories, a region of V=20 voxels; subject
i's patterns in region r are g_ir eff p_c + noise, p a category prototype
of its own (new for every subject and region, so the regions are
independent studies), g uniform on 0.25-1.75; the model is the category
matrix (Spearman), the test the default sign flips, -bootstrap its
symmetric studentised limits.  Standard errors of the limits over the
regions.
isrsa: T=16 points at V=10 voxels a region; subject i carries
g eff (s_i u + (1 - s_i) v) + noise, s_i uniform on 0-1 (the score), u and v
fixed patterns; the model is score:absdiff, the test the default
relabellings, -bootstrap its limits.  A run's regions share its subjects,
so its standard errors are taken over the runs.

KEYs [defaults]: kind [region], eff [0.6 classic, 3 isrsa], regions
[40 classic, 20 isrsa], runs [30 classic, 60 isrsa], nperm [1000], nboot
[200].
"""
import os
import sys

import numpy as np
from scipy.stats import rankdata

import sites
import coverage

K, V_CLASSIC, V_ISRSA, T = 8, 20, 10, 16
PARTIAL = 0.3
DEFAULTS = {"classic": dict(kind="region", eff="0.6", regions="40", runs="30", nperm="1000", nboot="200"),
            "isrsa": dict(kind="region", eff="3", regions="20", runs="60", nperm="1000", nboot="200")}


def spearman_rows(a, b):
    """Spearman r of each row of a with b."""
    ra = np.apply_along_axis(rankdata, -1, a)
    rb = rankdata(b)
    ra = ra - ra.mean(-1, keepdims=True)
    rb = rb - rb.mean()
    return (ra @ rb) / np.sqrt((ra * ra).sum(-1) * (rb @ rb))


def zeroed(rng, F, R, V, kind):
    """Per region (the first R/2) and flat subject the voxels that are 0."""
    where = np.zeros((F, R, V), bool)
    for s in range(F):
        for r in range(R // 2):
            if kind == "region":
                where[s, r] = True
            else:
                where[s, r, rng.choice(V, int(round(PARTIAL * V)), replace=False)] = True
    return where


def classic_run(work, rng, n, F, R, eff, kind):
    """One run's files; per region the value (tanh of the mean clipped
    Fisher z over the subjects with data) and the count of those."""
    cat = np.arange(K) >= K // 2
    model = (cat[:, None] == cat[None, :]).astype(float)
    np.savetxt(os.path.join(work, "cat.1D"), model, fmt="%g")
    coverage.save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V_CLASSIC)
                  .reshape(R, V_CLASSIC, 1))
    iu = np.triu_indices(K, 1)
    gone = zeroed(rng, F, R, V_CLASSIC, kind)
    z = np.zeros((n, R))
    rows = ["Subj InputFile"]
    for s in range(n):
        g = rng.uniform(0.25, 1.75, (R, 1, 1))
        proto = rng.standard_normal((R, 2, V_CLASSIC))
        d = rng.standard_normal((R, V_CLASSIC, K)) + g * eff * np.transpose(proto[:, cat.astype(int), :], (0, 2, 1))
        x = d - d.mean(1, keepdims=True)  # each condition pattern centred over the voxels (Pearson)
        x = x / np.sqrt((x * x).sum(1, keepdims=True))
        sim = np.einsum("rvi,rvj->rij", x, x)[:, iu[0], iu[1]]
        if s < F and kind == "partial":  # over the voxels that hold data: the program leaves the zeroed ones out
            for r in range(R // 2):
                y = d[r][~gone[s, r]]
                y = y - y.mean(0, keepdims=True)
                y = y / np.sqrt((y * y).sum(0, keepdims=True))
                sim[r] = (y.T @ y)[iu]
        z[s] = np.arctanh(np.clip(spearman_rows(sim, model[iu]), -0.99932897, 0.99932897))
        if s < F and kind == "condition":  # one condition without data: region r's condition r mod K
            for r in range(R // 2):
                d[r, :, r % K] = 0.0
        elif s < F:
            d[gone[s]] = 0.0
        coverage.save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    use = np.ones((n, R), bool)
    if kind in ("region", "condition"):
        use[:F, :R // 2] = False
    value = np.array([np.tanh(z[use[:, r], r].mean()) for r in range(R)])
    return value, use.sum(0)


def classic_seed_run(work, rng, n, F, R, eff):
    """kind=seed: one run's files, the seed region after the R targets;
    subject i's patterns in every region are g_ir eff q_i + noise, q_i its
    own K x V condition pattern, the same in its seed (there with noise of
    its own), so that each target's condition matrix follows the seed's.
    Per region the value (tanh of the mean clipped Fisher z of the Spearman
    r of each subject's target and seed matrices, over the subjects with
    seed data) and the count of those."""
    V = V_CLASSIC
    labels = np.concatenate([np.repeat(np.arange(1, R + 1, dtype=np.int16), V), np.zeros(V, np.int16)])
    coverage.save(os.path.join(work, "atlas.nii"), labels.reshape(R + 1, V, 1))
    coverage.save(os.path.join(work, "seed.nii"), (labels == 0).astype(np.int16).reshape(R + 1, V, 1))
    iu = np.triu_indices(K, 1)

    def similarity(d):  # regions x V x K -> regions x pairs (Pearson over the voxels)
        x = d - d.mean(1, keepdims=True)
        x = x / np.sqrt((x * x).sum(1, keepdims=True))
        return np.einsum("rvi,rvj->rij", x, x)[:, iu[0], iu[1]]

    z = np.zeros((n, R))
    rows = ["Subj InputFile"]
    for s in range(n):
        q = rng.standard_normal((V, K))
        g = rng.uniform(0.25, 1.75, (R + 1, 1, 1))
        g[R] = 1.0
        d = rng.standard_normal((R + 1, V, K)) + g * eff * q[None]
        sim = similarity(d)
        z[s] = np.arctanh(np.clip([spearman_rows(sim[r][None], sim[R])[0] for r in range(R)], -0.99932897, 0.99932897))
        if s < F:
            d[R] = 0.0
        coverage.save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    value = np.tanh(z[F:].mean(0))
    return value, np.full(R, n - F)


def isrsa_run(work, rng, n, F, R, eff, kind):
    """One run's files; per region the value (Spearman r of the subjects'
    correlation matrix with score:absdiff over the subjects with data)."""
    u, v = np.random.default_rng(17).standard_normal((2, V_ISRSA, T))  # a fixed stimulus
    atlas = np.repeat(np.arange(1, R + 1, dtype=np.int16), V_ISRSA).reshape(R, V_ISRSA, 1)
    coverage.save(os.path.join(work, "atlas.nii"), atlas)
    score = rng.uniform(0, 1, n)
    gone = zeroed(rng, F, R, V_ISRSA, kind)
    data = np.empty((n, R, V_ISRSA, T))
    rows = ["Subj score InputFile"]
    for s in range(n):
        g = rng.uniform(0.25, 1.75, (R, 1, 1))
        data[s] = g * eff * (score[s] * u + (1 - score[s]) * v) + rng.standard_normal((R, V_ISRSA, T))
        d = data[s].copy()
        if s < F:
            d[gone[s]] = 0.0
        coverage.save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d %.6f s%02d.nii" % (s, score[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    value, count = np.empty(R), np.empty(R, int)
    for r in range(R):
        keep = np.arange(n) if kind == "partial" or r >= R // 2 else np.arange(F, n)
        iu = np.triu_indices(keep.size, 1)
        neural = np.corrcoef(data[keep, r].mean(1))[iu]
        model = np.abs(score[keep, None] - score[None, keep])[iu]
        value[r] = spearman_rows(neural[None], model)[0]
        count[r] = keep.size
    return value, count


def isrsa_condition_run(work, rng, n, F, R, eff):
    """kind=condition (-featuretype rdm): K condition patterns at V voxels a
    region; subject i's are g eff (s_i A + (1 - s_i) B) + noise, A and B
    fixed K x V sets, s_i the score; the F subjects' condition r mod K is 0
    in region r of the first R/2.  Per region the value (Spearman r of the
    correlations of the subjects' condition distance triangles, 1 - the
    Pearson r of two conditions' patterns, with score:absdiff, over the
    subjects with data) and their count."""
    a, b = np.random.default_rng(19).standard_normal((2, K, V_ISRSA))
    coverage.save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, R + 1, dtype=np.int16), V_ISRSA)
                  .reshape(R, V_ISRSA, 1))
    score = rng.uniform(0, 1, n)
    ik = np.triu_indices(K, 1)
    tri = np.empty((n, R, ik[0].size))
    rows = ["Subj score InputFile"]
    for s in range(n):
        g = rng.uniform(0.25, 1.75, (R, 1, 1))
        d = g * eff * (score[s] * a + (1 - score[s]) * b)[None] + rng.standard_normal((R, K, V_ISRSA))
        for r in range(R):
            tri[s, r] = 1.0 - np.corrcoef(d[r])[ik]
        if s < F:
            for r in range(R // 2):
                d[r, r % K] = 0.0
        coverage.save(os.path.join(work, "s%02d.nii" % s), np.transpose(d, (0, 2, 1))[:, :, None, :])
        rows.append("sub%02d %.6f s%02d.nii" % (s, score[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    value, count = np.empty(R), np.empty(R, int)
    for r in range(R):
        keep = np.arange(F, n) if r < R // 2 else np.arange(n)
        iu = np.triu_indices(keep.size, 1)
        neural = np.corrcoef(tri[keep, r])[iu]
        value[r] = spearman_rows(neural[None], np.abs(score[keep, None] - score[None, keep])[iu])[0]
        count[r] = keep.size
    return value, count


def main(argv):
    if len(argv) < 8 or argv[1] not in DEFAULTS:
        raise SystemExit(__doc__)
    mode, bindir, work = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    seed, n, F = (int(a) for a in argv[4:7])
    c = sites.options(DEFAULTS[mode], argv[7:])
    os.makedirs(work, exist_ok=True)
    coverage.ENV = sites.env()
    R, runs, eff, kind = int(c["regions"]), int(c["runs"]), float(c["eff"]), c["kind"]
    seeded = kind == "seed"
    if seeded and mode != "classic":
        raise SystemExit("kind=seed is a classic design")
    half = np.arange(R) < R // 2 if F > 0 and not seeded else np.ones(R, bool)  # the regions scored
    col = "seedROI1" if seeded else "m"
    est, val, lo, hi, hits, tests, fw, diff, counts = [], [], [], [], [], [], 0, 0.0, set()
    fw_half = [0, 0]  # the first half's and the second half's smallest family-wise p
    for k in range(runs):
        rng = np.random.default_rng([seed, k])
        if seeded:
            value, count = classic_seed_run(work, rng, n, F, R, eff)
        elif mode == "isrsa" and kind == "condition":
            value, count = isrsa_condition_run(work, rng, n, F, R, eff)
        else:
            value, count = (classic_run if mode == "classic" else isrsa_run)(work, rng, n, F, R, eff, kind)
        argv = [os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt",
                "-nperm", c["nperm"], "-seed", str(seed * 1000 + k), "-prefix", "r", "-no_dset", "-quiet", "-overwrite"]
        if int(c["nboot"]) > 0:
            argv += ["-bootstrap", c["nboot"]]
        if seeded:
            argv += ["-mode", "RSA", "-seed_mask", "seed.nii"]
        else:
            argv += (["-mode", "RSA", "-model_mat", "m", "cat.1D"] if mode == "classic"
                     else ["-model", "m", "score:absdiff"])
        if mode == "isrsa" and kind == "condition":
            argv += ["-featuretype", "rdm"]
        coverage.run(argv, work)
        t = coverage.read_table(os.path.join(work, "r.rsa.1D"))
        if "nsubj" in t:  # a build before the count counted every subject everywhere
            # (kind=seed: a build before subjects without seed data were left out counts them: its line says so)
            if np.any(t["nsubj"] != count) and kind == "region":
                raise SystemExit("run %d: nsubj %s, not %s" % (k, t["nsubj"], count))
            counts.update(int(x) for x in t["nsubj"][half])
        e = t[col + "_r"]
        diff = max(diff, float(np.max(np.abs(e[half] - value[half]))))
        est.append(e[half]), val.append(value[half])
        lo.append(t[col + "_bootLo"][half] if col + "_bootLo" in t else np.full(half.sum(), np.nan))
        hi.append(t[col + "_bootHi"][half] if col + "_bootHi" in t else np.full(half.sum(), np.nan))
        hits.append(int(np.sum(t[col + "_p"][half] <= sites.LEVEL))), tests.append(int(half.sum()))
        fw += int(np.nanmin(t[col + "_pfwe"]) <= sites.LEVEL)  # a location without a test holds NaN
        for h, part in enumerate((t[col + "_pfwe"][:R // 2], t[col + "_pfwe"][R // 2:])):
            fw_half[h] += int(np.nanmin(part) <= sites.LEVEL) if np.any(np.isfinite(part)) else 0
    est, val, lo, hi = (np.array(x) for x in (est, val, lo, hi))  # runs x regions
    truth = val.mean()
    held = (lo <= truth) & (truth <= hi)
    if mode == "classic" and not seeded:  # independent regions
        cov, cse = sites.share(int(held.sum()), held.size)
    else:
        cov, cse = sites.clustered_share(held.sum(1), [held.shape[1]] * runs)
    sd = val.std(ddof=1)
    width = np.mean(hi - lo) / (2 * 1.96 * sd) if sd > 0 else float("nan")
    # The width's standard error: the runs drawn again with replacement.
    wr = np.random.default_rng(seed)
    draws = []
    for _ in range(400):
        k = wr.integers(0, runs, runs)
        s_k = val[k].std(ddof=1)
        if s_k > 0:
            draws.append(np.mean(hi[k] - lo[k]) / (2 * 1.96 * s_k))
    width_se = float(np.std(draws, ddof=1)) if len(draws) > 1 else float("nan")
    ratio = np.mean(est) / np.mean(val) if np.mean(val) != 0 else float("nan")
    line = "left_out %s n=%d flat=%d kind=%s eff=%s: estimate-value max %.6f, ratio of means %.3f" % (
        mode, n, F, kind, c["eff"], diff, ratio)
    if int(c["nboot"]) > 0:
        line += "; held %.3f (se %.3f) of %d, width %.2f (se %.2f), truth %.4f" % (cov, cse, held.size, width, width_se,
                                                                               truth)
    if eff == 0:
        p, pse = sites.clustered_share(hits, tests)
        f, fse = sites.share(fw, runs)
        line += "; p<=0.05 %.3f (se %.3f) of %d, fwe %.3f (se %.3f) of %d runs" % (p, pse, sum(tests), f, fse, runs)
        (g, gse), (u, use_) = (sites.share(x, runs) for x in fw_half)
        line += " (first half %.3f (se %.3f), second half %.3f (se %.3f))" % (g, gse, u, use_)
    print(line + "; nsubj %s [%d runs of %d regions, nperm %s, nboot %s, seed %d]" % (
        "/".join(str(x) for x in sorted(counts)) or "-", runs, R, c["nperm"], c["nboot"], seed), flush=True)
    for ln in sorted(set(coverage.WARNED.get(work, [])))[:8]:
        print("#   %s" % ln)


if __name__ == "__main__":
    main(sys.argv)
