#!/usr/bin/python3
"""Independent numpy computation of the Dravik synchrony maps, of its
exact group permutation and of its subject-bootstrap limits, with fixtures
made here.

Usage: dravik_oracle.py ISC_BIN WORKDIR CASE
Each case writes small NIfTI inputs and a data table, runs Dravik with an
argument vector (never a shell), reads the result with nibabel and compares
it with the values computed below.  Exit status 0 when every value agrees.
"""
import itertools
import os
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy.stats import norm, rankdata
from oracle_common import SplitMix64, bh, boot_table, percentile
import dravik_studentised_oracle as so

FISH = 0.999999


def corr(x, y):
    """Pearson with the conventions of the pairwise matrix: a constant
    series correlates 0."""
    x = np.asarray(x, np.float64)
    y = np.asarray(y, np.float64)
    dx, dy = x - x.mean(), y - y.mean()
    sxx, syy = (dx * dx).sum(), (dy * dy).sum()
    if sxx <= 0 or syy <= 0:
        return 0.0
    return float((dx * dy).sum() / np.sqrt(sxx * syy))


def corr_nan(x, y):
    """Pearson as the leave-one-out path uses it: NaN for a constant series."""
    x = np.asarray(x, np.float64)
    y = np.asarray(y, np.float64)
    if not (np.all(np.isfinite(x)) and np.all(np.isfinite(y))):
        return np.nan
    dx, dy = x - x.mean(), y - y.mean()
    sxx, syy = (dx * dx).sum(), (dy * dy).sum()
    if sxx <= 0 or syy <= 0:
        return np.nan
    return float(np.clip((dx * dy).sum() / np.sqrt(sxx * syy), -1, 1))


def summary(vals, kind):
    v = np.array([x for x in vals if np.isfinite(x)], np.float64)
    if v.size == 0:
        return np.nan, 0
    if kind == "median":
        return float(np.median(v)), v.size
    return float(np.tanh(np.mean(np.arctanh(np.clip(v, -FISH, FISH))))), v.size


def group_isc(series, members, method, correlation, kind):
    """series: subjects x time (float32).  Returns (ISC, N).  Pairwise, a
    member whose series is flat (no data there) takes no part."""
    if method == "pairwise":
        members = [m for m in members if np.ptp(series[m]) > 0]
    if correlation == "spearman" and method == "pairwise":
        series = np.array([rankdata(s) for s in series])
    if method == "pairwise":
        vals = []
        for a, b in itertools.combinations(range(len(members)), 2):
            if members[a] != members[b]:
                vals.append(corr(series[members[a]], series[members[b]]))
        return summary(vals, kind)
    vals = []
    for m in members:
        # every copy of the subject (a bootstrap draw repeats subjects) is
        # left out of its mean; a subject alone in the list has no value
        others = [k for k in members if k != m]
        if not others:
            vals.append(np.nan)
            continue
        mean = np.mean(np.asarray(series[others], np.float64), axis=0).astype(np.float32)
        x = series[m]
        if correlation == "spearman":
            vals.append(corr_nan(rankdata(x), rankdata(mean)))
        else:
            vals.append(corr_nan(x, mean))
    return summary(vals, kind)


def region_mean(vox, none=None):
    """One subject's region mean series from vox (voxels x T): where none
    (voxels x T, the values without data) flags any, at each time point the
    mean over the voxels with data there of each voxel less its own mean
    over its points with data (NaN where no voxel holds data); else the
    plain mean."""
    vox = np.asarray(vox, np.float64)
    if none is None or not np.any(none):
        return vox.mean(0)
    keep = ~np.asarray(none, bool)
    lev = np.array([v[k].mean() if k.any() else 0.0 for v, k in zip(vox, keep)])
    cnt = keep.sum(0)
    tot = ((vox - lev[:, None]) * keep).sum(0)
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(cnt > 0, tot / np.maximum(cnt, 1), np.nan)


def write_inputs(work, data, groups):
    """data: subjects x (nx, ny, nz, T) float32 arrays."""
    names = []
    for s, d in enumerate(data):
        name = os.path.join(work, "s%d.nii" % s)
        nib.save(nib.Nifti1Image(d, np.eye(4)), name)
        names.append(name)
    tab = os.path.join(work, "table.txt")
    with open(tab, "w") as f:
        f.write("Subj Group InputFile\n" if groups else "Subj InputFile\n")
        for s, name in enumerate(names):
            f.write("sub%d %s%s\n" % (s, (groups[s] + " ") if groups else "", name))
    return tab


def run(bin_dir, args):
    r = subprocess.run([os.path.join(bin_dir, "Dravik")] + args, capture_output=True, text=True)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Dravik failed with status %d" % r.returncode)
    return r


def fixture(rng, nsubj, shape=(3, 2, 2), T=24):
    shared = rng.standard_normal(shape + (T,))
    data = []
    for s in range(nsubj):
        d = (0.6 * shared + rng.standard_normal(shape + (T,))).astype(np.float32)
        data.append(d)
    data[1][0, 0, 0, :] = 2.5  # a zero-variance series
    return data


def check_maps(bin_dir, work, method, correlation, kind, ngroups, extra=(), censor=None, nan_at=None, scale=1.0):
    rng = np.random.default_rng(11 + ngroups)
    n = 6
    data = fixture(rng, n)
    if scale != 1.0:  # data in SI units (1e-13 tesla) or near 1e9, whose float sums of squares overflow a product
        data = [(d.astype(np.float64) * scale).astype(np.float32) for d in data]
    if nan_at is not None:
        s, t = nan_at
        data[s][2, 1, 1, t] = np.nan
    groups = (["pat"] * 3 + ["ctl"] * 3) if ngroups == 2 else None
    tab = write_inputs(work, data, groups)
    prefix = os.path.join(work, "out_%s_%s_%s_%d.nii" % (method, correlation, kind, ngroups))
    args = ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-correlation", correlation,
            "-summary", kind, "-quiet"] + list(extra)
    T = data[0].shape[3]
    keep = np.ones(T, bool)
    if censor is not None:
        cf = os.path.join(work, "censor.1D")
        keep = np.array(censor, bool)
        np.savetxt(cf, keep.astype(int), fmt="%d")
        args += ["-censor", cf]
    run(bin_dir, args)
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(data[0].shape[:3] + (-1,))
    members = [list(range(n))] if ngroups == 1 else [[0, 1, 2], [3, 4, 5]]
    nb = out.shape[3]
    bad = 0
    # A NaN written into a fixture reaches the analysis as NaN: under
    # -missing common its time point is dropped at that voxel.
    for idx in np.ndindex(data[0].shape[:3]):
        series = np.array([d[idx][keep] for d in data], np.float32)
        valid = np.all(np.isfinite(series), axis=0)
        series = series[:, valid]
        isc = []
        for g, mem in enumerate(members):
            v, N = group_isc(series, mem, method, correlation, kind)
            isc.append(v)
            got_v, got_n = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            want_v = v if np.isfinite(v) else 0.0
            if abs(got_v - want_v) > 2e-5 or got_n != N:
                print("voxel", idx, "group", g, "got", got_v, got_n, "want", want_v, N)
                bad += 1
        if ngroups == 2:
            want = isc[0] - isc[1] if all(np.isfinite(isc)) else 0.0
            if abs(out[idx + (4,)] - want) > 4e-5:
                print("voxel", idx, "difference got", out[idx + (4,)], "want", want)
                bad += 1
        if censor is not None or "-missing" in extra:
            if out[idx + (nb - 1,)] != valid.sum():
                print("voxel", idx, "ValidTR got", out[idx + (nb - 1,)], "want", valid.sum())
                bad += 1
    return bad


def family_expect(stats, nulls, tail, valid=None, none=None):
    """p, z, q, family-wise p and z of one permutation family (tests x rows
    of null values, the identity row included); tests not valid get p = 1,
    z = 0 and are left out of the q values and the family's maxima; those
    of them in none (their statistic cannot be formed) get NaN throughout."""
    stats = np.array(stats, np.float64)
    nulls = np.array(nulls, np.float64)
    valid = np.ones(len(stats), bool) if valid is None else np.asarray(valid, bool)
    K = nulls.shape[1]

    def reach(g):
        # A null value equal to g up to single-precision rounding reaches it
        # (a flip of every subject mirrors a contrast exactly).
        return g - (np.abs(g) + 1) * 2.0 ** -17

    vn = nulls[valid]
    if tail == "2sided":
        p = (np.abs(nulls) >= reach(np.abs(stats))[:, None]).sum(1) / K
        mx = np.abs(vn).max(0)
        pf = np.array([(mx >= reach(abs(s))).mean() for s in stats])
        z = np.sign(stats) * norm.isf(np.clip(p, 1e-15, 1 - 1e-15) / 2)
        zf = np.sign(stats) * norm.isf(np.clip(pf, 1e-15, 1 - 1e-15) / 2)
    elif tail == "1sided":
        p = (nulls >= reach(stats)[:, None]).sum(1) / K
        mx = vn.max(0)
        pf = np.array([(mx >= reach(s)).mean() for s in stats])
        z = norm.isf(np.clip(p, 1e-15, 1 - 1e-15))
        zf = norm.isf(np.clip(pf, 1e-15, 1 - 1e-15))
    else:
        ex = np.where(stats[:, None] >= 0, nulls >= reach(stats)[:, None], -nulls >= reach(-stats)[:, None]).sum(1)
        p = np.minimum(1, 2 * ex / K)
        mpos, mneg = vn.max(0), (-vn).max(0)
        pf = np.array([min(1, 2 * ((mpos if s >= 0 else mneg) >= reach(abs(s))).mean()) for s in stats])
        z = np.sign(stats) * norm.isf(np.clip(p, 1e-15, 1 - 1e-15) / 2)
        zf = np.sign(stats) * norm.isf(np.clip(pf, 1e-15, 1 - 1e-15) / 2)
    p, pf = np.where(valid, p, 1.0), np.where(valid, pf, 1.0)
    z, zf = np.where(valid, z, 0.0), np.where(valid, zf, 0.0)
    q = np.ones(len(p))
    q[valid] = bh(p[valid])
    if none is not None:
        nan = np.asarray(none, bool) & ~valid
        p, z, q, pf, zf = (np.where(nan, np.nan, a) for a in (p, z, q, pf, zf))
    return p, z, q, pf, zf


def compare_family(out, vox, first, names, expect, bad, label=""):
    p, z, q, pf, zf = expect
    for k, idx in enumerate(vox):
        for j, (name, w) in enumerate(zip(names, (p[k], z[k], q[k], pf[k], zf[k]))):
            g = out[idx + (first + j,)]
            if np.isnan(g) != np.isnan(w) or abs(g - w) > 2e-4 * max(1, abs(w)):
                print(label, "voxel", idx, name, "got", g, "want", w)
                bad += 1
    return bad


def check_perm(bin_dir, work, method, summary, tail, correlation="pearson"):
    """Exact permutation over all 56 assignments of 3 + 5 subjects: every
    assignment's statistic is the Welch z of the groups' studentised
    difference (dravik_studentised_oracle.py), one subject flat at one voxel."""
    rng = np.random.default_rng(5)
    n = 8
    data = fixture(rng, n, shape=(2, 2, 2), T=16)
    for s in range(3):  # group 1 more synchronous in one voxel
        data[s][1, 1, 1, :] += np.sin(np.arange(16)).astype(np.float32) * 2
    groups = ["pat"] * 3 + ["ctl"] * 5
    tab = write_inputs(work, data, groups)
    prefix = os.path.join(work, "perm_%s_%s_%s_%s.nii" % (method, summary, correlation, tail))
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-summary", summary,
                  "-correlation", correlation, "-exact", "-tail", tail, "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape((2, 2, 2, -1))
    vox = list(np.ndindex((2, 2, 2)))
    assignments = [list(c) for c in itertools.combinations(range(n), 3)]
    stats, nulls, valid = [], [], []
    for idx in vox:
        series = np.array([d[idx] for d in data], np.float32)

        def exact_isc(lst):
            return group_isc(series, lst, method, correlation, summary)[0]

        def zdiff(a):
            b = [s for s in range(n) if s not in a]
            kept_a = [s for s in a if np.ptp(series[s]) > 0] if method == "loo" else a
            if len(kept_a) < 3:
                return None
            # Pairwise, a subject without data takes no part and the relabellings keep the observed counts of those
            # with data (dravik_data_subjects.py checks those rows): at the flat voxel group 1 keeps 2, no test.
            if method == "pairwise" and any(np.ptp(series[s]) == 0 for s in range(n)):
                return None
            return so.group_z(series, a, b, method, summary, correlation,
                              exact_isc if (correlation == "spearman" and summary == "fisher_mean") else None)

        row = [zdiff(a) for a in assignments]
        ok = all(v is not None for v in row)
        valid.append(ok)
        stats.append(zdiff([0, 1, 2]) if ok else 0.0)
        nulls.append([v if ok else 0.0 for v in row])
    if all(valid):
        print("the flat subject should leave one voxel without a test")
        return 1
    # the voxel without a test has no statistic (too few subjects with data): NaN, not p 1
    return compare_family(out, vox, 5, ("P", "Z", "Q", "PFWE", "ZFWE"),
                          family_expect(stats, nulls, tail, valid, [not v for v in valid]),
                          0, "perm")


def check_roi(bin_dir, work, method):
    """Descriptive region tables of -atlas and -save_matrix."""
    rng = np.random.default_rng(21)
    n = 6
    shape = (4, 3, 2)
    data = fixture(rng, n, shape=shape, T=20)
    groups = ["pat"] * 3 + ["ctl"] * 3
    tab = write_inputs(work, data, groups)
    atlas = np.zeros(shape, np.int16)
    atlas[0:2, :, 0] = 1
    atlas[2:4, 0:2, :] = 2
    atlas[3, 2, 1] = 4   # label 4 lies outside the mask: no row
    atlas[0, 0, 1] = 3   # label 3 is dropped by the selection
    mask = np.ones(shape, np.int16)
    mask[3, 2, 1] = 0
    mask[0, 1, 0] = 0    # one voxel of ROI 1 is outside the mask
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(work, "mask.nii"))
    prefix = os.path.join(work, "roi_" + method)
    mfile = os.path.join(work, "mat_%s.txt" % method)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-isc_method", method, "-quiet",
                      "-atlas", os.path.join(work, "atlas.nii"), "-roi_sel", "1,2,4", "-mask",
                      os.path.join(work, "mask.nii"), "-save_matrix", mfile])
    lines = open(prefix + ".roi.1D").read().splitlines()
    bad = 0
    # selected labels the atlas lacks are named once (0 is background), in
    # every mode that opens the atlas; labels it holds are not
    if "-roi_sel" in r.stderr:
        print("a warning for labels the atlas holds:", r.stderr[-300:])
        bad += 1
    gap = atlas.copy()
    gap[gap == 3] = 0
    nib.save(nib.Nifti1Image(gap, np.eye(4)), os.path.join(work, "gap_%s.nii" % method))
    for extra in ([], ["-roi_only"]):
        r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", os.path.join(work, "gap_%s_out.nii" % method), "-overwrite",
                          "-isc_method", method, "-quiet", "-atlas", os.path.join(work, "gap_%s.nii" % method),
                          "-roi_sel", "0-4"] + extra)
        want = "-roi_sel '0-4' names label 3, which atlas '%s' does not hold: no ROI for it" % \
            os.path.join(work, "gap_%s.nii" % method)
        if r.stderr.count(want) != 1 or "label 0" in r.stderr:
            print("labels the atlas lacks", extra, ":", r.stderr[-400:])
            bad += 1
    # an output in a missing directory is refused before the computation and
    # before any other output is written
    before = sorted(os.listdir(work))
    r = subprocess.run([os.path.join(bin_dir, "Dravik"), "-dataTable", "@" + tab, "-prefix",
                        os.path.join(work, "late_" + method + ".nii"), "-isc_method", method, "-quiet", "-atlas",
                        os.path.join(work, "atlas.nii"), "-save_matrix", os.path.join(work, "no/such/m.txt")],
                       capture_output=True, text=True)
    if r.returncode != 1 or "output directory '%s/no/such'" % work not in r.stderr:
        print("missing -save_matrix directory: status", r.returncode, r.stderr[-300:])
        bad += 1
    if sorted(os.listdir(work)) != before:
        print("a refused run wrote", set(os.listdir(work)) - set(before))
        bad += 1
    # a label beyond the largest region label is refused, naming the value
    huge = atlas.astype(np.float32)
    huge[3, 0, 0] = 3e9
    nib.save(nib.Nifti1Image(huge, np.eye(4)), os.path.join(work, "huge_%s.nii" % method))
    r = subprocess.run([os.path.join(bin_dir, "Dravik"), "-dataTable", "@" + tab, "-prefix",
                        os.path.join(work, "huge_" + method + "_out.nii"), "-isc_method", method, "-quiet", "-atlas",
                        os.path.join(work, "huge_%s.nii" % method)], capture_output=True, text=True)
    if r.returncode != 1 or "has label 3000000000 at voxel 3, beyond the largest label 2000000000" not in r.stderr:
        print("label 3e9: status", r.returncode, r.stderr[-300:])
        bad += 1
    if lines[0] != "Condition ROI ROI_Label Group ISC N ValidTR NVoxel Correlation Estimator Summary":
        print("bad summary header", lines[0])
        bad += 1
    mlines = open(mfile).read().splitlines()
    if mlines[0] != "Condition ROI ROI_Label Subj1 Subj2 Group1 Group2 Correlation":
        print("bad matrix header", mlines[0])
        bad += 1
    want_rows, want_mat = [], []
    for lab in (1, 2):
        sel = (atlas == lab) & (mask != 0)
        # a voxel held at a constant other than 0 stays in its region's mean (only zeros are looked at there)
        series = np.array([region_mean(d[sel]) for d in data], np.float32)
        for g, mem in enumerate([[0, 1, 2], [3, 4, 5]]):
            v, N = group_isc(series, mem, method, "pearson", "median")
            want_rows.append(("All", lab, "ROI%d" % lab, groups[mem[0]], v, N, 20, int(sel.sum())))
        for a, b in itertools.combinations(range(n), 2):
            want_mat.append(("All", lab, "ROI%d" % lab, "sub%d" % a, "sub%d" % b, groups[a], groups[b],
                             corr(series[a], series[b])))
    got = [l.split() for l in lines[1:]]
    if len(got) != len(want_rows):
        print("summary rows", len(got), "want", len(want_rows))
        return bad + 1
    for g, w in zip(got, want_rows):
        ok = (g[0], int(g[1]), g[2], g[3]) == w[:4] and abs(float(g[4]) - w[4]) < 2e-5 and \
            (int(g[5]), int(g[6]), int(g[7])) == w[5:] and g[8:] == ["pearson", method, "median"]
        if not ok:
            print("summary row", g, "want", w)
            bad += 1
    gm = [l.split() for l in mlines[1:]]
    if len(gm) != len(want_mat):
        print("matrix rows", len(gm), "want", len(want_mat))
        return bad + 1
    for g, w in zip(gm, want_mat):
        if (g[0], int(g[1])) + tuple(g[2:7]) != w[:7] or abs(float(g[7]) - w[7]) > 2e-5:
            print("matrix row", g, "want", w)
            bad += 1
    return bad


def check_pairwise(bin_dir, work, correlation):
    """Fisher-z pair maps over every ordered condition pairing and the
    group-model tables of -save_pairwise, on a long table."""
    rng = np.random.default_rng(8)
    n, conds, shape, T = 4, ["rest", "movie"], (2, 2, 1), 15
    names = {}
    data = {}
    tab = os.path.join(work, "long.txt")
    with open(tab, "w") as f:
        f.write("Subj Condition Age InputFile\n")
        for s in range(n):
            for c in conds:
                d = rng.standard_normal(shape + (T,)).astype(np.float32)
                name = os.path.join(work, "p%d_%s.nii" % (s, c))
                nib.save(nib.Nifti1Image(d, np.eye(4)), name)
                data[(s, c)] = d
                names[(s, c)] = name
                f.write("sub%d %s %d %s\n" % (s, c, 20 + s, name))
    pp = os.path.join(work, "pairs_" + correlation)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", os.path.join(work, "isc_%s.nii" % correlation),
                  "-correlation", correlation, "-save_pairwise", pp + ".nii", "-quiet"])
    out = np.asarray(nib.load(pp + ".nii").get_fdata(), np.float64).reshape(shape + (-1,))
    pairs = list(itertools.combinations(range(n), 2))
    bad = 0
    if out.shape[3] != 4 * len(pairs):
        print("pair maps", out.shape[3])
        return 1
    for idx in np.ndindex(shape):
        k = 0
        for c1 in conds:
            for c2 in conds:
                for s1, s2 in pairs:
                    x, y = data[(s1, c1)][idx], data[(s2, c2)][idx]
                    if correlation == "spearman":
                        x, y = rankdata(x), rankdata(y)
                    want = np.arctanh(np.clip(corr(x, y), -FISH, FISH))
                    if abs(out[idx + (k,)] - want) > 3e-5:
                        print("pair map", k, idx, out[idx + (k,)], want)
                        bad += 1
                    k += 1
    # a comment line saying that pair maps are no independent samples, then the header
    note = ("# Pair maps are not independent subjects' maps: each subject's series is in the maps of all %d of its "
            "pairs, so a test that takes these rows, or per-subject means of them, as independent samples does not "
            "hold its level" % (n - 1))
    head = "Subj1 Subj2 Group1 Group2 GroupPair cond cond1 cond2 Age1 Age2 InputFile"
    main_rows = open(pp + ".nii.Sarvelt.all.txt").read().splitlines()
    if main_rows[0] != note or main_rows[1] != head or len(main_rows) != 26:
        print("main table", main_rows[:2], len(main_rows))
        bad += 1
    main_rows = main_rows[1:]
    row7 = main_rows[1 + 7].split()
    if row7[:10] != ["sub0", "sub2", "All", "All", "All__All", "rest__movie", "rest", "movie", "20", "22"] or \
            not row7[10].endswith("[7]"):
        print("row of map 7", row7)
        bad += 1
    for c1 in conds:
        for c2 in conds:
            rows = open("%s.nii.%s__%s.Sarvelt.txt" % (pp, c1, c2)).read().splitlines()
            if rows[:2] != [note, head] or len(rows) != 8:
                print("pairing table", c1, c2, len(rows))
                bad += 1
    return bad


def check_sampled(bin_dir, work):
    """Sampled relabellings (4 + 4 subjects, 30 of 70 assignments): the run
    reports them as sampled and every p is a multiple of 1/30, at least 1/30
    (the identity row always counts)."""
    rng = np.random.default_rng(13)
    data = fixture(rng, 8, shape=(2, 2, 2), T=16)
    tab = write_inputs(work, data, ["a"] * 4 + ["b"] * 4)
    prefix = os.path.join(work, "sampled.nii")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-nperm", "30", "-progress", "off"])
    bad = 0
    if "Dravik: using 30 sampled group assignments" not in r.stderr:
        print("sampled message missing")
        bad += 1
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape((2, 2, 2, -1))
    p = out[..., 5].ravel()
    if np.any(p < 1 / 30 - 1e-6) or np.any(np.abs(p * 30 - np.round(p * 30)) > 1e-3):
        print("sampled p", p)
        bad += 1
    return bad


def check_contrast(bin_dir, work, method, summary, tail, stimuli=2):
    """Condition contrast per group and the interaction (4 + 3 subjects,
    the two conditions with different stimuli), and the exact swap test
    over all 2^7 patterns, against dravik_studentised_oracle.py."""
    rng = np.random.default_rng(31)
    n, conds, shape, T = 7, ["movie", "rest"], (2, 2, 1), 14
    groups = ["pat"] * 4 + ["ctl"] * 3
    shared = {c: rng.standard_normal(shape + (T,)) for c in conds}
    if stimuli == 1:
        shared["rest"] = shared["movie"]
    data = {}
    tab = os.path.join(work, "cond.txt")
    with open(tab, "w") as f:
        f.write("Subj Group Condition InputFile\n")
        for s in range(n):
            for c in conds:
                w = 0.9 if (c == "movie" and s < 4) else 0.4
                d = (w * shared[c] + rng.standard_normal(shape + (T,))).astype(np.float32)
                name = os.path.join(work, "c%d_%s.nii" % (s, c))
                nib.save(nib.Nifti1Image(d, np.eye(4)), name)
                data[(s, c)] = d
                f.write("sub%d %s %s %s\n" % (s, groups[s], c, name))
    prefix = os.path.join(work, "cond_%s_%s_%s_%d.nii" % (method, summary, tail, stimuli))
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-summary", summary,
                  "-condition_contrast", "movie", "rest", "-condition_exact", "-condition_tail", tail, "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    # bricks: 8 ISC/N, 2 differences, 3 contrasts, 15 swap maps, each group's contrast N
    if out.shape[3] != 30:
        print("bricks", out.shape[3])
        return 1
    members = [[0, 1, 2, 3], [4, 5, 6]]
    patterns = [{i for i in range(n) if (r >> i) & 1} for r in range(2 ** n)]
    vox = list(np.ndindex(shape))
    stats = np.zeros((3, len(vox)))
    nulls = np.zeros((3, len(vox), len(patterns)))
    bad = 0
    for v, idx in enumerate(vox):
        s1 = np.array([data[(s, "movie")][idx] for s in range(n)], np.float32)
        s2 = np.array([data[(s, "rest")][idx] for s in range(n)], np.float32)
        for g in range(2):  # the contrast maps hold the ISC difference itself
            want = np.float32(np.float32(group_isc(s1, members[g], method, "pearson", summary)[0]) -
                              np.float32(group_isc(s2, members[g], method, "pearson", summary)[0]))
            if abs(out[idx + (10 + g,)] - want) > 4e-5:
                print("contrast", g, idx, out[idx + (10 + g,)], want)
                bad += 1
            count = group_isc(s1, members[g], method, "pearson", summary)[1]  # its pairs, or subjects
            if out[idx + (28 + g,)] != count:
                print("contrast N", g, idx, out[idx + (28 + g,)], "want", count)
                bad += 1
        parts = [so.swap_parts(s1, s2, members[g], method, summary) for g in range(2)]
        for r, sw in enumerate(patterns):
            rows = [so.swap_stat(parts[g], sw) for g in range(2)]
            for g in range(2):
                nulls[g, v, r] = so.wallace(rows[g][0] / np.sqrt(rows[g][1]), rows[g][2])
            nulls[2, v, r] = so.welch_z(rows[0], rows[1])
        stats[:, v] = nulls[:, v, 0]
    expect = family_expect(stats.reshape(-1), nulls.reshape(-1, len(patterns)), "2sided" if tail == "two" else "1sided")
    for e in range(3):
        part = [x[e * len(vox):(e + 1) * len(vox)] for x in expect]
        bad = compare_family(out, vox, 13 + 5 * e, ("CP", "CZ", "CQ", "CPFWE", "CZFWE"), part, bad, "effect %d" % e)
    return bad


def check_temporal(bin_dir, work, method, null):
    """Temporal nulls: a strongly shared signal reaches the smallest p (1/N)
    and an unrelated one does not; every p is a multiple of 1/N."""
    rng = np.random.default_rng(41)
    n, shape, T, N = 5, (2, 2, 1), 40, 50
    shared = rng.standard_normal(T)
    data = []
    for s in range(n):
        d = rng.standard_normal(shape + (T,)).astype(np.float32)
        d[0, 0, 0, :] += 3 * shared.astype(np.float32)
        data.append(d)
    tab = write_inputs(work, data, None)
    prefix = os.path.join(work, "temp_%s_%s.nii" % (method, null))
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-temporal_null", null,
                  "-nnull", str(N), "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    tp = out[:, 0, 0, 2]  # voxel (0,0,0) shares a signal, (1,0,0) does not
    bad = 0
    if abs(tp[0] - 1.0 / N) > 1e-6:
        print("shared-signal TP", tp[0])
        bad += 1
    if tp[1] < 5.0 / N:
        print("unrelated TP", tp[1])
        bad += 1
    if np.any(np.abs(tp * N - np.round(tp * N)) > 1e-3):
        print("TP not a multiple of 1/N", tp)
        bad += 1
    return bad


def float16_store(d):
    """The 16-bit store: each voxel z-scored by its own mean and population
    SD, kept as binary16, read back as value * SD + mean in float; an exact
    zero reads back as 0."""
    x = np.asarray(d, np.float64)
    mean = x.mean(axis=-1, keepdims=True)
    sd = np.sqrt(((x - mean) ** 2).mean(axis=-1, keepdims=True))
    sd[sd == 0] = 1.0
    fm, fsd = mean.astype(np.float32), sd.astype(np.float32)
    z = ((x - fm.astype(np.float64)) / fsd.astype(np.float64)).astype(np.float32)
    h = z.astype(np.float16)
    return np.where(x == 0, np.float32(0), (h.astype(np.float32) * fsd + fm).astype(np.float32))


def check_float16(bin_dir, work, method):
    rng = np.random.default_rng(51)
    n = 6
    data = fixture(rng, n, shape=(3, 2, 2), T=24)
    data[3] = (data[3] * 1000 + 5e4).astype(np.float32)  # large offset and scale
    tab = write_inputs(work, data, None)
    prefix = os.path.join(work, "f16_%s.nii" % method)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-float16", "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape((3, 2, 2, -1))
    back = [float16_store(d) for d in data]
    bad = 0
    for idx in np.ndindex((3, 2, 2)):
        series = np.array([b[idx] for b in back], np.float32)
        v, N = group_isc(series, list(range(n)), method, "pearson", "median")
        want = v if np.isfinite(v) else 0.0
        if abs(out[idx + (0,)] - want) > 2e-5 or out[idx + (1,)] != N:
            print("float16 voxel", idx, out[idx + (0,)], out[idx + (1,)], "want", want, N)
            bad += 1
    return bad


def check_roi_only(bin_dir, work, method):
    """-roi_only: the whole analysis on region mean series; the region table
    and the painted bucket."""
    rng = np.random.default_rng(61)
    n, shape = 6, (4, 2, 2)
    data = fixture(rng, n, shape=shape, T=18)
    groups = ["pat"] * 3 + ["ctl"] * 3
    tab = write_inputs(work, data, groups)
    atlas = np.zeros(shape, np.int16)
    atlas[0:2] = 3
    atlas[2:4, 0] = 5
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atl.nii"))
    prefix = os.path.join(work, "ro_%s" % method)
    # the table's name drops the dataset's ending: ro_X.roi.1D beside ro_X.nii.gz
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii.gz", "-isc_method", method, "-roi_only",
                  "-atlas", os.path.join(work, "atl.nii"), "-quiet"])
    lines = open(prefix + ".roi.1D").read().splitlines()
    bad = 0
    want_head = "ROI ROI_Label NVoxel ISC_pat N_pat ISC_ctl N_ctl ISC_pat-ctl"
    if lines[0] != want_head or len(lines) != 3:
        print("roi_only table", lines[:1], len(lines))
        return 1
    out = np.asarray(nib.load(prefix + ".nii.gz").get_fdata(), np.float64).reshape(shape + (-1,))
    for row, lab in zip(lines[1:], (3, 5)):
        f = row.split()
        sel = atlas == lab
        series = np.array([region_mean(d[sel]) for d in data], np.float32)
        a, na = group_isc(series, [0, 1, 2], method, "pearson", "median")
        b, nb = group_isc(series, [3, 4, 5], method, "pearson", "median")
        want = [a, na, b, nb, a - b]
        if f[0] != str(lab) or f[1] != "ROI%d" % lab or int(f[2]) != sel.sum():
            print("roi_only row", f)
            bad += 1
        for g, w in zip(f[3:], want):
            if abs(float(g) - w) > 4e-5:
                print("roi_only value", lab, g, w)
                bad += 1
        painted = out[sel][:, 0]
        if np.any(np.abs(painted - a) > 2e-5) or np.any(out[atlas == 0] != 0):
            print("painted ROI", lab, painted[:3], a)
            bad += 1
    # the region table is written after the result and pair-map buckets and
    # their tables, from the compact values the painting kept
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + "_pw.nii.gz", "-isc_method", method, "-roi_only",
                      "-atlas", os.path.join(work, "atl.nii"), "-save_pairwise", prefix + "_pairs.nii"])
    marks = [r.stderr.find(t) for t in ("Output dataset", "Fisher-z pair maps", "ROI rows of")]
    if -1 in marks or marks != sorted(marks):
        print("roi_only output order", marks, r.stderr[-600:])
        bad += 1
    if open(prefix + "_pw.roi.1D").read().splitlines() != lines:
        print("roi_only table beside pair maps differs")
        bad += 1
    return bad


def check_edges(bin_dir, work, method):
    """Node and edge synchrony of region pairs, the .netcc matrices, the
    amplitude synchrony and event counts, against numpy."""
    rng = np.random.default_rng(71)
    n, shape, T = 6, (3, 2, 2), 30
    data = fixture(rng, n, shape=shape, T=T)
    tab = write_inputs(work, data, None)
    atlas = np.zeros(shape, np.int16)
    atlas[0] = 1
    atlas[1] = 2
    atlas[2, 0] = 7
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "eat.nii"))
    prefix = os.path.join(work, "edge_" + method)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-isc_method", method, "-atlas",
                  os.path.join(work, "eat.nii"), "-edges", "-edges_matrix", "-edges_rss", "-edges_events", "0.2",
                  "-quiet"])
    labs = [1, 2, 7]
    z = []
    for lab in labs:
        sel = atlas == lab
        ser = np.array([np.mean(np.asarray(d[sel], np.float64), axis=0) for d in data], np.float32)
        ser = ser.astype(np.float64)
        ser = (ser - ser.mean(1, keepdims=True)) / ser.std(1, ddof=1, keepdims=True)
        z.append(ser.astype(np.float32))
    bad = 0
    lines = open(prefix + ".edge.1D").read().splitlines()
    if lines[0] != "Condition Group ROI1 ROI2 ROI1_Label ROI2_Label ISC N Node1ISC Node2ISC" or len(lines) != 4:
        print("edge table", lines[:1], len(lines))
        return 1
    node = [group_isc(zz, list(range(n)), method, "pearson", "median")[0] for zz in z]
    for row, (i, j) in zip(lines[1:], itertools.combinations(range(3), 2)):
        f = row.split()
        e = (z[i] * z[j]).astype(np.float32)
        v, N = group_isc(e, list(range(n)), method, "pearson", "median")
        if f[:6] != ["All", "All", str(labs[i]), str(labs[j]), "ROI%d" % labs[i], "ROI%d" % labs[j]] or \
                abs(float(f[6]) - v) > 3e-5 or int(f[7]) != N or abs(float(f[8]) - node[i]) > 3e-5 or \
                abs(float(f[9]) - node[j]) > 3e-5:
            print("edge row", f, v, N, node[i], node[j])
            bad += 1
    net = open(prefix + "_edge_All.netcc").read().splitlines()
    if net[0] != "# 3  # Number of network ROIs" or net[1] != "# 2  # Number of netcc matrices" or \
            net[2] != "# WITH_ROI_LABELS" or net[5] != "# CC" or net[9] != "# FZ" or len(net) != 13:
        print("netcc layout", net[:6], len(net))
        bad += 1
    cc = np.array([[float(x) for x in l.split()] for l in net[6:9]])
    if np.any(np.abs(np.diag(cc) - np.round(node, 4)) > 1.5e-4):
        print("netcc diagonal", np.diag(cc), node)
        bad += 1
    rss = np.array([np.sqrt(np.maximum(0, (sum(zz[s].astype(np.float64) ** 2 for zz in z) ** 2 -
                                            sum(zz[s].astype(np.float64) ** 4 for zz in z)) / 2)) for s in range(n)],
                   np.float32)
    rv, rn = group_isc(rss, list(range(n)), method, "pearson", "median")
    k = max(1, min(int(np.ceil(0.2 * T - 1e-9)), T - 1))
    events = np.zeros((n, T), int)
    for s in range(n):
        order = sorted(range(T), key=lambda t: (-rss[s, t], t))
        events[s, order[:k]] = 1
    fr = open(prefix + ".frames.1D").read().splitlines()
    if fr[0] != "Condition Group TR OrigTR MeanRSS RSS_ISC RSS_N NHigh NSubj Frac" or len(fr) != T + 1:
        print("frames table", fr[:1], len(fr))
        return bad + 1
    for t, row in enumerate(fr[1:]):
        f = row.split()
        if int(f[2]) != t or int(f[3]) != t or abs(float(f[4]) - rss[:, t].astype(np.float64).mean()) > 1e-4 or \
                abs(float(f[5]) - rv) > 3e-5 or int(f[6]) != rn or int(f[7]) != events[:, t].sum() or int(f[8]) != n:
            print("frame row", f, rv, rn, events[:, t].sum())
            bad += 1
    return bad


def check_edge_null(bin_dir, work):
    """Edge null with 20 shift draws: every P is a multiple of 1/20 in
    (0, 1], FWE p is never below p, and the table carries the null columns."""
    rng = np.random.default_rng(81)
    n, shape, T = 5, (2, 2, 2), 40
    data = fixture(rng, n, shape=shape, T=T)
    tab = write_inputs(work, data, None)
    atlas = np.zeros(shape, np.int16)
    atlas[0] = 1
    atlas[1, 0] = 2
    atlas[1, 1] = 3
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "nat.nii"))
    prefix = os.path.join(work, "enull")
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-atlas", os.path.join(work, "nat.nii"),
                  "-edges", "-edges_nnull", "20", "-quiet"])
    lines = open(prefix + ".edge.1D").read().splitlines()
    head = "Condition Group ROI1 ROI2 ROI1_Label ROI2_Label ISC N Node1ISC Node2ISC NullMean Excess P Z Q PFWE ZFWE"
    if lines[0] != head:
        print("edge-null header", lines[0])
        return 1
    bad = 0
    for row in lines[1:]:
        f = [float(x) for x in row.split()[6:]]
        p, pf = f[6], f[9]
        if not (0 < p <= 1) or abs(p * 20 - round(p * 20)) > 1e-4 or pf < p - 1e-6 or \
                abs(f[5] - (f[0] - f[4])) > 1e-5:
            print("edge-null row", row)
            bad += 1
    return bad


def region_z(data, atlas, labs):
    """Each label's region-mean series per subject, z-scored (sample SD),
    float32: subjects x time per label."""
    z = []
    for lab in labs:
        sel = atlas == lab
        ser = np.array([np.mean(np.asarray(d[sel], np.float64), axis=0) for d in data], np.float32)
        ser = ser.astype(np.float64)
        z.append(((ser - ser.mean(1, keepdims=True)) / ser.std(1, ddof=1, keepdims=True)).astype(np.float32))
    return z


def check_edge_exact(bin_dir, work, K):
    """Edge null with more draws than alignments: one shift moves region j
    for every subject, so the null is the identity and each shift K..T-K,
    taken once; P is the share of those alignments whose edge ISC reaches
    the observed one (the identity included), as numpy counts them, and the
    table's first line says the null is exact."""
    rng = np.random.default_rng(83 + K)
    n, shape, T, N = 6, (3, 1, 1), 24, 50
    data = fixture(rng, n, shape=shape, T=T)
    data[1][0, 0, 0, :] = rng.standard_normal(T)  # no zero-variance series here
    tab = write_inputs(work, data, None)
    atlas = np.array([1, 2, 3], np.int16).reshape(shape)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "xat.nii"))
    prefix = os.path.join(work, "exact%d" % K)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-atlas", os.path.join(work, "xat.nii"),
                      "-edges", "-edges_nnull", str(N), "-min_shift", str(K), "-quiet"])
    shifts = [0] + list(range(K, T - K + 1))
    A = len(shifts)
    lines = open(prefix + ".edge.1D").read().splitlines()
    bad = 0
    want = "# edge null: exact, every one of the %d alignments of %d time points (-edges_nnull %d asked); " \
           "smallest P 1/%d" % (A, T, N, A)
    if lines[0] != want or not lines[1].startswith("Condition Group") or len(lines) != 5 or \
            "-edges_nnull %d is at least the %d alignments" % (N, A) not in r.stderr:
        print("exact edge-null header", lines[:2], r.stderr)
        return 1
    z = region_z(data, atlas, [1, 2, 3])
    for row, (i, j) in zip(lines[2:], itertools.combinations(range(3), 2)):
        vals = []
        for sh in shifts:
            e = (z[i] * np.roll(z[j], -sh, axis=1)).astype(np.float32)
            vals.append(group_isc(e, list(range(n)), "pairwise", "pearson", "median")[0])
        vals = np.array(vals)
        if np.any(np.abs(vals[1:] - vals[0]) < 1e-6):
            print("exact edge-null: a tie too close to call at", i, j)
            continue
        f = [float(x) for x in row.split()[6:]]
        p = np.sum(vals >= vals[0]) / A
        if abs(f[6] - p) > 1e-6 or abs(f[4] - vals[1:].mean()) > 3e-5:
            print("exact edge-null row", i, j, f, "want P", p, "null mean", vals[1:].mean())
            bad += 1
    return bad


SHIFT_MIX = 0xA0761D6478BD642F


def drawn_alignments(T, N, K, seed):
    """The edge null's N draws: draw 0 the identity, then one value of the
    shift stream per draw over every alignment, 0 the identity and v >= 1
    the shift K + v - 1."""
    g = SplitMix64(seed ^ SHIFT_MIX)
    A = T - 2 * K + 2
    out = [0]
    for _ in range(1, N):
        v = g.below(A)
        out.append(0 if v == 0 else K + v - 1)
    return out


def check_edge_sampled(bin_dir, work):
    """Edge null with fewer draws than alignments (20 of 30): the draws come
    from every alignment, the identity among them, so a drawn identity
    reaches the observed ISC; P = (1 + draws reaching) / (1 + draws) and
    PFWE as numpy counts them over the drawn alignments."""
    rng = np.random.default_rng(91)
    n, shape, T, N = 7, (4, 1, 1), 30, 20
    seed = next(s for s in range(1, 100) if drawn_alignments(T, N, 1, s)[1:].count(0) >= 2)
    shifts = drawn_alignments(T, N, 1, seed)
    data = fixture(rng, n, shape=shape, T=T)
    data[1][0, 0, 0, :] = rng.standard_normal(T)
    tab = write_inputs(work, data, None)
    atlas = np.array([1, 2, 3, 4], np.int16).reshape(shape)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "sat.nii"))
    prefix = os.path.join(work, "sampled")
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-atlas", os.path.join(work, "sat.nii"),
                  "-edges", "-edges_nnull", str(N), "-seed", str(seed), "-quiet"])
    lines = [l for l in open(prefix + ".edge.1D").read().splitlines() if not l.startswith("#")]
    z = region_z(data, atlas, [1, 2, 3, 4])
    vals = []
    for i, j in itertools.combinations(range(4), 2):
        vals.append([group_isc((z[i] * np.roll(z[j], -sh, axis=1)).astype(np.float32), list(range(n)), "pairwise",
                               "pearson", "median")[0] for sh in shifts])
    vals = np.array(vals)
    rowmax = vals.max(axis=0)
    bad = 0
    for row, v in zip(lines[1:], vals):
        f = [float(x) for x in row.split()[6:]]
        near = np.abs(v[1:] - v[0]) < 1e-6
        if np.any(near & (np.array(shifts[1:]) != 0)) or np.any((np.abs(rowmax - v[0]) < 1e-6) & (rowmax != v[0])):
            print("sampled edge-null: a tie too close to call")
            continue
        p, pf = np.sum(v >= v[0]) / N, np.sum(rowmax >= v[0]) / N
        if abs(f[6] - p) > 1e-6 or abs(f[9] - pf) > 1e-6 or abs(f[4] - v[1:].mean()) > 3e-5:
            print("sampled edge-null row", row, "want P", p, "PFWE", pf, "null mean", v[1:].mean())
            bad += 1
    if len(lines) != 7:
        print("sampled edge-null table", lines)
        bad += 1
    return bad


def null_edge_rate(bin_dir, work, tag, shape, N, runs, seeds, levels, least=0.0):
    """Null data (no shared signal, no coupling of regions; n subjects, R
    regions, T time points): P <= each level comes out no more often than
    the level allows (two standard errors) over the edges of the studies,
    and the first level at least in the share least of them."""
    n, R, T = shape
    atlas = np.arange(1, R + 1, dtype=np.int16).reshape(R, 1, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, tag + "at.nii"))
    ps = []
    for k in range(runs):
        rng = np.random.default_rng(seeds[0] + k)
        d = os.path.join(work, "%s%d" % (tag, k))
        os.makedirs(d, exist_ok=True)
        data = [rng.standard_normal((R, 1, 1, T)).astype(np.float32) for _ in range(n)]
        tab = write_inputs(d, data, None)
        prefix = os.path.join(d, "e")
        run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-atlas",
                      os.path.join(work, tag + "at.nii"), "-edges", "-edges_nnull", str(N), "-seed", str(seeds[1] + k),
                      "-quiet", "-progress", "off"])
        rows = [l.split() for l in open(prefix + ".edge.1D").read().splitlines() if not l.startswith(("#", "Cond"))]
        ps += [float(f[12]) for f in rows]
    ps = np.array(ps)
    bad = 0
    for level in levels:
        hits = int(np.sum(ps <= level + 1e-9))
        most = int(len(ps) * level + 2 * np.sqrt(len(ps) * level * (1 - level)))
        print("edge null (%d draws, %d time points): P <= %g in %d of %d edges (%.4f, at most %d)" %
              (N, T, level, hits, len(ps), hits / len(ps), most))
        if hits > most or (level == levels[0] and hits < least * len(ps)):
            print("FAILED edge-null rate at", level)
            bad += 1
    return bad


def check_edge_sample_rate(bin_dir, work, runs):
    """20 draws of 30 alignments: P <= 0.05 (its smallest value) and P <=
    0.25 hold their levels, and the smallest P is still reached in 2% of the
    edges (the draws are no copies of the identity)."""
    return null_edge_rate(bin_dir, work, "srate", (8, 21, 30), 20, runs, (5200, 61), (0.05, 0.25), least=0.02)


def check_edge_null_rate(bin_dir, work, runs):
    """1000 draws asked and 40 alignments (enumerated): P <= 0.01 and P <=
    0.05 hold their levels."""
    return null_edge_rate(bin_dir, work, "rate", (8, 30, 40), 1000, runs, (4100, 31), (0.01, 0.05))


def check_zcensor_boot(bin_dir, work):
    """-zcensor drops the time points where any input volume is all zero
    (ValidTR and the maps follow); -nboot adds ordered interval limits."""
    rng = np.random.default_rng(91)
    n, shape, T = 8, (2, 2, 2), 20
    data = fixture(rng, n, shape=shape, T=T)
    data[2][..., 4] = 0.0
    data[5][..., 11] = 0.0
    data[5][..., 12] = 0.0
    tab = write_inputs(work, data, ["a"] * 4 + ["b"] * 4)
    prefix = os.path.join(work, "zc.nii")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-zcensor", "-zcensor_warn", "5", "-nboot", "200",
                      "-quiet"])
    bad = 0
    if "sub5, condition All" not in r.stderr or "2/20 all-zero volumes" not in r.stderr or "sub2" in r.stderr:
        print("zcensor warning", r.stderr)
        bad += 1
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    # bricks: 4 ISC/N, 1 difference, 4 bootstrap limits, ValidTR
    if out.shape[3] != 10:
        print("bricks", out.shape[3])
        return bad + 1
    keep = np.ones(T, bool)
    keep[[4, 11, 12]] = False
    for idx in np.ndindex(shape):
        series = np.array([d[idx][keep] for d in data], np.float32)
        for g, mem in enumerate([[0, 1, 2, 3], [4, 5, 6, 7]]):
            v, N = group_isc(series, mem, "pairwise", "pearson", "median")
            if abs(out[idx + (2 * g,)] - v) > 2e-5 or out[idx + (2 * g + 1,)] != N:
                print("zcensor ISC", idx, g, out[idx + (2 * g,)], v)
                bad += 1
            lo, hi = out[idx + (5 + 2 * g,)], out[idx + (6 + 2 * g,)]
            # a group left with fewer than 4 subjects with data (the flat series) has no pairwise limits
            short = sum(np.ptp(series[s]) > 0 for s in mem) < 4
            if not (np.isnan(lo) and np.isnan(hi) if short else -1 <= lo <= hi <= 1):
                print("bootstrap limits", idx, g, lo, hi)
                bad += 1
        if out[idx + (9,)] != T - 3:
            print("ValidTR", out[idx + (9,)])
            bad += 1
    return bad


def check_input_kinds(bin_dir, work):
    """Subjects stored as float32 .nii (the first), compressed float32,
    big-endian float32, scaled int16 and NaN-carrying float32 give the maps
    of the values nibabel reads from them, with and without the int16 one;
    an input cut short stops the run with status 1 and a message naming it."""
    rng = np.random.default_rng(5)
    data = fixture(rng, 6)
    data[5][1, 0, 1, 3] = np.nan
    names, values = [], []
    for s, d in enumerate(data):
        if s == 1:
            name = os.path.join(work, "s1.nii.gz")
            nib.save(nib.Nifti1Image(d, np.eye(4)), name)
        elif s == 2:
            name = os.path.join(work, "s2.nii")
            nib.save(nib.Nifti1Image(d, np.eye(4), nib.Nifti1Header(endianness=">")), name)
            if nib.load(name).header.endianness != ">":
                print("the big-endian fixture is not big-endian")
                return 1
        elif s == 3:
            name = os.path.join(work, "s3.nii")
            img = nib.Nifti1Image(d, np.eye(4))
            img.set_data_dtype(np.int16)
            nib.save(img, name)
        else:
            name = os.path.join(work, "s%d.nii" % s)
            nib.save(nib.Nifti1Image(d, np.eye(4)), name)
        names.append(name)
        values.append(np.asarray(nib.load(name).get_fdata(), np.float64).astype(np.float32))
    if nib.load(names[3]).dataobj.slope == 1.0:
        print("the int16 fixture is not scaled")
        return 1
    def table(name, subjects):
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write("Subj InputFile\n")
            for k in subjects:
                f.write("sub%d %s\n" % (k, names[k]))
        return path

    # every kind, and the float files alone (none of them is then loaded whole)
    mixed, floats = table("mixed.txt", range(6)), table("floats.txt", (0, 1, 2, 4, 5))
    bad = 0
    for tab, subjects, methods in ((mixed, range(6), ("pairwise", "loo")), (floats, (0, 1, 2, 4, 5), ("pairwise",))):
        for method in methods:
            prefix = os.path.join(work, "kinds_%s_%d.nii" % (method, len(subjects)))
            run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-missing", "common",
                          "-quiet"])
            out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(data[0].shape[:3] + (-1,))
            for idx in np.ndindex(data[0].shape[:3]):
                series = np.array([values[k][idx] for k in subjects], np.float32)
                series = series[:, np.all(np.isfinite(series), axis=0)]
                v, N = group_isc(series, list(range(len(subjects))), method, "pearson", "median")
                want = v if np.isfinite(v) else 0.0
                if abs(out[idx + (0,)] - want) > 2e-5 or out[idx + (1,)] != N:
                    print("input kinds", method, idx, out[idx + (0,)], out[idx + (1,)], "want", want, N)
                    bad += 1
    # the fifth subject's file cut short
    with open(names[4], "rb") as f:
        whole = f.read()
    with open(names[4], "wb") as f:
        f.write(whole[: len(whole) - 100])
    for tab in (mixed, floats):
        prefix = os.path.join(work, "short.nii")
        r = subprocess.run([os.path.join(bin_dir, "Dravik"), "-dataTable", "@" + tab, "-prefix", prefix, "-quiet"],
                           capture_output=True, text=True)
        if r.returncode != 1 or names[4] not in r.stderr or os.path.exists(prefix) or "Sanitizer" in r.stderr:
            print("short input: status", r.returncode, r.stderr)
            bad += 1
    return bad


def check_stores(bin_dir, work):
    """The full grid (no mask; 16-bit inputs under a 60% mask) and the
    compact float store (float inputs under a mask smaller than the grid)
    give the same maps, bit for bit, for every in-mask voxel; the
    subject-data line is printed only when a store is used."""
    rng = np.random.default_rng(23)
    n, shape = 6, (5, 2, 2)
    base = fixture(rng, n, shape=shape, T=20)
    for s in range(3):
        base[s][1, 1, 1, :] += np.sin(np.arange(20)).astype(np.float32) * 2
    ints = [np.round(d * 40.0).astype(np.float32) for d in base]
    groups = ["pat"] * 3 + ["ctl"] * 3
    V = int(np.prod(shape))
    big = np.ones(shape, np.float32)
    big[0, 0, 0] = 0  # all voxels but one: compact float store (4V > 4(V-1))
    sixty = np.zeros(V, np.float32)
    sixty[: (3 * V) // 5] = 1  # 60%: int16 inputs keep the full grid (2V <= 4*0.6V)
    sixty = sixty.reshape(shape)

    def dataset(sub, data, dtype):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
        names = []
        for k, d in enumerate(data):
            name = os.path.join(work, sub, "s%d.nii" % k)
            img = nib.Nifti1Image(d.astype(dtype), np.eye(4))
            img.header.set_slope_inter(1.0, 0.0)
            nib.save(img, name)
            names.append(name)
        tab = os.path.join(work, sub, "table.txt")
        with open(tab, "w") as f:
            f.write("Subj Group InputFile\n")
            for k, name in enumerate(names):
                f.write("sub%d %s %s\n" % (k, groups[k], name))
        return tab

    def mask_file(name, m):
        path = os.path.join(work, name)
        nib.save(nib.Nifti1Image(m, np.eye(4)), path)
        return path

    float_tab = dataset("f", base, np.float32)
    int_float_tab = dataset("if", ints, np.float32)
    short_tab = dataset("i", ints, np.int16)
    big_mask, sixty_mask = mask_file("big.nii", big), mask_file("sixty.nii", sixty)
    bad = 0
    runs = 0
    for method in ("pairwise", "loo"):
        for extra in ([], ["-exact"]):
            pairs = [(short_tab, sixty_mask, int_float_tab, sixty_mask)]
            if not extra:  # the family-wise maps depend on the voxels analysed
                pairs.append((float_tab, None, float_tab, big_mask))
            for tab_a, mask_a, tab_b, mask_b in pairs:
                outs = []
                for k, (tab, mask) in enumerate(((tab_a, mask_a), (tab_b, mask_b))):
                    runs += 1
                    prefix = os.path.join(work, "stores_%d.nii" % runs)
                    args = ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method] + extra
                    if mask:
                        args += ["-mask", mask]
                    r = run(bin_dir, args)
                    if ("subject data held as" in r.stderr) != (k == 1):
                        print("stores: subject-data line", k, "for", tab, mask, r.stderr)
                        bad += 1
                    outs.append(np.asarray(nib.load(prefix).dataobj, np.float32).reshape(shape + (-1,)))
                a, b = outs
                inside = (nib.load(mask_b).get_fdata() > 0) if mask_a is None else np.ones(shape, bool)
                if a.shape != b.shape or not np.array_equal(a[inside], b[inside], equal_nan=True):  # NaN: a voxel without a test
                    print("stores differ:", method, extra, tab_a, np.max(np.abs(a[inside] - b[inside])))
                    bad += 1
    # Atlas region tables from the full grid and from the compact store, with
    # a NaN in region 1 under -missing common: the same text, region 1
    # without that time point.
    atlas = np.ones(shape, np.int16)
    atlas[3:] = 2
    atlas[0, 0, 0] = 0  # the voxel outside the big mask is in no region
    atlas_file = mask_file("stores_atlas.nii", atlas)
    nan_data = [d.copy() for d in base]
    nan_data[1][1, 1, 0, 5] = np.nan
    nan_tab = dataset("nan", nan_data, np.float32)
    for method in ("pairwise", "loo"):
        tables = []
        for mask in (None, big_mask):
            runs += 1
            prefix = os.path.join(work, "stores_%d.nii" % runs)
            args = ["-dataTable", "@" + nan_tab, "-prefix", prefix, "-isc_method", method, "-atlas", atlas_file,
                    "-missing", "common", "-quiet"]
            run(bin_dir, args + (["-mask", mask] if mask else []))
            tables.append(open(prefix[:-len(".nii")] + ".roi.1D").read())  # the table drops the .nii
        valid = sorted({(int(f[1]), int(f[6])) for f in (l.split() for l in tables[0].splitlines()[1:])})
        if tables[0] != tables[1] or valid != [(1, 19), (2, 20)]:
            print("stores: region tables", method, valid, tables)
            bad += 1
    return bad


def boot_study(rng, nsubj, shape, T, amp):
    """Subjects sharing amp times a common series at each voxel (amp 0: no
    synchrony), float32."""
    shared = rng.standard_normal(shape + (T,))
    return [(amp[..., None] * shared + rng.standard_normal(shape + (T,))).astype(np.float32)
            for _ in range(nsubj)]


def pair_t_pieces(series, lst, correlation, kind, med):
    """The pairwise ISC of the list on the Fisher z scale and its standard
    error from the list's own subjects: the jackknife over its positions for
    the Fisher mean; for the median (med, its Fisher z) 2 sqrt(var(h) / m) /
    f, h per position the share of its pairs below med (a tie a half) less
    1/2, f the Epanechnikov density of the pairs' z at med with bandwidth
    2.34 s.d. / d^(1/5), d the pairs of the distinct subjects.  None when
    the list has no pair; (stat, None) when the error cannot be formed or
    is not positive."""
    if correlation == "spearman":
        series = np.array([rankdata(x) for x in series])
    m = len(lst)
    a, b, z = [], [], []
    for i, j in itertools.combinations(range(m), 2):
        if lst[i] != lst[j]:
            a.append(i), b.append(j)
            z.append(np.arctanh(np.clip(corr(series[lst[i]], series[lst[j]]), -FISH, FISH)))
    a, b, z = np.array(a), np.array(b), np.array(z)
    if z.size == 0:
        return None
    cnt = np.bincount(a, minlength=m) + np.bincount(b, minlength=m)
    se = None
    if kind == "fisher_mean":
        rows = np.bincount(a, z, m) + np.bincount(b, z, m)
        stat = z.mean()
        if np.all(z.size - cnt > 0):
            th = (z.sum() - rows) / (z.size - cnt)
            se = np.sqrt((m - 1) / m * np.sum((th - th.mean()) ** 2))
    else:
        stat = med
        below = (z < med) + 0.5 * (z == med)
        h = (np.bincount(a, below, m) + np.bincount(b, below, m)) / cnt - 0.5
        k = len(set(lst))
        bw = 2.34 * z.std() * (k * (k - 1) / 2) ** -0.2
        if bw > 0:
            u = (z - med) / bw
            dens = np.sum(np.where(np.abs(u) < 1, 0.75 * (1 - u * u), 0.0)) / (z.size * bw)
            if dens > 0:
                se = 2 * np.sqrt(h.var(ddof=1) / m) / dens
    return stat, (se if se is not None and np.isfinite(se) and se > 0 else None)


def boot_limits(series, members, draws, method, correlation, kind, alpha, lists=None):
    """Bootstrap limits of the group ISC over the resampled member lists
    (each draw's row[m] for every member m, or the lists themselves):
    a draw of fewer than 2 distinct subjects or a non-finite ISC gives no
    value; fewer than 10 values give (0, 0).  Pairwise: the symmetric
    studentised limits tanh(stat -+ q se) kept within the group's smallest
    and largest pair, q the quantile at 1 - alpha of the draws' |t|, a
    draw's standard error taken as at least 0.25 se (that share when it has
    none), q at least the normal quantile at 1 - alpha/2; the median's se
    at least the Fisher mean's jackknife, the draws' percentiles (within
    the pairs' range) where the group has no error; both NaN
    when the group's pairs are all equal.  Leave-one-out: the draws'
    percentiles (probabilities in float32) moved by the estimate less their
    median, within -1 and 1.  Both widened to hold the estimate."""
    est = group_isc(series, members, method, correlation, kind)[0]
    fz = lambda v: np.arctanh(np.clip(v, -FISH, FISH))  # noqa: E731
    if method == "pairwise":
        own = pair_t_pieces(series, members, correlation, kind, fz(est)) if np.isfinite(est) else None
        if own is None:
            return 0.0, 0.0
        ser = np.array([rankdata(x) for x in series]) if correlation == "spearman" else series
        zs = [fz(corr(ser[i], ser[j])) for i, j in itertools.combinations(members, 2)]
        if max(zs) <= min(zs):
            return np.nan, np.nan
        se0 = own[1]
        if kind == "median":
            mse = pair_t_pieces(series, members, correlation, "fisher_mean", 0.0)[1]
            se0 = max(se0 or 0.0, mse or 0.0) if mse is not None else se0
        own = (own[0], se0)  # se0 None: the draws' percentiles
    vals = []
    for lst in lists if lists is not None else ([int(row[m]) for m in members] for row in draws):
        if len(set(lst)) < 2:
            continue
        v, _ = group_isc(series, lst, method, correlation, kind)
        if not np.isfinite(v):
            continue
        if method == "pairwise":
            p = pair_t_pieces(series, lst, correlation, kind, fz(v))
            if p is not None and own[1] is None:
                vals.append(p[0])
            elif p is not None:
                vals.append(abs(p[0] - own[0]) / max(p[1] if p[1] is not None else 0.0, 0.25 * own[1]))
        else:
            vals.append(v)
    if len(vals) < 10:
        return 0.0, 0.0
    a = np.float32(alpha)
    if method == "pairwise" and own[1] is None:
        lo, hi = percentile(vals, a / np.float32(2)), percentile(vals, np.float32(1) - a / np.float32(2))
        lo, hi = np.tanh(np.clip([lo, hi], min(zs), max(zs)))
    elif method == "pairwise":
        q = max(percentile(vals, 1.0 - float(a)), norm.isf(float(a) / 2))
        lo, hi = np.tanh(np.clip([own[0] - q * own[1], own[0] + q * own[1]], min(zs), max(zs)))
    else:
        lo, hi = percentile(vals, a / np.float32(2)), percentile(vals, np.float32(1) - a / np.float32(2))
        shift = est - percentile(vals, 0.5)
        lo, hi = np.clip(lo + shift, -1, 1), np.clip(hi + shift, -1, 1)
    return min(lo, est), max(hi, est)  # the limits hold the estimate


def check_boot(bin_dir, work, method, correlation, kind, ngroups, alpha, shape=(3, 2, 2)):
    """Bootstrap limits at voxels with and without shared signal against the
    same draws (the seeded table) and the same quantile rule here."""
    rng = np.random.default_rng(23 + ngroups)
    n, T, B, seed = 9, 24, 150, 4321
    amp = np.where(np.arange(int(np.prod(shape))).reshape(shape) % 2 == 0, 0.0, 0.9)
    data = boot_study(rng, n, shape, T, amp)
    groups = (["pat"] * 5 + ["ctl"] * 4) if ngroups == 2 else None
    members = [list(range(n))] if ngroups == 1 else [list(range(5)), list(range(5, 9))]
    tab = write_inputs(work, data, groups)
    prefix = os.path.join(work, "boot_%s_%s_%s_%d.nii" % (method, correlation, kind, ngroups))
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-correlation", correlation,
                  "-summary", kind, "-nboot", str(B), "-boot_alpha", str(alpha), "-seed", str(seed), "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    draws = boot_table(n, B, seed, [0] * 5 + [1] * 4 if ngroups == 2 else None)
    first = 2 * ngroups + (1 if ngroups == 2 else 0)  # the limits follow the ISC/N pairs and the difference
    bad = 0
    for idx in np.ndindex(shape):
        series = np.array([d[idx] for d in data], np.float32)
        for g, mem in enumerate(members):
            want = boot_limits(series, mem, draws, method, correlation, kind, alpha)
            got = out[idx + (first + 2 * g,)], out[idx + (first + 2 * g + 1,)]
            if max(abs(got[0] - want[0]), abs(got[1] - want[1])) > 5e-5:
                print("bootstrap limits", method, correlation, kind, idx, g, "amp", amp[idx], got, want)
                bad += 1
    return bad


def check_boot_null(bin_dir, work, seeds, V, B):
    """Subjects without shared signal: over V voxels and the seeds, the 95%
    interval's lower limit lies above 0 (and its upper limit below 0) at no
    more voxels than 2.5% allows, and the leave-one-out interval holds the
    voxel's own estimate about as often as the pairwise one."""
    from scipy.stats import binom
    n, T = 8, 30
    lo_pos, hi_neg, held = {}, {}, {}
    for k, seed in enumerate(seeds):
        rng = np.random.default_rng(700 + k)
        shape = (V, 1, 1)
        data = boot_study(rng, n, shape, T, np.zeros(shape))
        d = os.path.join(work, "null%d" % k)
        os.makedirs(d, exist_ok=True)
        tab = write_inputs(d, data, None)
        for method in ("pairwise", "loo"):
            prefix = os.path.join(d, method + ".nii")
            run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", method, "-nboot", str(B),
                          "-seed", str(seed), "-quiet", "-progress", "off"])
            out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(V, -1)
            est, lo, hi = out[:, 0], out[:, 2], out[:, 3]
            lo_pos[method] = lo_pos.get(method, 0) + int(np.sum(lo > 0))
            hi_neg[method] = hi_neg.get(method, 0) + int(np.sum(hi < 0))
            held[method] = held.get(method, 0) + int(np.sum((lo <= est) & (est <= hi)))
    total = V * len(seeds)
    limit = binom.ppf(0.999, total, 0.025)
    print("null bootstrap over %d voxels: lower limit > 0 %r, upper limit < 0 %r, estimate held %r (at most %d)"
          % (total, lo_pos, hi_neg, held, limit))
    bad = 0
    for method in ("pairwise", "loo"):
        if lo_pos[method] > limit or hi_neg[method] > limit:
            print("FAILED null rate", method)
            bad += 1
    if held["loo"] < held["pairwise"] - 0.05 * total:
        print("FAILED the leave-one-out interval holds its estimate less often than the pairwise one")
        bad += 1
    return bad


def check_boot_cover(bin_dir, work, V, B):
    """Leave-one-out 95% limits where there is a real effect: one fixed
    stimulus, every voxel a study of 12 new subjects who share it at one of
    three strengths (none, ISC about 0.5 and 0.75).  The truth of a strength
    is the mean estimate over its studies; the limits hold it in at least
    0.92 of the studies and their own estimate in at least 0.99, and at
    null they hold 0 about as often as their level says."""
    from scipy.stats import binom
    n, T = 12, 150
    amps = (0.0, 0.75, 1.3)
    rng = np.random.default_rng(909)
    stim = rng.standard_normal(T)
    amp = np.repeat(amps, V)
    shape = (len(amp), 1, 1)
    data = [(amp[:, None, None, None] * stim + rng.standard_normal(shape + (T,))).astype(np.float32)
            for _ in range(n)]
    tab = write_inputs(work, data, None)
    bad = 0
    for kind in ("median", "fisher_mean"):
        prefix = os.path.join(work, "cover_%s.nii" % kind)
        run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-isc_method", "loo", "-summary", kind, "-nboot",
                      str(B), "-seed", "77", "-quiet", "-progress", "off"])
        out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(len(amp), -1)
        est, lo, hi = out[:, 0], out[:, 2], out[:, 3]
        for k, a in enumerate(amps):
            sel = slice(k * V, (k + 1) * V)
            truth = est[sel].mean() if a > 0 else 0.0
            cover = np.mean((lo[sel] <= truth) & (truth <= hi[sel]))
            held = np.mean((lo[sel] <= est[sel]) & (est[sel] <= hi[sel]))
            print("loo %s amplitude %.2f: truth %.3f held in %.3f, estimate in %.3f" % (kind, a, truth, cover, held))
            least = 1 - binom.ppf(0.999, V, 0.05) / V if a == 0 else 0.92
            if cover < least or held < 0.99:
                print("FAILED coverage", kind, a, cover, held, "least", least)
                bad += 1
    return bad


def run_status(bin_dir, args):
    """Dravik's exit status and standard error (a refusal is no failure here)."""
    r = subprocess.run([os.path.join(bin_dir, "Dravik")] + args, capture_output=True, text=True)
    if r.returncode not in (0, 1) or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Dravik failed with status %d" % r.returncode)
    return r.returncode, r.stderr


def check_boot_sizes(bin_dir, work):
    """Every group size Dravik accepts, under both estimators: a pairwise
    -nboot run with a group of 3 is refused (a draw of 3 distinct subjects
    is the group itself, one of 2 a single pair); a group below the size
    from which simulated studies held 0.90 is warned with the share
    measured at its size; a large group is not.  Every pairwise limit lies
    within the group's smallest and largest pair correlation (what a
    resample can reach), every leave-one-out limit within -1 and 1 (tied
    series of 6 points with 3 subjects moved them beyond), and both hold
    the estimate."""
    rng = np.random.default_rng(5)
    bad = 0
    T = 6
    cases = [  # (group sizes, options, expected: "refused", "warned" or "quiet")
        ([3], ["-summary", "median"], "refused"),
        ([5, 3], ["-summary", "fisher_mean"], "refused"),
        ([4], ["-summary", "median"], "warned"),
        ([5], ["-summary", "fisher_mean"], "warned"),
        ([3], ["-isc_method", "loo", "-summary", "median"], "warned"),
        ([4], ["-isc_method", "loo", "-summary", "fisher_mean"], "warned"),
        ([16], ["-summary", "median"], "quiet"),
        ([16], ["-isc_method", "loo"], "quiet"),
    ]
    stim = rng.standard_normal(T)
    for k, (sizes, extra, want) in enumerate(cases):
        d = os.path.join(work, "sizes%d" % k)
        os.makedirs(d, exist_ok=True)
        n = sum(sizes)
        groups = sum(([("g%d" % g)] * m for g, m in enumerate(sizes)), []) if len(sizes) > 1 else None
        # Tied series: 6 points rounded to a few levels, over 60 voxels.
        data = [np.round((rng.uniform(0.25, 1.75, (60, 1, 1, 1)) * 1.2 * stim
                          + rng.standard_normal((60, 1, 1, T))) / 1.5).astype(np.float32) for _ in range(n)]
        tab = write_inputs(d, data, groups)
        prefix = os.path.join(d, "o.nii")
        code, err = run_status(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-nboot", "200", "-seed", "9",
                                         "-quiet", "-progress", "off"] + extra)
        said = [ln for ln in err.splitlines() if "simulated studies" in ln]
        refused = code == 1 and "need groups of at least 4 subjects; group" in err
        if want == "refused":
            if not refused:
                print("FAILED a pairwise -nboot run with a group of 3 is not refused", sizes, extra, code, err)
                bad += 1
            continue
        if code != 0:
            print("FAILED run", sizes, extra, err)
            bad += 1
            continue
        if (want == "warned") != bool(said) or (said and "this group has %d (at " % min(sizes) not in said[0]):
            print("FAILED size warning", sizes, extra, want, said)
            bad += 1
        out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(60, -1)
        est, lo, hi = out[:, 0], out[:, 2], out[:, 3]
        ok = np.isfinite(lo) & np.isfinite(hi)
        if not np.all((lo[ok] <= est[ok] + 1e-6) & (est[ok] <= hi[ok] + 1e-6)):
            print("FAILED limits that miss their estimate", sizes, extra)
            bad += 1
        if "loo" in extra:
            if np.any(lo[ok] < -1) or np.any(hi[ok] > 1):
                print("FAILED leave-one-out limits beyond -1 and 1:", int(np.sum((lo < -1) | (hi > 1))), "voxels")
                bad += 1
            continue
        for v in range(60):
            r = [corr(data[i][v, 0, 0], data[j][v, 0, 0]) for i, j in itertools.combinations(range(n), 2)]
            if ok[v] and (lo[v] < min(r) - 1e-5 or hi[v] > max(r) + 1e-5):
                print("FAILED voxel %d: limits [%.4f, %.4f] beyond the pairs' range [%.4f, %.4f]"
                      % (v, lo[v], hi[v], min(r), max(r)))
                bad += 1
                break
    return bad


def check_boot_ties(bin_dir, work):
    """Tied series (6 points rounded to a few levels, many equal pair
    ISCs) at 20 subjects over 2,000 voxels, each a study of new subjects
    who share one stimulus: the median's and the Fisher mean's -nboot
    limits hold the population value (the mean estimate of a 200-subject
    run) in at least 0.89 of the studies and their own estimate in all, and
    no limits have zero width."""
    T, stim = 6, np.random.default_rng(17).standard_normal(6)
    bad = 0

    def study(n, V, seed):
        rng = np.random.default_rng(seed)
        return [np.round((rng.uniform(0.25, 1.75, (V, 1, 1, 1)) * 0.5 * stim
                          + rng.standard_normal((V, 1, 1, T))) / 2.0).astype(np.float32) for _ in range(n)]

    for kind in ("median", "fisher_mean"):
        got = {}
        for tag, n, V, seed in (("pop", 200, 250, 3), ("sample", 20, 2000, 4)):
            d = os.path.join(work, "%s_%s" % (kind, tag))
            os.makedirs(d, exist_ok=True)
            tab = write_inputs(d, study(n, V, seed), None)
            prefix = os.path.join(d, "o.nii")
            run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-summary", kind, "-nboot", "300" if
                          tag == "sample" else "100", "-seed", "11", "-quiet", "-progress", "off"])
            got[tag] = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(V, -1)
        truth = got["pop"][:, 0].mean()
        est, lo, hi = got["sample"][:, 0], got["sample"][:, 2], got["sample"][:, 3]
        held = np.mean((lo <= truth) & (truth <= hi))
        own = np.mean((lo <= est + 1e-6) & (est <= hi + 1e-6))
        flat = int(np.sum(hi - lo <= 0))
        print("tied series, %s: truth %.4f held in %.3f, estimate in %.3f, zero width %d" % (kind, truth, held, own,
                                                                                            flat))
        if held < 0.89 or own < 1.0 or flat:
            print("FAILED tied-series limits", kind)
            bad += 1
    return bad


def main():
    bin_dir, work, case = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    bad = 0
    if case == "maps":
        for ng in (1, 2):
            for method in ("pairwise", "loo"):
                for correlation in ("pearson", "spearman"):
                    for kind in ("median", "fisher_mean"):
                        b = check_maps(bin_dir, work, method, correlation, kind, ng)
                        if b:
                            print("FAILED", method, correlation, kind, ng)
                        bad += b
    elif case == "scales":
        for scale in (1e-15, 1e-13, 5e8, 2e9, 1e15):
            sub = os.path.join(work, "%g" % scale)
            os.makedirs(sub, exist_ok=True)
            for method, correlation in (("pairwise", "pearson"), ("loo", "pearson"), ("pairwise", "spearman")):
                b = check_maps(bin_dir, sub, method, correlation, "median", 2, scale=scale)
                if b:
                    print("FAILED", method, correlation, "scale", scale)
                bad += b
    elif case == "censor":
        cens = [1] * 24
        for t in (2, 5, 6, 20):
            cens[t] = 0
        for method in ("pairwise", "loo"):
            os.makedirs(work + "/c_" + method, exist_ok=True)
            bad += check_maps(bin_dir, work + "/c_" + method, method, "pearson", "median", 2, censor=cens)
            os.makedirs(work + "/m_" + method, exist_ok=True)
            bad += check_maps(bin_dir, work + "/m_" + method, method, "pearson", "fisher_mean", 2,
                              extra=["-missing", "common"], nan_at=(4, 7))
    elif case == "perm":
        for method in ("pairwise", "loo"):
            for summary in ("median", "fisher_mean"):
                for tail in ("2sided", "1sided", "bisided"):
                    b = check_perm(bin_dir, work, method, summary, tail)
                    if b:
                        print("FAILED", method, summary, tail)
                    bad += b
        for method, summary in (("loo", "fisher_mean"), ("loo", "median"), ("pairwise", "median")):
            b = check_perm(bin_dir, work, method, summary, "2sided", "spearman")
            if b:
                print("FAILED spearman", method, summary)
            bad += b
    elif case == "zcensor":
        bad += check_zcensor_boot(bin_dir, work)
    elif case == "boot":
        # The pairwise rows hold the Fisher mean's jackknife (its (m-1)/m
        # factor) and, for the median of one group over 48 voxels, the rule
        # that its error is at least the Fisher mean's (which sets it at
        # several of them).
        for method, correlation, kind, ng, alpha, shape in (("loo", "pearson", "median", 1, 0.05, (3, 2, 2)),
                                                            ("loo", "spearman", "fisher_mean", 2, 0.1, (3, 2, 2)),
                                                            ("pairwise", "pearson", "median", 2, 0.05, (3, 2, 2)),
                                                            ("pairwise", "pearson", "median", 1, 0.05, (4, 4, 3)),
                                                            ("pairwise", "pearson", "fisher_mean", 1, 0.05, (3, 2, 2)),
                                                            ("pairwise", "spearman", "fisher_mean", 2, 0.1, (3, 2, 2))):
            b = check_boot(bin_dir, work, method, correlation, kind, ng, alpha, shape)
            if b:
                print("FAILED", method, correlation, kind, ng)
            bad += b
    elif case.startswith("bootnull"):
        # bootnull[:SEEDS:VOXELS:DRAWS]
        words = case.split(":")[1:] or ["2", "200", "200"]
        bad += check_boot_null(bin_dir, work, [101 + 17 * k for k in range(int(words[0]))], int(words[1]),
                               int(words[2]))
    elif case == "edgeexact":
        for K in (1, 3):
            bad += check_edge_exact(bin_dir, work, K)
        bad += check_edge_null_rate(bin_dir, work, 4)
    elif case == "bootsizes":
        bad += check_boot_sizes(bin_dir, work)
    elif case == "bootties":
        bad += check_boot_ties(bin_dir, work)
    elif case == "edgesampled":
        bad += check_edge_sampled(bin_dir, work)
        bad += check_edge_sample_rate(bin_dir, work, 40)
    elif case == "bootcover":
        bad += check_boot_cover(bin_dir, work, 150, 200)
    elif case == "pairwise":
        for correlation in ("pearson", "spearman"):
            bad += check_pairwise(bin_dir, work, correlation)
        bad += check_sampled(bin_dir, work)
    elif case == "contrast":
        for method in ("pairwise", "loo"):
            for summary in ("median", "fisher_mean"):
                for tail in ("two", "one"):
                    # Stimuli of their own (the rows restore the cross-condition pairs) and one for both.
                    for stimuli in (2, 1):
                        b = check_contrast(bin_dir, work, method, summary, tail, stimuli)
                        if b:
                            print("FAILED", method, summary, tail, "stimuli", stimuli)
                        bad += b
    elif case == "temporal":
        for method in ("pairwise", "loo"):
            for null in ("timeshift", "phase"):
                b = check_temporal(bin_dir, work, method, null)
                if b:
                    print("FAILED", method, null)
                bad += b
    elif case == "edges":
        for method in ("pairwise", "loo"):
            bad += check_edges(bin_dir, work, method)
        bad += check_edge_null(bin_dir, work)
    elif case == "roi":
        for method in ("pairwise", "loo"):
            bad += check_roi(bin_dir, work, method)
            bad += check_roi_only(bin_dir, work, method)
    elif case == "inputs":
        bad += check_input_kinds(bin_dir, work)
    elif case == "stores":
        bad += check_stores(bin_dir, work)
    elif case == "float16":
        for method in ("pairwise", "loo"):
            bad += check_float16(bin_dir, work, method)
    else:
        raise SystemExit("unknown case " + case)
    if bad:
        raise SystemExit("%d values disagree" % bad)
    print("ok", case)


if __name__ == "__main__":
    main()
