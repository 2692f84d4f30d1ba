#!/usr/bin/python3
"""Dravik where some subjects have no data at a voxel (a series of zeros or
of one constant, as outside a subject's own mask): such a subject takes no
part there, and each map equals numpy's on the subjects with data.

Cases (usage: dravik_data_subjects.py BIN WORKDIR CASE):
  pairwise  12 subjects (7 in group A, 5 in B), 8 voxels; at four of them
            two or three of A's subjects hold zeros or a constant, at one
            four of B's do.  The median and the Fisher mean: each group's
            ISC and N (pairs of subjects with data), the difference, the
            -nboot limits (a group with a subject without data draws from
            those with data, from its own SplitMix64 stream), the exact
            -nperm family (each of the 792 assignments restricted to the
            subjects with data and moved to their observed counts by the
            seeded priorities) and the timeshift null over the subjects
            with data; a group left with one subject is NaN with NaN
            limits and no test; the run's warning gives the voxels and the
            range of subjects left out.  With -atlas and -edges, a region
            holding zeros in two subjects: the region table's and the edge
            table's ISC and N over the subjects with data.  A condition
            contrast where a subject has no data in one condition: its exact
            sign flips over the subjects with data in both.
  common    -missing common: a subject without any finite value at a voxel
            takes no part there (the others' ISC, as numpy has it); a voxel
            with fewer than 3 time points common to the rest holds NaN
            estimates and NaN limits, N 0, and the warning names the limits.
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np

from dravik_oracle import boot_limits, compare_family, family_expect, group_isc, run, write_inputs
from oracle_common import MASK64, SplitMix64, boot_table
import dravik_studentised_oracle as so

DRAW_MIX = 0x8CB92BA72F3D8DD7     # the draws of a group with subjects without data
RELABEL_MIX = 0x4F1BBCDCBFA53E0B  # the priorities that move a relabelling to the observed counts
SHIFT_MIX = 0xA0761D6478BD642F
SHAPE, T = (4, 2, 1), 30
GROUPS = ["A"] * 7 + ["B"] * 5
N = len(GROUPS)
MEMBERS = [list(range(7)), list(range(7, 12))]


def flat_fixture(rng):
    """Subjects x (SHAPE + T) float32; returns the data and, per voxel, the
    subjects without data."""
    shared = rng.standard_normal(SHAPE + (T,))
    data = [(0.8 * shared + rng.standard_normal(SHAPE + (T,))).astype(np.float32) for _ in range(N)]
    flat = {idx: [] for idx in np.ndindex(SHAPE)}
    for idx in [(0, 0, 0), (0, 1, 0), (1, 0, 0), (1, 1, 0)]:
        for s in (0, 1):
            data[s][idx] = 0.0
        flat[idx] += [0, 1]
    data[2][0, 0, 0] = 3.0  # a constant, not zero
    flat[(0, 0, 0)].append(2)
    for s in (7, 8, 9, 10):  # group B keeps one subject here
        data[s][3, 1, 0] = 0.0
        flat[(3, 1, 0)].append(s)
    return data, flat


def data_draws(seed, g, subj, B):
    """The B draws of group g from its subjects with data subj."""
    out = []
    for b in range(B):
        st = SplitMix64(((seed ^ DRAW_MIX) + (b << 32) + g) & MASK64).next()
        gen = SplitMix64(st)
        out.append([subj[gen.below(len(subj))] for _ in subj])
    return out


def relabelled(seed, r, comb, data_subj):
    """Assignment r (group A's subjects comb) among the subjects with data:
    the two lists of sub-indices, moved to the observed counts."""
    want = sum(GROUPS[s] == "A" for s in data_subj)
    side = [[k for k, s in enumerate(data_subj) if s in comb], [k for k, s in enumerate(data_subj) if s not in comb]]
    excess = len(side[0]) - want
    if excess:
        src, dst = (0, 1) if excess > 0 else (1, 0)
        prio = {k: SplitMix64(((seed ^ RELABEL_MIX) + r * N + data_subj[k]) & MASK64).next() for k in side[src]}
        moved = sorted(side[src], key=lambda k: (-prio[k], k))[:abs(excess)]
        side[src] = [k for k in side[src] if k not in moved]
        side[dst] = sorted(side[dst] + moved)
    return side


def shift_table(seed, n, T, N, K=1):
    g = SplitMix64(seed ^ SHIFT_MIX)
    out = np.zeros((N, n), int)
    for d in range(1, N):
        for u in range(n):
            out[d, u] = K + g.below(T - 2 * K + 1)
    return out


def voxel_series(data, idx):
    return np.array([d[idx] for d in data], np.float32)


def check_pairwise(bin_dir, work, summary):
    rng = np.random.default_rng(61)
    data, flat = flat_fixture(rng)
    tab = write_inputs(work, data, GROUPS)
    seed, B = 77, 200
    prefix = os.path.join(work, "flat_%s.nii" % summary)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-summary", summary, "-nboot", str(B), "-seed",
                      str(seed), "-nperm", "1000", "-exact", "-tail", "2sided"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    bad = 0
    want = "at 5 of 8 voxels, 2-4 subjects of a condition had no data"
    if want not in r.stderr or "'Subjects without data at a voxel'" not in r.stderr:
        print("the warning should say '%s' and name the account's section:" % want, r.stderr[-900:])
        bad += 1
    shared_draws = boot_table(N, B, seed, [0 if g == "A" else 1 for g in GROUPS])
    vox = list(np.ndindex(SHAPE))
    combs = list(itertools.combinations(range(N), 7))
    stats, nulls, valid = [], [], []
    for idx in vox:
        series = voxel_series(data, idx)
        kept = [[s for s in mem if s not in flat[idx]] for mem in MEMBERS]
        isc = []
        for g in range(2):
            v, n_pairs = group_isc(series, kept[g], "pairwise", "pearson", summary) if len(kept[g]) >= 2 \
                else (np.nan, 0)
            isc.append(v)
            got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            if not (np.isnan(v) and np.isnan(got[0]) or abs(got[0] - v) <= 2e-5) or got[1] != n_pairs:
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
            if not all((np.isnan(w) and np.isnan(x)) or abs(x - w) <= 5e-5 for x, w in zip(got, (lo, hi))):
                print(summary, "voxel", idx, "group", g, "limits", got, "want", (lo, hi))
                bad += 1
        d = isc[0] - isc[1]
        if not (np.isnan(d) and np.isnan(out[idx + (4,)]) or abs(out[idx + (4,)] - d) <= 4e-5):
            print(summary, "voxel", idx, "difference", out[idx + (4,)], "want", d)
            bad += 1
        data_subj = [s for s in range(N) if s not in flat[idx]]
        sub = series[data_subj]
        obs = [[k for k, s in enumerate(data_subj) if GROUPS[s] == h] for h in "AB"]
        ok = min(len(obs[0]), len(obs[1])) >= 3
        valid.append(ok)
        if not ok:
            stats.append(0.0)
            nulls.append([0.0] * len(combs))
            continue
        stats.append(so.group_z(sub, obs[0], obs[1], "pairwise", summary))
        nulls.append([so.group_z(sub, *relabelled(seed, r, set(c), data_subj), "pairwise", summary)
                      for r, c in enumerate(combs)])
    # where group B keeps one subject with data there is no statistic: NaN, not p 1
    bad = compare_family(out, vox, 9, ("P", "Z", "Q", "PFWE", "ZFWE"),
                         family_expect(stats, nulls, "2sided", valid, [not v for v in valid]), bad, summary + " perm")
    return bad + check_temporal(bin_dir, work, summary, data, flat, tab)


def check_temporal(bin_dir, work, summary, data, flat, tab):
    """-temporal_null timeshift over the subjects with data (one-sided)."""
    seed, K = 91, 20
    prefix = os.path.join(work, "flat_t_%s.nii" % summary)
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-summary", summary, "-seed", str(seed),
                  "-temporal_null", "timeshift", "-nnull", str(K), "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    shifts = shift_table(seed, N, T, K)
    vox = list(np.ndindex(SHAPE))
    stats, nulls, valid = [[], []], [[], []], [[], []]
    for idx in vox:
        series = voxel_series(data, idx)
        for g, mem in enumerate(MEMBERS):
            kept = [s for s in mem if s not in flat[idx]]
            row = [group_isc(np.array([np.roll(series[s], -shifts[k, s]) for s in range(N)], np.float32), kept,
                             "pairwise", "pearson", summary)[0] if len(kept) >= 2 else np.nan for k in range(K)]
            ok = bool(np.all(np.isfinite(row)))
            valid[g].append(ok)
            stats[g].append(row[0] if ok else 0.0)
            nulls[g].append(row if ok else [0.0] * K)
    # a group without an estimate (one subject with data) has no test: NaN
    expect = family_expect(stats[0] + stats[1], nulls[0] + nulls[1], "1sided", valid[0] + valid[1],
                           [not v for v in valid[0] + valid[1]])
    bad = 0
    for g in range(2):
        part = [x[g * len(vox):(g + 1) * len(vox)] for x in expect]
        bad = compare_family(out, vox, 5 + 5 * g, ("TP", "TZ", "TQ", "TPFWE", "TZFWE"), part, bad,
                             "%s temporal %s" % (summary, "AB"[g]))
    return bad


def check_regions(bin_dir, work):
    """-atlas and -edges where a region holds no data in subjects 0 and 1
    (the four voxels of their zeros): the region table's and the edge
    table's pairwise median ISC and N over the subjects with data."""
    rng = np.random.default_rng(61)
    data, _ = flat_fixture(rng)
    tab = write_inputs(work, data, GROUPS)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:2] = 1  # the voxels where subjects 0 and 1 hold zeros
    atlas[2] = 2
    atlas[3] = 3
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    prefix = os.path.join(work, "regions")
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-overwrite", "-atlas",
                  os.path.join(work, "atlas.nii"), "-edges", "-quiet"])
    z = []  # each region's mean series per subject, z-scored (sample s.d.; 0 throughout where it is flat)
    for lab in (1, 2, 3):
        ser = np.array([np.asarray(d[atlas == lab], np.float64).mean(0) for d in data])
        sd = ser.std(1, ddof=1, keepdims=True)
        z.append(np.where(sd > 0, (ser - ser.mean(1, keepdims=True)) / np.where(sd > 0, sd, 1), 0).astype(np.float32))
    bad = 0
    rows = [ln.split() for ln in open(prefix + ".roi.1D").read().splitlines()[1:]]
    for f in rows:
        k, g = int(f[1]) - 1, "AB".index(f[3])
        v, n_pairs = group_isc(z[k], MEMBERS[g], "pairwise", "pearson", "median")
        if abs(float(f[4]) - v) > 3e-5 or int(f[5]) != n_pairs:
            print("region row", f[:6], "want", v, n_pairs)
            bad += 1
    rows = [ln.split() for ln in open(prefix + ".edge.1D").read().splitlines()[1:]]
    for f in rows:
        i, j, g = int(f[2]) - 1, int(f[3]) - 1, "AB".index(f[1])
        e = (z[i] * z[j]).astype(np.float32)
        v, n_pairs = group_isc(e, MEMBERS[g], "pairwise", "pearson", "median")
        if abs(float(f[6]) - v) > 3e-5 or int(f[7]) != n_pairs:
            print("edge row", f[:8], "want", v, n_pairs)
            bad += 1
    if len(rows) != 6:
        print("edge rows", len(rows))
        bad += 1
    return bad


def check_no_estimate(bin_dir, work):
    """-edges with its null, -edges_matrix and -edges_rss where four of
    group B's five subjects hold zeros everywhere: B's node, edge and
    amplitude ISC cannot be formed, so they are NaN with N 0 and their
    tests NaN (never P 1, a test that found nothing); group A's rows stay
    numpy's, and B's cells take no part in the edge family's maxima (A's
    PFWE equals the family of A's cells alone)."""
    rng = np.random.default_rng(67)
    data, _ = flat_fixture(rng)
    for s in (7, 8, 9, 10):
        data[s][...] = 0.0
    tab = write_inputs(work, data, GROUPS)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:2], atlas[2], atlas[3] = 1, 2, 3
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas_ne.nii"))
    prefix = os.path.join(work, "noest")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix + ".nii", "-overwrite", "-atlas",
                      os.path.join(work, "atlas_ne.nii"), "-edges", "-edges_nnull", "20", "-edges_matrix",
                      "-edges_rss", "-seed", "3"])
    bad = 0
    if "edge group estimates were invalid and stored as NaN, their tests too" not in r.stderr:
        print("the edge warning should say NaN:", r.stderr[-600:])
        bad += 1
    rows = [ln.split() for ln in open(prefix + ".edge.1D").read().splitlines()[1:]]
    a_rows = [f for f in rows if f[1] == "A"]
    for f in rows:
        vals = [float(v) for v in f[6:]]
        if f[1] == "B":
            if not (np.isnan(vals[0]) and vals[1] == 0 and all(np.isnan(v) for v in vals[2:])):
                print("group B edge row without an estimate", f, "want ISC, nodes, NullMean .. ZFWE NaN and N 0")
                bad += 1
        elif not all(np.isfinite(vals)) or not 0 < vals[6] <= 1:
            print("group A edge row", f)
            bad += 1
    # A's cells alone make the family: a run of A's subjects alone (the same draws) gives A's P and PFWE
    os.makedirs(os.path.join(work, "only_a"), exist_ok=True)
    tab_a = write_inputs(os.path.join(work, "only_a"), data[:7], None)
    run(bin_dir, ["-dataTable", "@" + tab_a, "-prefix", prefix + "_a.nii", "-overwrite", "-atlas",
                  os.path.join(work, "atlas_ne.nii"), "-edges", "-edges_nnull", "20", "-seed", "3", "-quiet"])
    alone = [ln.split() for ln in open(prefix + "_a.edge.1D").read().splitlines()[1:]]
    if [f[6:] for f in alone] != [f[6:] for f in a_rows]:
        print("group A's edge rows differ from a run of A alone (B's cells in the family?)", a_rows, alone)
        bad += 1
    mname = prefix + "_edge_B.netcc"
    text = open(mname).read()
    for title in ("CC", "FZ", "EX", "P", "PFWE"):
        block = text.split("# %s\n" % title)[1].splitlines()[:3]
        m = np.array([[float(v) for v in ln.split()] for ln in block])
        off = m[~np.eye(3, dtype=bool)]
        if not np.all(np.isnan(off)):
            print("netcc", title, "off the diagonal should be NaN for group B:", m)
            bad += 1
        if title in ("CC", "FZ") and not np.all(np.isnan(np.diag(m))):
            print("netcc", title, "diagonal (node ISC) should be NaN for group B:", m)
            bad += 1
    frames = [ln.split() for ln in open(prefix + ".frames.1D").read().splitlines()]
    head = frames[0]
    for f in frames[1:]:
        got = {k: float(f[head.index(k)]) for k in ("RSS_ISC", "RSS_N", "RSS_NullMean", "RSS_P")}
        if f[1] == "B" and not (np.isnan(got["RSS_ISC"]) and got["RSS_N"] == 0 and np.isnan(got["RSS_NullMean"])
                                and np.isnan(got["RSS_P"])):
            print("group B frame row without an estimate", f, "want RSS_ISC, RSS_NullMean, RSS_P NaN and N 0")
            bad += 1
            break
        if f[1] == "A" and not (np.isfinite(got["RSS_ISC"]) and got["RSS_N"] == 21 and 0 < got["RSS_P"] <= 1):
            print("group A frame row", f)
            bad += 1
            break
    return bad


def check_boot_size(bin_dir, work):
    """The -nboot size warning judges the fewest subjects with data among
    the voxels whose limits were formed, quoting that count's measured row:
    one group whose design size passes the measured size, some voxels where
    subjects hold zeros (two of them down to a count below it, one down to
    too few for any limits, which is not counted)."""
    bad = 0
    # estimator, summary, subjects, flat subjects at voxels 0 and 1, at voxel 2, the measured size, the row quoted
    cases = [("pairwise", "median", 8, 3, 5, 6, "at 5 subjects as few as 0.82 held it"),
             ("loo", "fisher_mean", 13, 7, 11, 12, "at 6 subjects as few as 0.86 held it")]
    for method, summary, n, few, many, size, quote in cases:
        rng = np.random.default_rng(n)
        shared = rng.standard_normal((2, 2, 1, T))
        data = [(0.8 * shared + rng.standard_normal((2, 2, 1, T))).astype(np.float32) for _ in range(n)]
        for s in range(few):
            data[s][0, 0, 0] = data[s][1, 0, 0] = 0.0
        for s in range(many):
            data[s][0, 1, 0] = 0.0
        d = os.path.join(work, "bootsize_" + method)
        os.makedirs(d, exist_ok=True)
        tab = write_inputs(d, data, None)
        r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", os.path.join(d, "out.nii"), "-overwrite", "-isc_method",
                          method, "-summary", summary, "-nboot", "200", "-seed", "9"])
        said = " ".join(r.stderr.split())
        want = ("only from %d subjects; where subjects without data took no part, a group kept as few as %d subjects "
                "with data (at 2 of 3 voxels with limits, fewer than %d; %s)") % (size, n - few, size, quote)
        if want not in said:
            print(method, summary, "the warning should say '%s':" % want, said[-900:])
            bad += 1
        out = np.asarray(nib.load(os.path.join(d, "out.nii")).get_fdata()).reshape((2, 2, 1, -1))
        if not np.all(np.isnan(out[0, 1, 0, 2:4])) or not np.all(np.isfinite(out[1, 0, 0, 2:4])):
            print(method, summary, "limits with too few subjects with data should be NaN, the others finite:",
                  out[0, 1, 0, 2:4], out[1, 0, 0, 2:4])
            bad += 1
        if "this group has %d" % n in said:
            print(method, summary, "the design's size passes the measured one, yet it was warned of")
            bad += 1
    return bad


def check_contrast(bin_dir, work):
    """-condition_contrast with the exact sign flips, one group of 7, where
    subject 0 has no data in one condition at one voxel: each condition's
    ISC over its subjects with data, the contrast and its swaps over the
    subjects with data in both (dravik_studentised_oracle.py)."""
    rng = np.random.default_rng(81)
    n, conds, shape, T = 7, ["movie", "rest"], (2, 1, 1), 20
    shared = {c: rng.standard_normal(shape + (T,)) for c in conds}
    data = {}
    tab = os.path.join(work, "cond.txt")
    with open(tab, "w") as f:
        f.write("Subj Condition InputFile\n")
        for s in range(n):
            for c in conds:
                d = ((0.9 if c == "movie" else 0.5) * shared[c] + rng.standard_normal(shape + (T,))).astype(np.float32)
                if s == 0 and c == "rest":
                    d[0, 0, 0] = 0.0
                name = os.path.join(work, "c%d_%s.nii" % (s, c))
                nib.save(nib.Nifti1Image(d, np.eye(4)), name)
                data[(s, c)] = d
                f.write("sub%d %s %s\n" % (s, c, name))
    prefix = os.path.join(work, "cond.nii")
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-condition_contrast", "movie", "rest",
                  "-condition_exact", "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    patterns = [{i for i in range(n) if (r >> i) & 1} for r in range(2 ** n)]
    vox = list(np.ndindex(shape))
    stats, nulls, bad = [], [], 0
    for idx in vox:
        s1 = np.array([data[(s, "movie")][idx] for s in range(n)], np.float32)
        s2 = np.array([data[(s, "rest")][idx] for s in range(n)], np.float32)
        both = [s for s in range(n) if np.ptp(s1[s]) > 0 and np.ptp(s2[s]) > 0]
        for k, ser in enumerate((s1, s2)):
            v, n_pairs = group_isc(ser, list(range(n)), "pairwise", "pearson", "median")
            if abs(out[idx + (2 * k,)] - v) > 2e-5 or out[idx + (2 * k + 1,)] != n_pairs:
                print("condition", k, idx, "ISC, N", out[idx + (2 * k,)], out[idx + (2 * k + 1,)], "want", v, n_pairs)
                bad += 1
        want = np.float32(group_isc(s1, both, "pairwise", "pearson", "median")[0]) - \
            np.float32(group_isc(s2, both, "pairwise", "pearson", "median")[0])
        if abs(out[idx + (4,)] - want) > 4e-5:
            print("contrast", idx, out[idx + (4,)], "want", want)
            bad += 1
        with np.errstate(invalid="ignore"):  # the flat series' row of the oracle's matrix, not used
            parts = so.swap_parts(s1, s2, both, "pairwise", "median")
        row = []
        for sw in patterns:
            st, var, df = so.swap_stat(parts, sw)
            row.append(so.wallace(st / np.sqrt(var), df))
        stats.append(row[0])
        nulls.append(row)
    return compare_family(out, vox, 5, ("CP", "CZ", "CQ", "CPFWE", "CZFWE"), family_expect(stats, nulls, "2sided"),
                          bad, "contrast")


def check_common(bin_dir, work):
    rng = np.random.default_rng(71)
    shape, n = (2, 2, 1), 6
    shared = rng.standard_normal(shape + (T,))
    data = [(0.8 * shared + rng.standard_normal(shape + (T,))).astype(np.float32) for _ in range(n)]
    data[3][0, 0, 0] = np.nan              # no finite value: no data here
    data[4][1, 0, 0, 0::2] = np.nan        # together with subject 5, no time point in common
    data[5][1, 0, 0, 1::2] = np.nan
    tab = write_inputs(work, data, None)
    prefix = os.path.join(work, "common.nii")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-missing", "common", "-nboot", "100", "-seed",
                      "5"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    bad = 0
    for idx in np.ndindex(shape):
        series = voxel_series(data, idx)
        if idx == (1, 0, 0):
            got = out[idx + (0,)], out[idx + (1,)], out[idx + (2,)], out[idx + (3,)]
            if not (np.isnan(got[0]) and got[1] == 0 and np.isnan(got[2]) and np.isnan(got[3])):
                print("a voxel without 3 common time points: ISC, N, limits", got, "want NaN, 0, NaN, NaN")
                bad += 1
            continue
        kept = [s for s in range(n) if np.any(np.isfinite(series[s]))]
        v, n_pairs = group_isc(series[:, np.all(np.isfinite(series[kept]), axis=0)], kept, "pairwise", "pearson",
                               "median")
        if abs(out[idx + (0,)] - v) > 2e-5 or out[idx + (1,)] != n_pairs:
            print("-missing common voxel", idx, "ISC, N", out[idx + (0,)], out[idx + (1,)], "want", v, n_pairs)
            bad += 1
    if "group estimates were invalid and stored as NaN, their -nboot limits too" not in r.stderr:
        print("the warning should name the limits:", r.stderr[-600:])
        bad += 1
    return bad


def main():
    bin_dir, work, case = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    if case == "pairwise":
        bad = check_pairwise(bin_dir, work, "median") + check_pairwise(bin_dir, work, "fisher_mean") + \
            check_regions(bin_dir, work) + check_no_estimate(bin_dir, work) + check_boot_size(bin_dir, work) + \
            check_contrast(bin_dir, work)
    elif case == "common":
        bad = check_common(bin_dir, work)
    else:
        raise SystemExit(__doc__)
    if bad:
        raise SystemExit("FAIL %d value(s) differ" % bad)


if __name__ == "__main__":
    main()
