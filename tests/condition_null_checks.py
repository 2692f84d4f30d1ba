"""Fixtures and an independent numpy reading of the checks that the
condition nulls make of themselves (Quorrel's -classic_null conditions,
Oskern's -temporal_null conditions): the test of equal noise across
conditions and the number of distinct relabellings of a model.

  quorrel DIR    run-wise tables of 12 subjects, 4 runs, 8 conditions over
                 two ROIs of 20 voxels: unequal.txt (the second half of the
                 conditions with 4 times the noise variance), equal.txt;
                 kbrick.txt, one 8-brick dataset a subject (no noise to
                 see), the same unequal patterns; six.txt, 6 conditions,
                 with the 3-v-3 model half.1D and the graded model grad.1D;
                 gap.txt over atlas3.nii, the unequal design's two ROIs
                 and a third whose runs repeat one estimate (not tested)
  oskern DIR     observation tables of 10 subjects, 8 conditions, 3 windows
                 of 6 features: xn_unequal.txt, xn_equal.txt (crossnobis, 3
                 partitions), xn_one.txt (c2 alone 6 times as noisy), tr_unequal.txt (3 trials a condition), one.txt
                 (one observation a condition); six.txt with 6 conditions,
                 half.1D and mc6.txt; nb.txt, two neighbourhoods of 3
                 features; tc.txt, every trial equally noisy, 6 trials in
                 the first half of the conditions and 2 in the second, 24
                 features (feat24.txt); sig_unequal.txt, sig_equal.txt,
                 every condition one pattern shape, the second half's signal
                 0.3 of the rest's or equal, 4 equally noisy trials a
                 condition, 24 features; sig_category.txt, each half's
                 conditions one pattern of its own (unrelated, every
                 subject's alike), the second's at 0.75 of the first's;
                 sig_faint_half.txt, one shape, the second half at 0.1;
                 sig_mild.txt, the second half at 0.8; cut.txt (3 trials a condition), whose
                 tests of equal noise lie so near the run's cut that a test
                 with n in place of n - 1 subjects in its residual degrees
                 of freedom rejects at another number of windows
  noise DIR TABLE ERR quorrel|oskern METRIC NULL [NEIGHBORHOODS|ATLAS]
                 compares the warning in ERR (stderr of a run with METRIC
                 and NULL, subjects or conditions) with this reading of the
                 data: the locations that reject (at 0.001 over those
                 tested), the median of their ratios and the trial counts; a
                 quoted design must be the row of condition_null_rows.inc
                 that the rule below chooses, with the rates of the run's
                 null, the other measured size around the run's and the
                 sizes beyond the measured ones; then the advice: the sign
                 flips where they held, crossnobis for the other metrics
  signal DIR TABLE ERR METRIC NULL [center]
                 the same for the warning that the conditions'
                 signal-to-noise differs (corr, cosine, euclid; center:
                 the run centres the conditions), where the conditions
                 whose strength differs share a shape
  distance DIR SUBJECTS CONDITIONS NULL ERR
                 the note of Quorrel's -neural_metric euclid on one
                 estimate a condition: the rows at twice the variance that
                 the rule chooses
  distinct K MODEL
                 prints the number of distinct relabelled model triangles
                 over all K! relabellings
"""
import itertools
import os
import re
import sys

import numpy as np
from scipy import stats

ROIS, VOX, RUNS = 2, 20, 4


def save(path, data):
    import nibabel as nib
    nib.save(nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4)), path)


def quorrel(d):
    rng = np.random.default_rng(143)
    atlas = np.repeat(np.arange(1, ROIS + 1, dtype=np.int16)[:, None], VOX, axis=1)[:, :, None]
    save(os.path.join(d, "atlas.nii"), atlas)
    g = np.array([0, 0, 0, 0, 0, 0, 1, 1])
    np.savetxt(os.path.join(d, "split.1D"), (g[:, None] == g[None, :]).astype(float), fmt="%g")
    h = np.array([0, 0, 0, 1, 1, 1])
    np.savetxt(os.path.join(d, "half.1D"), (h[:, None] == h[None, :]).astype(float), fmt="%g")
    i6 = np.arange(6.0)
    np.savetxt(os.path.join(d, "grad.1D"), -np.abs(i6[:, None] - i6[None, :]), fmt="%g")
    tables = {"unequal": ["Subj Run InputFile"], "equal": ["Subj Run InputFile"], "six": ["Subj Run InputFile"]}
    kbrick = ["Subj InputFile"]
    for s in range(12):
        for name, K, ratio in (("unequal", 8, 4.0), ("equal", 8, 1.0), ("six", 6, 1.0)):
            sd = np.ones(K)
            sd[K // 2:] = np.sqrt(ratio)
            truth = rng.standard_normal((ROIS, VOX, K)) * 0.5
            runs = []
            for r in range(RUNS):
                x = truth + rng.standard_normal((ROIS, VOX, K)) * sd
                runs.append(x)
                f = "%s_s%02d_r%d.nii" % (name, s, r)
                save(os.path.join(d, f), x[:, :, None, :])
                tables[name].append("s%02d r%d %s" % (s, r, f))
            if name == "unequal":
                f = "kb_s%02d.nii" % s
                save(os.path.join(d, f), runs[0][:, :, None, :])
                kbrick.append("s%02d %s" % (s, f))
    for name, rows in tables.items():
        with open(os.path.join(d, name + ".txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
    with open(os.path.join(d, "kbrick.txt"), "w") as f:
        f.write("\n".join(kbrick) + "\n")
    # gap.txt over atlas3.nii: the unequal design's two ROIs and a third
    # whose runs are one and the same estimate in every subject (no noise
    # between runs: its test of equal noise cannot be made).
    save(os.path.join(d, "atlas3.nii"), np.repeat(np.arange(1, 4, dtype=np.int16)[:, None], VOX, axis=1)[:, :, None])
    gap = ["Subj Run InputFile"]
    for s in range(12):
        sd = np.ones(8)
        sd[4:] = 2.0
        truth = rng.standard_normal((3, VOX, 8)) * 0.5
        still = truth[2] + rng.standard_normal((VOX, 8))
        for r in range(RUNS):
            x = truth + rng.standard_normal((3, VOX, 8)) * sd
            x[2] = still
            f = "gap_s%02d_r%d.nii" % (s, r)
            save(os.path.join(d, f), x[:, :, None, :])
            gap.append("s%02d r%d %s" % (s, r, f))
    with open(os.path.join(d, "gap.txt"), "w") as f:
        f.write("\n".join(gap) + "\n")


def write_1d(path, m):
    with open(path, "w") as f:
        f.write("\n".join(" ".join("%.6f" % v for v in row) for row in m) + "\n")


def oskern(d):
    rng = np.random.default_rng(143)
    T, F, S = 3, 6, 10
    os.makedirs(os.path.join(d, "obs"), exist_ok=True)
    with open(os.path.join(d, "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n" + "".join("%d %d s t%d\n" % (t, t, t) for t in range(T)))
    with open(os.path.join(d, "feat.txt"), "w") as f:
        f.write("feature_label\n" + "".join("f%d\n" % j for j in range(F)))
    with open(os.path.join(d, "nb.txt"), "w") as f:
        f.write("Neighborhood Feature\n" + "".join("%s f%d\n" % ("front" if j < 3 else "back", j) for j in range(F)))
    for K in (8, 6):
        conds = ["c%d" % c for c in range(K)]
        with open(os.path.join(d, "mc%d.txt" % K), "w") as f:
            f.write("ConditionIndex Condition\n" + "".join("%d %s\n" % (c, n) for c, n in enumerate(conds)))
    g = np.array([0, 0, 0, 0, 0, 0, 1, 1])
    np.savetxt(os.path.join(d, "split.1D"), (g[:, None] != g[None, :]).astype(float), fmt="%g")
    h = np.array([0, 0, 0, 1, 1, 1])
    np.savetxt(os.path.join(d, "half.1D"), (h[:, None] != h[None, :]).astype(float), fmt="%g")
    with open(os.path.join(d, "feat24.txt"), "w") as f:
        f.write("feature_label\n" + "".join("f%d\n" % j for j in range(24)))
    designs = (("xn_unequal", 8, 4.0, 3, True, F), ("xn_equal", 8, 1.0, 3, True, F),
               ("tr_unequal", 8, 4.0, 3, False, F), ("one", 8, 4.0, 1, False, F), ("six", 6, 1.0, 3, True, F),
               ("tc", 8, 1.0, (6, 2), False, 24))
    for name, K, ratio, reps, part, nf in designs:
        oskern_table(d, name, rng, S, K, T, nf, ratio, reps, part)
    # One noisier condition among quiet ones, not at the end.
    oskern_table(d, "xn_one", rng, S, 8, T, F, 6.0, 3, True, noisy=[2])
    # Equal noise, true patterns of one shape: the second half's signal 0.3
    # of the first's, or equal; 24 features.
    for name, amp in (("sig_unequal", 0.3), ("sig_equal", 1.0)):
        oskern_table(d, name, rng, S, 8, T, 24, 1.0, 4, False, amplitude=amp)
    # Equal noise, a category effect: each half's conditions share a pattern
    # of their own, unrelated to the other half's, the second's at 0.75 of
    # the first's strength (two patterns' own norms differ so by chance).
    oskern_table(d, "sig_category", rng, S, 8, T, 24, 1.0, 4, False, category=0.75)
    # One shape, the second half's at 0.1 of the first's: what its trials'
    # noise leaves of a faint pattern is a few hundredths, and some of its
    # estimates are of noise alone (those pairs say nothing of a shape).
    oskern_table(d, "sig_faint_half", rng, S, 8, T, 24, 1.0, 4, False, amplitude=0.1)
    # One shape, the second half's at 0.8 of the first's: a milder ratio,
    # whose own measured row the warning quotes.
    oskern_table(d, "sig_mild", rng, S, 8, T, 24, 1.0, 4, False, amplitude=0.8)
    # sig_unequal's design with three subjects holding one trial of c7: no
    # noise to set its pattern's reliability against, so their pairs with c7
    # say nothing of a shape (and those subjects sit out the tests).
    oskern_table(d, "sig_one_trial", rng, S, 8, T, 24, 1.0, 4, False, amplitude=0.3, single=[0, 1, 2])
    faint_noise_table(d, "sig_noise_half", rng, S, 8, T, 24)
    # Near the cut: tables of equal trial counts and a small noise ratio,
    # drawn until numpy's tests reject at another number of windows when
    # the residual degrees of freedom count n subjects for n - 1.
    for seed in range(1000):
        oskern_table(d, "cut", np.random.default_rng([143, seed]), S, 8, T, F, 1.5, 3, False)
        res, wrong = oskern_noise(d, "cut.txt"), oskern_noise(d, "cut.txt", wrong_df=True)
        cut = 0.001 / len(res)
        # A window that the two tests put on either side of the cut, and no
        # test within a tenth of it, so that rounding decides none of them.
        flips = any(p > 1.1 * cut and q < cut / 1.1 for (p, _, _), (q, _, _) in zip(res, wrong))
        if flips and all(not cut / 1.1 <= p <= 1.1 * cut for p, _, _ in res):
            break
    else:
        raise SystemExit("FAIL no table near the cut in 1000 draws")


def faint_noise_table(d, name, rng, S, K, T, F, reps=4):
    """Equal trial noise; the first half's conditions one and the same
    trials (a pattern of sd 0.5 plus noise), the second half's trials noise
    whose mean is a pattern of half the noise of a mean: every pair of
    unequal strength joins a pattern that holds less than its noise, and the
    pairs of the first half, of equal strength, weigh nothing."""
    rows = ["Subj Observation Condition Partition InputFile"]
    for s in range(S):
        clear = rng.standard_normal((T, F)) * 0.5 + rng.standard_normal((reps, T, F))
        for c in range(K):
            x = clear
            if c >= K // 2:
                z = rng.standard_normal((reps, T, F))
                z -= z.mean(0)
                e = rng.standard_normal((T, F))
                nm = z.var(0, ddof=1).mean(1) / reps
                x = z + e * np.sqrt(0.5 * nm / e.var(1))[:, None]
            for r in range(reps):
                f = "obs/%s_s%02d_c%d_%d.1D" % (name, s, c, r)
                write_1d(os.path.join(d, f), x[r])
                rows.append("s%02d o%d_%d c%d p0 %s" % (s, c, r, c, f))
    with open(os.path.join(d, name + ".txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def oskern_table(d, name, rng, S, K, T, F, ratio, reps, part, noisy=None, amplitude=None, category=None,
                 single=None):
    """One observation table: the second half of K conditions (or those of
    noisy) with ratio times the trial noise variance; reps trials a
    condition, or (first half, second half); with part, one partition a
    trial.  With amplitude, every condition's true pattern is one shape (sd
    1), the second half's scaled by amplitude.  With category, each half's
    conditions share a pattern of its own (two unrelated patterns of sd 1,
    every subject's alike: a category effect of the group), the second
    half's scaled by category.  The subjects in single hold one trial of
    the last condition."""
    sd = np.ones(K)
    sd[noisy if noisy is not None else slice(K // 2, K)] = np.sqrt(ratio)
    count = [reps[c >= K // 2] for c in range(K)] if isinstance(reps, tuple) else [reps] * K
    rows = ["Subj Observation Condition Partition InputFile"]
    cats = None
    if category is not None:
        cats = rng.standard_normal((2, T, F))
        cats[1] *= category
    for s in range(S):
        truth = rng.standard_normal((K, T, F)) * 0.5
        if amplitude is not None:
            truth = np.repeat(rng.standard_normal((1, T, F)), K, axis=0)
            truth[K // 2:] *= amplitude
        if cats is not None:
            truth = cats[(np.arange(K) >= K // 2).astype(int)]
        for c in range(K):
            for r in range(1 if single is not None and s in single and c == K - 1 else count[c]):
                f = "obs/%s_s%02d_c%d_%d.1D" % (name, s, c, r)
                write_1d(os.path.join(d, f), truth[c] + rng.standard_normal((T, F)) * sd[c])
                rows.append("s%02d o%d_%d c%d %s %s" % (s, c, r, c, "p%d" % r if part else "p0", f))
    with open(os.path.join(d, name + ".txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


# ------------------------------------------------------------ the oracle
def two_way(y, wrong_df=False):
    """F test of the columns of y (subjects x conditions) and the ratio
    (wrong_df: n subjects in the residual degrees of freedom for n - 1)."""
    n, K = y.shape
    col = y.mean(0)
    e = y - y.mean(1, keepdims=True) - col[None, :] + y.mean()
    df2 = (K - 1) * (n if wrong_df else n - 1)
    F = n * ((col - col.mean()) ** 2).sum() / (K - 1) / ((e ** 2).sum() / df2)
    return stats.f.sf(F, K - 1, df2), float(np.exp(col.max() - col.min())), col - col.mean()


def quorrel_noise(d, table, atlas_name=None):
    """The tests of equal noise at the ROIs that can be tested: those where
    at least 2 subjects have a run-to-run variance above 0 in every
    condition (an ROI whose runs repeat one estimate holds no noise)."""
    import nibabel as nib
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    atlas = np.asarray(nib.load(os.path.join(d, atlas_name or "atlas.nii")).dataobj)
    subs = sorted(set(r[0] for r in rows), key=[r[0] for r in rows].index)
    labels = [lab for lab in np.unique(atlas) if lab > 0]
    y = []
    for s in subs:
        x = np.array([np.asarray(nib.load(os.path.join(d, r[2])).dataobj, np.float64) for r in rows if r[0] == s])
        with np.errstate(divide="ignore"):
            y.append([np.log(x[:, atlas == lab, :].var(0, ddof=1).mean(0)) for lab in labels])
    y = np.array(y)  # subjects x locations x conditions
    res = []
    for k in range(y.shape[1]):
        full = np.isfinite(y[:, k, :]).all(1)
        if full.sum() >= 2:
            res.append(two_way(y[full, k, :]))
    return res


def oskern_noise(d, table, nbfile=None, wrong_df=False):
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    groups = [None]
    if nbfile:
        nb = [ln.split() for ln in open(os.path.join(d, nbfile)).read().splitlines()[1:] if ln.strip()]
        names = sorted(set(n for n, _ in nb))
        groups = [[int(f[1:]) for n, f in nb if n == k] for k in names]
    subs = sorted(set(r[0] for r in rows))
    conds = sorted(set(r[2] for r in rows))
    part = len(set(r[3] for r in rows)) > 1
    mats = {r[4]: np.loadtxt(os.path.join(d, r[4]), ndmin=2) for r in rows}
    T = next(iter(mats.values())).shape[0]
    out = []
    for t, cols in itertools.product(range(T), groups):
        y = []
        for s in subs:
            row = []
            for c in conds:
                v = np.array([mats[r[4]][t] for r in rows if r[0] == s and r[2] == c])
                if cols is not None:
                    v = v[:, cols]
                # crossnobis: one observation a partition here, so the
                # partition means are the observations
                var = v.var(0, ddof=1).mean()
                row.append(np.log(var if part else var / len(v)))
            y.append(row)
        out.append(two_way(np.array(y), wrong_df))
    return out


def shape_share(d, table, metric, res, center=False):
    """Whether the conditions whose signal-to-noise differs share a shape at
    the windows whose test rejects: per subject and window each two
    conditions' means' correlation (corr; else their cosine) and the root of
    the product of their reliabilities (1 less the trials' noise variance
    over the mean's variance or mean square), both summed with the weight
    of the squared difference of their mean levels over those windows, the
    pairs with a pattern of noise alone left out: (some pair left, the
    ratio of the sums); they share one where it is above 0.5, or where no
    pair is left."""
    cut = 0.001 / len(res)
    hit = [t for t, (p, _, _) in enumerate(res) if p <= cut]
    level = np.mean([res[t][2] for t in hit], axis=0)
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    subs = sorted(set(r[0] for r in rows))
    conds = sorted(set(r[2] for r in rows))
    mats = {r[4]: np.loadtxt(os.path.join(d, r[4]), ndmin=2) for r in rows}
    num = den = 0.0
    for t in hit:
        for s in subs:
            v = [np.array([mats[r[4]][t] for r in rows if r[0] == s and r[2] == c]) for c in conds]
            means = np.array([x.mean(0) for x in v])
            if center:
                means = means - means.mean(0)
            power = means.var(1) if metric == "corr" else (means ** 2).mean(1)
            with np.errstate(divide="ignore", invalid="ignore"):
                rel = 1 - np.array([x.var(0, ddof=1).mean() / len(x) if len(x) > 1 else np.nan for x in v]) / power
            for a, b in itertools.combinations(range(len(conds)), 2):
                # one trial: no noise to set a reliability by
                if not (rel[a] > 0 and rel[b] > 0):
                    continue
                x, y = means[a], means[b]
                if metric == "corr":
                    x, y = x - x.mean(), y - y.mean()
                r = (x @ y) / np.sqrt((x @ x) * (y @ y))
                w = (level[a] - level[b]) ** 2
                num, den = num + w * r, den + w * np.sqrt(rel[a] * rel[b])
    # (some pair left, the ratio of the sums)
    return den > 0, num / den if den > 0 else None


def oskern_signal(d, table, metric, center=False):
    """Per window: the test of equal signal-to-noise (the log of each
    condition mean's variance over its values (corr) or mean square (cosine,
    euclid) over its noise variance: the trials' variance over their count;
    with center, the means less their mean over the conditions)."""
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    subs = sorted(set(r[0] for r in rows))
    conds = sorted(set(r[2] for r in rows))
    mats = {r[4]: np.loadtxt(os.path.join(d, r[4]), ndmin=2) for r in rows}
    T = next(iter(mats.values())).shape[0]
    out = []
    for t in range(T):
        y = []
        for s in subs:
            v = [np.array([mats[r[4]][t] for r in rows if r[0] == s and r[2] == c]) for c in conds]
            means = np.array([x.mean(0) for x in v])
            if center:
                means = means - means.mean(0)
            power = means.var(1) if metric == "corr" else (means ** 2).mean(1)
            if min(len(x) for x in v) < 2:
                continue  # a condition of one trial: no noise, the subject sits out
            y.append([np.log(power[c] / (x.var(0, ddof=1).mean() / len(x))) for c, x in enumerate(v)])
        out.append(two_way(np.array(y)))
    return out


def signal(d, table, err, metric, null, center=None):
    """The signal-to-noise warning in ERR against this reading of the data:
    the windows that reject, the median ratio, the clearer conditions, the
    quoted row of the metric's designs of unequal signal, crossnobis named;
    none where no window rejects."""
    res = oskern_signal(d, table, metric, center == "center")
    cut = 0.001 / len(res)
    hit = [r for p, r, _ in res if p <= cut]
    # Conditions of unrelated shapes (a category effect) are not warned of.
    told, share = shape_share(d, table, metric, res, center == "center") if hit else (False, None)
    if hit and told and not share > 0.5:
        hit = []
    text = open(err).read()
    flat = " ".join(text.split())
    found = re.findall(r"the conditions' signal-to-noise differs at (\d+) of (\d+) windows tested \(the clearest "
                       r"condition's pattern variance over its noise ([0-9.]+) times", flat)
    if not hit:
        if found or "signal-to-noise differs" in text:
            raise SystemExit("FAIL %s: warned where numpy's test does not reject (p %s)" % (table, [p for p, _, _ in res]))
        return
    if len(found) != 1:
        raise SystemExit("FAIL %s: want one warning at %d of %d windows, got %r\n%s" % (table, len(hit), len(res),
                                                                                      found, text))
    n, of, ratio = int(found[0][0]), int(found[0][1]), float(found[0][2])
    if (n, of) != (len(hit), len(res)) or abs(ratio - float(np.median(hit))) > 0.006:
        raise SystemExit("FAIL %s: warning says %d of %d, ratio %.2f; numpy %d of %d, ratio %.4f" % (
            table, n, of, ratio, len(hit), len(res), np.median(hit)))
    level = np.mean([v for p, _, v in res if p <= cut], axis=0)
    mid = 0.5 * (level.max() + level.min())
    names = "The clearer conditions there: %s." % ", ".join("c%d" % c for c in range(len(level)) if level[c] > mid)
    if names not in flat:
        raise SystemExit("FAIL %s: want %r (levels %s):\n%s" % (table, names, np.round(level, 3), text))
    if told:
        said = re.search(r"The patterns of conditions whose strength differs correlate at ([0-9.-]+) of what one "
                         r"shape would give them \(weighted by their difference of strength\): above 0.5, one shape\.",
                         flat)
        if said is None or abs(float(said.group(1)) - share) > 0.006:
            raise SystemExit("FAIL %s: want the shape's correlation %.4f:\n%s" % (table, share, text))
    elif "No two conditions' patterns hold more than noise: whether they share a shape is not known." not in flat:
        raise SystemExit("FAIL %s: want the patterns too noisy to tell a shape:\n%s" % (table, text))
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    S, K = len(set(r[0] for r in rows)), len(set(r[2] for r in rows))
    check_rates(flat, text, table, {"corr": 10, "cosine": 11, "euclid": 12}[metric], S, K, ratio,
                null == "conditions")
    if "-metric %s distances" % metric not in flat or "Use -metric crossnobis" not in flat:
        raise SystemExit("FAIL %s: want the %s distances and crossnobis named:\n%s" % (table, metric, text))


def trial_counts(d, table):
    """The fewest and the most trials a condition has among the subjects
    whose counts differ across their conditions, or None."""
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    conds = sorted(set(r[2] for r in rows))
    lo, hi = [], []
    for s in sorted(set(r[0] for r in rows)):
        n = [sum(1 for r in rows if r[0] == s and r[2] == c) for c in conds]
        if min(n) != max(n):
            lo.append(min(n)), hi.append(max(n))
    return (min(lo), max(hi)) if lo else None


def inc_rows():
    path = os.path.join(os.environ.get("ORNU_SOURCE_ROOT", "."), "analysis", "condition_null_rows.inc")
    rows = []
    for ln in open(path):
        m = re.match(r"\s*\{([^}]*)\}", ln)
        if m:
            v = [x.strip().rstrip("f") for x in m.group(1).split(",")]
            rows.append([int(v[0]), int(v[1]), int(v[2])] + [float(x) for x in v[3:9]] + [int(v[9])])
    return rows


def choose(program, S, K, ratio):
    """The rows a warning quotes: the measured condition count nearest to K
    (log scale, a tie to the smaller), there S's own measured size or the
    nearer of the two around it and the other one (at the same design
    ratio), and at that size the seen ratio nearest to the run's (between
    two sizes, among the ratios measured at both).  Returns
    (row, other, subjects beyond, conditions beyond, sizes, counts)."""
    rows = [r for r in inc_rows() if r[0] == program and r[3] > 1.0]
    # The rates as the program holds them (floats), so that "%.3f" rounds them as it does.
    rows = [r[:5] + [float(np.float32(v)) for v in r[5:9]] + r[9:] for r in rows]
    if not rows:
        return None, None, False, False, None, None
    ks = sorted(set(r[2] for r in rows))
    k = min(ks, key=lambda v: (abs(np.log(v / K)), v))
    ss = sorted(set(r[1] for r in rows if r[2] == k))
    far = None
    if S in ss:
        near = S
    elif ss[0] < S < ss[-1]:
        lo = max(v for v in ss if v < S)
        hi = min(v for v in ss if v > S)
        near, far = (lo, hi) if abs(np.log(lo / S)) <= abs(np.log(hi / S)) else (hi, lo)
    else:
        near = ss[0] if S < ss[0] else ss[-1]
    at = [r for r in rows if r[1] == near and r[2] == k]
    # Between two sizes, the ratios measured at both (where there are any).
    both = [r for r in at if any(o[1] == far and o[2] == k and o[3] == r[3] for o in rows)] if far else []
    row = min(both or at, key=lambda r: abs(np.log(r[4] / max(ratio, 1.0))))
    other = next((r for r in rows if r[1] == far and r[2] == k and r[3] == row[3]), None) if far else None
    return row, other, not ss[0] <= S <= ss[-1], not ks[0] <= K <= ks[-1], (ss[0], ss[-1]), (ks[0], ks[-1])


def check_rates(flat, text, what, program, S, K, ratio, relabels, seen=True):
    """The quoted rows in a warning's text (white space collapsed)."""
    row, other, s_out, k_out, sizes, counts = choose(program, S, K, ratio)
    if row is None:
        if "At the nearest measured design" in flat:
            raise SystemExit("FAIL %s: quotes a design where none is measured:\n%s" % (what, text))
        return row, other
    what_half = "clearer half's signal" if program >= 10 else "noisier half's variance"
    q = "At the nearest measured design (%d subjects, %d conditions, the %s %g times the rest's%s)" % (
        row[1], row[2], what_half, row[3], ", seen as %.2f" % row[4] if seen else "")
    rates = "in up to %.3f of %s (family-wise up to %.2f)" % ((row[5] if relabels else row[7]),
                                                              "the tests" if program >= 10 else "true-null tests",
                                                              (row[6] if relabels else row[8]))
    if q not in flat or rates not in flat:
        raise SystemExit("FAIL %s: the warning does not quote the chosen row %r (%r, %r):\n%s" % (what, row, q, rates, text))
    if relabels and "the sign flips of subjects %.3f (family-wise %.2f)" % (row[7], row[8]) not in flat:
        raise SystemExit("FAIL %s: the warning does not give the row's sign flips:\n%s" % (what, text))
    if other is not None:
        o = "At %d subjects, the measured size on this run's other side: %.3f (family-wise %.2f)" % (
            other[1], other[5] if relabels else other[7], other[6] if relabels else other[8])
        if o not in flat:
            raise SystemExit("FAIL %s: want %r:\n%s" % (what, o, text))
    elif "the measured size on this run's other side" in flat:
        raise SystemExit("FAIL %s: names another size where the run's own was measured:\n%s" % (what, text))
    said = "This run's %d subjects lie beyond the measured sizes (%d to %d)." % ((S,) + sizes)
    if s_out != (said in flat):
        raise SystemExit("FAIL %s: %s %r:\n%s" % (what, "want" if s_out else "does not want", said, text))
    said = "This run's %d conditions lie beyond the measured counts (%d to %d)." % ((K,) + counts)
    if k_out != (said in flat):
        raise SystemExit("FAIL %s: %s %r:\n%s" % (what, "want" if k_out else "does not want", said, text))
    return row, other


def noise(d, table, err, prog, metric, null, nbfile=None):
    res = quorrel_noise(d, table, nbfile) if prog == "quorrel" else oskern_noise(d, table, nbfile)
    cut = 0.001 / len(res)
    hit = [r for p, r, _ in res if p <= cut]
    # The noisier conditions: those whose mean level over the locations
    # that reject lies nearer the noisiest's than the quietest's.
    level = np.mean([v for p, _, v in res if p <= cut], axis=0) if hit else None
    text = open(err).read()
    flat = " ".join(text.split())
    # The rows of the run's program and metric; the sign flips of
    # cross-validated distances lean on no noise test.
    kind = 0 if prog == "quorrel" else {"crossnobis": 1, "corr": 2, "cosine": 3, "euclid": 4}[metric]
    relabels = null == "conditions"
    if not relabels and kind < 2:
        hit = []
    found = re.findall(r"the conditions' noise differs at (\d+) of (\d+) [A-Za-z ]+? tested \(the noisiest condition's"
                       r" variance ([0-9.]+)", flat)
    if not hit:
        if found or "noise differs" in text:
            raise SystemExit("FAIL %s: warned where numpy's test does not reject (p %s)" % (table, [p for p, _, _ in res]))
        return
    if len(found) != 1:
        raise SystemExit("FAIL %s: want one warning at %d of %d locations, got %r\n%s" % (table, len(hit), len(res),
                                                                                        found, text))
    n, of, ratio = int(found[0][0]), int(found[0][1]), float(found[0][2])
    want = float(np.median(hit))
    if (n, of) != (len(hit), len(res)) or abs(ratio - want) > 0.006:
        raise SystemExit("FAIL %s: warning says %d of %d, ratio %.2f; numpy %d of %d, ratio %.4f" % (
            table, n, of, ratio, len(hit), len(res), want))
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    # Both programs' fixtures name their conditions c0, c1, ... in order
    # (Quorrel's run-wise datasets have no labels: each condition by its index).
    mid = 0.5 * (level.max() + level.min())
    names = "The noisier conditions there: %s." % ", ".join("c%d" % c for c in range(len(level)) if level[c] > mid)
    if names not in flat:
        raise SystemExit("FAIL %s: want %r (levels %s):\n%s" % (table, names, np.round(level, 3), text))
    S = len(set(r[0] for r in rows))
    K = len(set(r[2] for r in rows)) if prog == "oskern" else 8  # Quorrel's run-wise fixtures: 8 conditions
    row, other = check_rates(flat, text, table, kind, S, K, ratio, relabels)
    counts = trial_counts(d, table) if prog == "oskern" else None
    said = "the trials a condition range from %d to %d" % counts if counts else "the trials a condition range"
    if (counts is not None) != (said in flat):
        raise SystemExit("FAIL %s: trial counts %r, the warning %s it:\n%s" % (table, counts, "lacks" if counts else
                                                                                 "names", text))
    if kind in (2, 3, 4):
        # Distances that are not cross-validated: crossnobis is the remedy.
        if "-metric %s distances grow with the noise" % metric not in flat or "Use -metric crossnobis" not in flat:
            raise SystemExit("FAIL %s: want the %s distances and crossnobis named:\n%s" % (table, metric, text))
        return
    # The sign flips are advised where they held there, else equal noise.
    held = all(r is None or (r[7] <= 0.06 and r[8] <= 0.075) for r in (row, other))
    advice = "Use the default sign flips" if held else "lean on equal noise there as well"
    if advice not in flat:
        raise SystemExit("FAIL %s: want %r after the rows %r, %r:\n%s" % (table, advice, row, other, text))


def distance(S, K, null, err):
    """Quorrel's note on Euclidean distances of one estimate a condition."""
    text = open(err).read()
    flat = " ".join(text.split())
    if flat.count("-neural_metric euclid distances grow with the noise") != 1 or "use -runwiseTable" not in flat:
        raise SystemExit("FAIL %s: want one note on euclid naming -runwiseTable:\n%s" % (err, text))
    check_rates(flat, text, err, 5, int(S), int(K), 2.0, null == "conditions", seen=False)


def distinct(K, model):
    m = np.loadtxt(model)
    iu = np.triu_indices(K, 1)
    seen = {tuple(m[np.ix_(p, p)][iu]) for p in itertools.permutations(range(K))}
    print(len(seen))


def main():
    cmd = sys.argv[1]
    if cmd == "quorrel":
        quorrel(sys.argv[2])
    elif cmd == "oskern":
        oskern(sys.argv[2])
    elif cmd == "noise":
        noise(*sys.argv[2:9])
    elif cmd == "signal":
        signal(*sys.argv[2:8])
    elif cmd == "distance":
        distance(*sys.argv[3:7])
    elif cmd == "distinct":
        distinct(int(sys.argv[2]), sys.argv[3])
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
