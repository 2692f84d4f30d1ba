#!/usr/bin/python3
"""Dravik where a subject's series holds a stretch of equal values inside it
(zero-filled or padded volumes, a dropout): those points hold no data.
Where few points are lost the stretch's points leave every series at that
voxel (as -missing common leaves non-finite ones); where that would cost
more values (series times time points) than leaving the subject out, the
subject takes no part there.  Each map equals numpy's on the data that
remain (the fixture states them: which subjects and time points).

Cases (usage: dravik_stretches.py BIN WORKDIR CASE):
  pairwise  12 subjects (7 in group A, 5 in B), 120 time points, 8 voxels:
            the median and the Fisher mean, each group's ISC and N, the
            difference, the -nboot limits and the exact -nperm family over
            the data that remain; a group left with one subject is NaN; the
            run warns once with the counts.  With -temporal_null timeshift
            every subject with a stretch takes no part (a circular shift
            needs the whole timeline).
  loo       -isc_method loo, and -missing common with a non-finite point
            beside the stretches: ISC, N and ValidTR; the exact -nperm
            family over the subjects with data (median, Fisher mean).
  regions   -atlas and -edges: the region table drops a region's points or
            leaves its subjects out as a voxel does (ISC, N, ValidTR); the
            edge analysis leaves out every subject with a stretch in a
            region.
  contrast  -condition_contrast with a stretch in one condition (pairwise
            and loo): each condition's ISC and N, the contrast over the
            subjects with data in both, its N and its exact sign flips;
            where one subject alone has data in both, NaN with an N of 0.
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np

from dravik_data_subjects import GROUPS, MEMBERS, N, data_draws, relabelled, shift_table, voxel_series
from dravik_oracle import boot_limits, compare_family, family_expect, group_isc, region_mean, run, write_inputs
from oracle_common import boot_table
import dravik_studentised_oracle as so

SHAPE, T = (4, 2, 1), 120
ALL = list(range(T))


def without(*spans):
    return [t for t in ALL if not any(a <= t < b for a, b in spans)]


# voxel: (stretches as (subject, from, to, value), the subjects left out, the time points kept)
DESIGN = {
    (0, 0, 0): ([(0, 30, 90, 0.0), (1, 30, 90, 0.0)], [0, 1], ALL),       # half the run: the subjects leave
    (0, 1, 0): ([(2, 50, 56, 0.0)], [], without((50, 56))),               # six volumes: the points leave
    (1, 0, 0): ([(8, 0, 8, 3.0)], [], without((0, 8))),                   # a constant, at the start
    (1, 1, 0): ([(3, 10, 16, 0.0), (9, 100, 106, 0.0)], [], without((10, 16), (100, 106))),
    (2, 0, 0): ([(s, 0, 60, 0.0) for s in (7, 8, 9, 10)], [7, 8, 9, 10], ALL),  # group B keeps one
    (2, 1, 0): ([(4, 20, 23, 0.0)], [], without((20, 23))),               # three exact zeros of float data
    (3, 0, 0): ([(5, 10, 20, 0.0), (5, 70, 80, 0.0)], [5], ALL),          # two stretches of one subject
    (3, 1, 0): ([], [], ALL),
}


def make_data(rng):
    shared = rng.standard_normal(SHAPE + (T,))
    data = [(0.8 * shared + rng.standard_normal(SHAPE + (T,))).astype(np.float32) for _ in range(N)]
    for idx, (stretches, _, _) in DESIGN.items():
        for s, a, b, v in stretches:
            data[s][idx + (slice(a, b),)] = v
    return data


def remaining(data, idx, intact=False):
    """The voxel's series over the points that remain, and each group's
    subjects with data there (intact: every subject with a stretch left out)."""
    stretches, out, keep = DESIGN[idx]
    if intact:
        out, keep = sorted({s for s, _, _, _ in stretches}), ALL
    series = voxel_series(data, idx)[:, keep]
    return series, [[s for s in mem if s not in out] for mem in MEMBERS], out


def close(got, want, tol):
    return (np.isnan(want) and np.isnan(got)) or abs(got - want) <= tol


def check_pairwise(bin_dir, work, summary):
    data = make_data(np.random.default_rng(83))
    tab = write_inputs(work, data, GROUPS)
    seed, B = 29, 200
    prefix = os.path.join(work, "stretch_%s.nii" % summary)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-summary", summary, "-nboot", str(B),
                      "-seed", str(seed), "-nperm", "1000", "-exact", "-tail", "2sided"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    said = " ".join(r.stderr.split())
    bad = 0
    for want in ("at 7 of 8 voxels, 12 subject series held 409 values without data",
                 "7 such series took no part there, as a subject without data",
                 "at 4 voxels their 3-12 time points left every series there instead",
                 "At 3 of 8 voxels, 1-4 subjects of a condition had no data (a series whose values are all equal, "
                 "as outside a subject's own mask, or one left out for its values without data)",
                 "code them as NaN and use -missing common, or give volumes without data as zeros and use -zcensor"):
        if want not in said:
            print("the warning should say '%s':" % want, said[-1500:])
            bad += 1
    if said.count("Subjects without data at a voxel") != 1:
        print("one warning on data, not", said.count("Subjects without data at a voxel"))
        bad += 1
    # The closing line gives the range of time points used, and the ValidTR map (the last) each voxel's count.
    if "108-120 retained time points (each unit's count in ValidTR)" not in said:
        print("the closing line should give 108-120 retained time points in ValidTR:", said[-1500:])
        bad += 1
    shared_draws = boot_table(N, B, seed, [0 if g == "A" else 1 for g in GROUPS])
    vox = list(np.ndindex(SHAPE))
    for idx in vox:
        if out[idx + (out.shape[-1] - 1,)] != len(DESIGN[idx][2]):
            print(summary, "ValidTR at", idx, out[idx + (out.shape[-1] - 1,)], "want", len(DESIGN[idx][2]))
            bad += 1
    combs = list(itertools.combinations(range(N), 7))
    stats, nulls, valid = [], [], []
    for idx in vox:
        series, kept, out_s = remaining(data, idx)
        isc = []
        for g in range(2):
            v, n_pairs = group_isc(series, kept[g], "pairwise", "pearson", summary) if len(kept[g]) >= 2 \
                else (np.nan, 0)
            isc.append(v)
            got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            if not close(got[0], v, 2e-5) or got[1] != n_pairs:
                print(summary, "voxel", idx, "group", g, "ISC, N", got, "want", (v, n_pairs))
                bad += 1
            if len(kept[g]) < 2:
                lo, hi = np.nan, np.nan
            elif len(kept[g]) < len(MEMBERS[g]):
                lo, hi = boot_limits(series, kept[g], None, "pairwise", "pearson", summary, 0.05,
                                     lists=data_draws(seed, g, kept[g], B))
            else:
                lo, hi = boot_limits(series, kept[g], shared_draws, "pairwise", "pearson", summary, 0.05)
            got = out[idx + (5 + 2 * g,)], out[idx + (6 + 2 * g,)]
            if not all(close(x, w, 5e-5) for x, w in zip(got, (lo, hi))):
                print(summary, "voxel", idx, "group", g, "limits", got, "want", (lo, hi))
                bad += 1
        if not close(out[idx + (4,)], isc[0] - isc[1], 4e-5):
            print(summary, "voxel", idx, "difference", out[idx + (4,)], "want", isc[0] - isc[1])
            bad += 1
        data_subj = [s for s in range(N) if s not in out_s]
        sub = series[data_subj]
        obs = [[k for k, s in enumerate(data_subj) if GROUPS[s] == h] for h in "AB"]
        ok = min(len(obs[0]), len(obs[1])) >= 3
        valid.append(ok)
        stats.append(so.group_z(sub, obs[0], obs[1], "pairwise", summary) if ok else 0.0)
        nulls.append([so.group_z(sub, *relabelled(seed, r, set(c), data_subj), "pairwise", summary)
                      for r, c in enumerate(combs)] if ok else [0.0] * len(combs))
    bad = compare_family(out, vox, 9, ("P", "Z", "Q", "PFWE", "ZFWE"),
                         family_expect(stats, nulls, "2sided", valid, [not v for v in valid]), bad, summary + " perm")
    return bad + check_temporal(bin_dir, work, summary, data, tab)


def check_temporal(bin_dir, work, summary, data, tab):
    """-temporal_null timeshift: every subject with a stretch leaves its voxel."""
    seed, K = 37, 20
    prefix = os.path.join(work, "stretch_t_%s.nii" % summary)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-summary", summary, "-seed", str(seed),
                  "-temporal_null", "timeshift", "-nnull", str(K), "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    shifts = shift_table(seed, N, T, K)
    vox = list(np.ndindex(SHAPE))
    stats, nulls, valid, bad = [[], []], [[], []], [[], []], 0
    for idx in vox:
        series, kept, _ = remaining(data, idx, intact=True)
        for g in range(2):
            row = [group_isc(np.array([np.roll(series[s], -shifts[k, s]) for s in range(N)], np.float32), kept[g],
                             "pairwise", "pearson", summary)[0] if len(kept[g]) >= 2 else np.nan for k in range(K)]
            if not close(out[idx + (2 * g,)], row[0], 2e-5):
                print(summary, "temporal voxel", idx, "group", g, "ISC", out[idx + (2 * g,)], "want", row[0])
                bad += 1
            ok = bool(np.all(np.isfinite(row)))
            valid[g].append(ok)
            stats[g].append(row[0] if ok else 0.0)
            nulls[g].append(row if ok else [0.0] * K)
    expect = family_expect(stats[0] + stats[1], nulls[0] + nulls[1], "1sided", valid[0] + valid[1],
                           [not v for v in valid[0] + valid[1]])
    for g in range(2):
        part = [x[g * len(vox):(g + 1) * len(vox)] for x in expect]
        bad = compare_family(out, vox, 5 + 5 * g, ("TP", "TZ", "TQ", "TPFWE", "TZFWE"), part, bad,
                             "%s temporal %s" % (summary, "AB"[g]))
    return bad


def check_loo_perm(bin_dir, work, summary):
    """-isc_method loo -nperm (exact): the relabellings of the subjects with
    data that remain at each voxel, kept at their observed counts."""
    data = make_data(np.random.default_rng(83))
    tab = write_inputs(work, data, GROUPS)
    seed = 29
    prefix = os.path.join(work, "loo_perm_%s.nii" % summary)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-isc_method", "loo", "-summary", summary,
                  "-seed", str(seed), "-nperm", "1000", "-exact", "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    vox = list(np.ndindex(SHAPE))
    combs = list(itertools.combinations(range(N), 7))
    stats, nulls, valid = [], [], []
    for idx in vox:
        series, _, out_s = remaining(data, idx)
        data_subj = [s for s in range(N) if s not in out_s]
        sub = series[data_subj]
        obs = [[k for k, s in enumerate(data_subj) if GROUPS[s] == h] for h in "AB"]
        ok = min(len(obs[0]), len(obs[1])) >= 3
        valid.append(ok)
        stats.append(so.group_z(sub, obs[0], obs[1], "loo", summary) if ok else 0.0)
        nulls.append([so.group_z(sub, *relabelled(seed, r, set(c), data_subj), "loo", summary)
                      for r, c in enumerate(combs)] if ok else [0.0] * len(combs))
    return compare_family(out, vox, 5, ("P", "Z", "Q", "PFWE", "ZFWE"),
                          family_expect(stats, nulls, "2sided", valid, [not v for v in valid]), 0, "loo " + summary)


def check_loo(bin_dir, work):
    """Leave-one-out ISC and N; then -missing common with subject 6 NaN at
    one time point of the clean voxel and beside the six-volume stretch,
    and without a finite value at a voxel where others hold stretches (it
    leaves that voxel and takes no point from the others)."""
    data = make_data(np.random.default_rng(89))
    bad = 0
    for common in (False, True):
        if common:
            data[6][3, 1, 0, 7] = np.nan
            data[6][0, 1, 0, 90] = np.nan
            data[6][0, 1, 0, 50:56] = np.nan  # subject 2's stretch there takes no point of its own from the others
            data[6][1, 1, 0, :] = np.nan  # no data at all beside subjects 3 and 9's stretches
        tab = write_inputs(work, data, GROUPS)
        prefix = os.path.join(work, "loo_%d.nii" % common)
        r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-isc_method", "loo", "-quiet"] +
                (["-missing", "common"] if common else []))
        said = " ".join(r.stderr.split())
        want = "their %s time points left every series" % ("0-12" if common else "3-12")
        if want not in said or "-nboot limits are NaN" in said:
            print("the warning should say '%s' and nothing of -nboot:" % want, said[-1200:])
            bad += 1
        out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
        for idx in np.ndindex(SHAPE):
            series, kept, _ = remaining(data, idx)
            if common and idx == (1, 1, 0):
                kept = [[s for s in mem if s != 6] for mem in kept]
            fin = np.all(np.isfinite(series[sorted(kept[0] + kept[1])]), axis=0)
            series = series[:, fin]
            for g in range(2):
                v, n_subj = group_isc(series, kept[g], "loo", "pearson", "median") if len(kept[g]) >= 2 \
                    else (np.nan, 0)
                got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
                if not close(got[0], v, 2e-5) or got[1] != n_subj:
                    print("loo common" if common else "loo", "voxel", idx, "group", g, "ISC, N", got, "want",
                          (v, n_subj))
                    bad += 1
            if common and out[idx + (out.shape[-1] - 1,)] != series.shape[1]:
                print("ValidTR at", idx, out[idx + (out.shape[-1] - 1,)], "want", series.shape[1])
                bad += 1
    return bad


def check_regions(bin_dir, work):
    """Region 1 is voxel (0,0,0) (subjects 0 and 1 leave), region 2 voxel
    (0,1,0) (its six points leave the region table's series; the edge
    analysis leaves subject 2 out there), region 3 the rest."""
    data = make_data(np.random.default_rng(97))
    tab = write_inputs(work, data, GROUPS)
    atlas = np.full(SHAPE, 3, np.int16)
    atlas[0, 0, 0], atlas[0, 1, 0] = 1, 2
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    prefix = os.path.join(work, "regions")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-overwrite", "-atlas",
                      os.path.join(work, "atlas.nii"), "-edges", "-edges_matrix"])
    said = " ".join(r.stderr.split())
    bad = 0
    for want in ("In the region table, at 2 of 3 regions, 3 subject series held 126 values without data",
                 "In the edge analysis, 3 region series in 2 of 3 regions"):
        if want not in said:
            print("the warning should say '%s':" % want, said[-1500:])
            bad += 1
    if said.count("repeat by chance") != 1:  # what a stretch without data is, said once
        print("the warning should say once what a stretch without data is:", said[-1500:])
        bad += 1
    # each region's mean over the voxels with data at each time point (each voxel less its own level; a voxel's
    # zeros are looked at there, its stretch of another value is not)
    means = []
    for lab in (1, 2, 3):
        vox = [idx for idx in np.ndindex(SHAPE) if atlas[idx] == lab]
        rows = []
        for s, d in enumerate(data):
            none = np.zeros((len(vox), T), bool)
            for i, idx in enumerate(vox):
                for s2, a, b, v in DESIGN[idx][0]:
                    if s2 == s and v == 0:
                        none[i, a:b] = True
            rows.append(region_mean(np.array([d[idx] for idx in vox]), none))
        means.append(np.nan_to_num(np.array(rows)).astype(np.float32))
    table = {1: ([0, 1], ALL), 2: ([], without((50, 56))), 3: ([], ALL)}
    for f in [ln.split() for ln in open(prefix + ".roi.1D").read().splitlines()[1:]]:
        lab, g = int(f[1]), "AB".index(f[3])
        out_s, keep = table[lab]
        kept = [s for s in MEMBERS[g] if s not in out_s]
        v, n_pairs = group_isc(means[lab - 1][:, keep], kept, "pairwise", "pearson", "median")
        if abs(float(f[4]) - v) > 3e-5 or int(f[5]) != n_pairs or int(f[6]) != len(keep):
            print("region row", f[:7], "want", v, n_pairs, len(keep))
            bad += 1
    z = []  # z-scored region series (sample s.d.); a subject with a stretch 0 throughout
    for lab, out_s in ((1, [0, 1]), (2, [2]), (3, [])):
        ser = means[lab - 1].astype(np.float64)
        zs = (ser - ser.mean(1, keepdims=True)) / ser.std(1, ddof=1, keepdims=True)
        zs[out_s] = 0
        z.append(zs.astype(np.float32))
    rows = [ln.split() for ln in open(prefix + ".edge.1D").read().splitlines()[1:]]
    for f in rows:
        i, j, g = int(f[2]) - 1, int(f[3]) - 1, "AB".index(f[1])
        v, n_pairs = group_isc((z[i] * z[j]).astype(np.float32), MEMBERS[g], "pairwise", "pearson", "median")
        if abs(float(f[6]) - v) > 3e-5 or int(f[7]) != n_pairs:
            print("edge row", f[:8], "want", v, n_pairs)
            bad += 1
    for g, name in enumerate("AB"):  # node ISC: the matrices' diagonal
        text = open(prefix + "_edge_%s.netcc" % name).read()
        m = np.array([[float(v) for v in ln.split()] for ln in text.split("# CC\n")[1].splitlines()[:3]])
        want = [group_isc(z[k], MEMBERS[g], "pairwise", "pearson", "median")[0] for k in range(3)]
        if not np.allclose(np.diag(m), want, atol=1e-4):  # four decimals
            print("node ISC of group", name, np.diag(m), "want", want)
            bad += 1
    return bad


def check_contrast(bin_dir, work, method):
    """-condition_contrast with exact sign flips, one group of 7, 120 time
    points: at voxel 0 subject 0 holds zeros over half its rest series (it
    leaves that condition, and the contrast, its count N and its flips keep
    the subjects with data in both); at voxel 1 subject 1's six-volume
    stretch in the movie leaves every series of both conditions there."""
    rng = np.random.default_rng(101)
    n, conds, shape = 7, ["movie", "rest"], (2, 1, 1)
    shared = {c: rng.standard_normal(shape + (T,)) for c in conds}
    data = {}
    tab = os.path.join(work, "cond.txt")
    with open(tab, "w") as f:
        f.write("Subj Condition InputFile\n")
        for s in range(n):
            for c in conds:
                d = ((0.9 if c == "movie" else 0.5) * shared[c] + rng.standard_normal(shape + (T,))).astype(np.float32)
                if s == 0 and c == "rest":
                    d[0, 0, 0, 30:90] = 0.0
                if s == 1 and c == "movie":
                    d[1, 0, 0, 10:16] = 0.0
                name = os.path.join(work, "c%d_%s.nii" % (s, c))
                nib.save(nib.Nifti1Image(d, np.eye(4)), name)
                data[(s, c)] = d
                f.write("sub%d %s %s\n" % (s, c, name))
    prefix = os.path.join(work, "cond_%s.nii" % method)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-condition_contrast", "movie", "rest",
                      "-condition_exact", "-quiet", "-isc_method", method])
    said = " ".join(r.stderr.split())
    for want in ("at 2 of 2 voxels, 2 subject series held 66 values without data", "1 such series took no part there",
                 "at 1 voxels their 6 time points left every series"):
        if want not in said:
            print(method, "the warning should say '%s':" % want, said[-900:])
            return 1
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    patterns = [{i for i in range(n) if (r >> i) & 1} for r in range(2 ** n)]
    vox = list(np.ndindex(shape))
    stats, nulls, bad = [], [], 0
    # voxel: the subjects with data in each condition, the time points kept
    design = {(0, 0, 0): ([list(range(n)), list(range(1, n))], ALL), (1, 0, 0): ([list(range(n))] * 2, without((10, 16)))}
    for idx in vox:
        kept, keep = design[idx]
        s1, s2 = (np.array([data[(s, c)][idx][keep] for s in range(n)], np.float32) for c in conds)
        both = sorted(set(kept[0]) & set(kept[1]))
        for k, ser in enumerate((s1, s2)):
            v, n_pairs = group_isc(ser, kept[k], method, "pearson", "median")
            if abs(out[idx + (2 * k,)] - v) > 2e-5 or out[idx + (2 * k + 1,)] != n_pairs:
                print(method, "condition", k, idx, "ISC, N", out[idx + (2 * k,)], out[idx + (2 * k + 1,)], "want", v,
                      n_pairs)
                bad += 1
        a, count = group_isc(s1, both, method, "pearson", "median")
        want = np.float32(a) - np.float32(group_isc(s2, both, method, "pearson", "median")[0])
        if abs(out[idx + (4,)] - want) > 4e-5 or out[idx + (10,)] != count:
            print(method, "contrast, N", idx, out[idx + (4,)], out[idx + (10,)], "want", want, count)
            bad += 1
        with np.errstate(invalid="ignore"):  # the left-out series' row of the oracle's matrix, not used
            parts = so.swap_parts(s1, s2, both, method, "median")
        row = []
        for sw in patterns:
            st, var, df = so.swap_stat(parts, sw)
            row.append(so.wallace(st / np.sqrt(var), df))
        stats.append(row[0])
        nulls.append(row)
    return compare_family(out, vox, 5, ("CP", "CZ", "CQ", "CPFWE", "CZFWE"), family_expect(stats, nulls, "2sided"),
                          bad, method + " contrast")


def check_contrast_none(bin_dir, work, method):
    """-condition_contrast where one subject alone has data in both
    conditions (the others' rest series flat at voxel 1): no contrast there,
    NaN with an N of 0; at voxel 0 every subject's pairs (or subjects)."""
    rng = np.random.default_rng(202)
    n, conds, shape = 5, ["movie", "rest"], (2, 1, 1)
    tab = os.path.join(work, "none.txt")
    with open(tab, "w") as f:
        f.write("Subj Condition InputFile\n")
        for s in range(n):
            for c in conds:
                d = rng.standard_normal(shape + (60,)).astype(np.float32)
                if s > 0 and c == "rest":
                    d[1, 0, 0, :] = 0.0
                name = os.path.join(work, "n%d_%s.nii" % (s, c))
                nib.save(nib.Nifti1Image(d, np.eye(4)), name)
                f.write("sub%d %s %s\n" % (s, c, name))
    prefix = os.path.join(work, "none_%s.nii" % method)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-condition_contrast", "movie", "rest",
                  "-condition_exact", "-quiet", "-isc_method", method])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    full = n * (n - 1) // 2 if method == "pairwise" else n
    got = (out[0, 0, 0, 10], out[1, 0, 0, 4], out[1, 0, 0, 10])
    if got[0] != full or not np.isnan(got[1]) or got[2] != 0:
        print(method, "contrast N at voxel 0, contrast and N at voxel 1:", got, "want", (full, "nan", 0))
        return 1
    return 0


def main():
    bin_dir, work, case = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    if case == "pairwise":
        bad = check_pairwise(bin_dir, work, "median") + check_pairwise(bin_dir, work, "fisher_mean")
    elif case == "loo":
        bad = check_loo(bin_dir, work) + check_loo_perm(bin_dir, work, "median") + \
            check_loo_perm(bin_dir, work, "fisher_mean")
    elif case == "regions":
        bad = check_regions(bin_dir, work)
    elif case == "contrast":
        bad = check_contrast(bin_dir, work, "pairwise") + check_contrast(bin_dir, work, "loo") + \
            check_contrast_none(bin_dir, work, "pairwise") + check_contrast_none(bin_dir, work, "loo")
    else:
        raise SystemExit(__doc__)
    if bad:
        raise SystemExit("FAIL %d value(s) differ" % bad)


if __name__ == "__main__":
    main()
