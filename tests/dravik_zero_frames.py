#!/usr/bin/python3
"""Dravik where values hold no data one by one: volumes scrubbed for
motion and given as zeros (every voxel of the mask 0 at one to three
frames), exact zeros standing out of a series (a short series at a
baseline, float data about 0), with the same rule under -nboot, -nperm and
loo.  Each map equals numpy's over the values with data: the time points a
voxel keeps (the points without data of the series that stay leave every
series there, as -missing common leaves non-finite ones; a series whose
points without data are many enough leaves the voxel instead), ValidTR
holds each voxel's count, and the run warns once with the counts and the
remedies.  -zcensor keeps its meaning (the all-zero time points leave every
series at every voxel).  -save_pairwise writes NaN for a pair of a subject
without data at a voxel (it wrote 0, a pair without synchrony), and each
other pair's Fisher z over the voxel's time points.

Cases (usage: dravik_zero_frames.py BIN WORKDIR CASE):
  volumes   12 subjects (7 in group A, 5 in B), 120 frames of float data
            about 0, 8 voxels: subject 3 zero-filled at frames 10 and 50-52,
            subject 8 at frame 100; at one voxel subject 5 holds two exact
            zeros; at another subject 9 holds zeros over half the run (it
            leaves the voxel).  Pairwise (median, Fisher mean) ISC, N, the
            group difference, the exact -nperm family, -nboot limits and
            ValidTR; loo ISC and N; the pair maps; -zcensor.
  short     15 frames at a baseline of 50 (int16 values of s.d. 1): 4 of 20
            subjects with 5 of their frames zero at half the voxels (they
            leave those voxels); -nboot limits and ISC over the subjects
            with data; the same zeros found in the store of -float16.
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np

from dravik_data_subjects import GROUPS, MEMBERS, N, data_draws, relabelled
from dravik_oracle import boot_limits, compare_family, family_expect, group_isc, run, write_inputs
from oracle_common import boot_table
import dravik_studentised_oracle as so

SHAPE, T = (4, 2, 1), 120
VOXELS = list(np.ndindex(SHAPE))
# Whole volumes zero (subject: frames), and values zero at one voxel (voxel: [(subject, frames)]).
VOLUMES = {3: [10, 50, 51, 52], 8: [100]}
AT_VOXEL = {(1, 0, 0): [(5, [30, 77])], (2, 1, 0): [(9, list(range(20, 80)))]}


def make_data(rng):
    shared = rng.standard_normal(SHAPE + (T,))
    data = [(0.8 * shared + rng.standard_normal(SHAPE + (T,))).astype(np.float32) for _ in range(N)]
    for s, frames in VOLUMES.items():
        data[s][..., frames] = 0.0
    for idx, items in AT_VOXEL.items():
        for s, frames in items:
            data[s][idx + (frames,)] = 0.0
    return data


def kept(idx, n=N, t=T):
    """The subjects and frames the rule keeps at a voxel: the series with
    points without data leave in the order of those points (most first,
    then by subject) for as long as that keeps more values (subjects times
    shared frames)."""
    miss = [set(VOLUMES.get(s, [])) for s in range(n)]
    for s, frames in AT_VOXEL.get(idx, []):
        miss[s] |= set(frames)
    cand = sorted((s for s in range(n) if miss[s]), key=lambda s: (-len(miss[s]), s))
    best, best_j = -1, 0
    for j in range(len(cand) + 1):
        gone = set().union(*(miss[s] for s in cand[j:]))
        cells = (n - j) * (t - len(gone))
        if cells > best:
            best, best_j = cells, j
    out = set(cand[:best_j])
    gone = set().union(*(miss[s] for s in cand[best_j:]))
    return [s for s in range(n) if s not in out], [f for f in range(t) if f not in gone]


def close(got, want, tol):
    return (np.isnan(want) and np.isnan(got)) or abs(got - want) <= tol


def check_volumes(bin_dir, work, summary):
    data = make_data(np.random.default_rng(165))
    tab = write_inputs(work, data, GROUPS)
    seed, B = 31, 200
    prefix = os.path.join(work, "frames_%s.nii" % summary)
    pairs = os.path.join(work, "pairs_%s.nii" % summary)
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-summary", summary, "-nboot", str(B),
                      "-seed", str(seed), "-nperm", "1000", "-exact", "-tail", "2sided", "-save_pairwise", pairs])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    said = " ".join(r.stderr.split())
    bad = 0
    for want in ("5 volumes of 2 datasets were zero throughout the mask",
                 "their time points held no data for their subject at every voxel",
                 "At 8 of 8 voxels, 18 subject series held 102 values without data",
                 "1 such series took no part there, as a subject without data",
                 "at 8 voxels their 5-7 time points left every series there instead",
                 "code them as NaN and use -missing common, or give volumes without data as zeros and use -zcensor",
                 "113-115 retained time points (each unit's count in ValidTR)"):
        if want not in said:
            print(summary, "the warning should say '%s':" % want, said[-1800:])
            bad += 1
    if said.count("Subjects without data at a voxel") != 1:
        print(summary, "one warning on data, not", said.count("Subjects without data at a voxel"))
        bad += 1
    shared_draws = boot_table(N, B, seed, [0 if g == "A" else 1 for g in GROUPS])
    combs = list(itertools.combinations(range(N), 7))
    pm = np.asarray(nib.load(pairs).get_fdata(), np.float64).reshape(SHAPE + (-1,)) \
        if os.path.exists(pairs) else None
    stats, nulls, valid = [], [], []
    for idx in VOXELS:
        subj, frames = kept(idx)
        series = np.array([data[s][idx][frames] for s in range(N)], np.float32)
        members = [[s for s in mem if s in subj] for mem in MEMBERS]
        if out[idx + (out.shape[-1] - 1,)] != len(frames):
            print(summary, "ValidTR at", idx, out[idx + (out.shape[-1] - 1,)], "want", len(frames))
            bad += 1
        isc = []
        for g in range(2):
            v, n_pairs = group_isc(series, members[g], "pairwise", "pearson", summary)
            isc.append(v)
            got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            if not close(got[0], v, 2e-5) or got[1] != n_pairs:
                print(summary, "voxel", idx, "group", g, "ISC, N", got, "want", (v, n_pairs))
                bad += 1
            if len(members[g]) < len(MEMBERS[g]):
                lo, hi = boot_limits(series, members[g], None, "pairwise", "pearson", summary, 0.05,
                                     lists=data_draws(seed, g, members[g], B))
            else:
                lo, hi = boot_limits(series, members[g], shared_draws, "pairwise", "pearson", summary, 0.05)
            got = out[idx + (5 + 2 * g,)], out[idx + (6 + 2 * g,)]
            if not all(close(x, w, 5e-5) for x, w in zip(got, (lo, hi))):
                print(summary, "voxel", idx, "group", g, "limits", got, "want", (lo, hi))
                bad += 1
        if not close(out[idx + (4,)], isc[0] - isc[1], 4e-5):
            print(summary, "voxel", idx, "difference", out[idx + (4,)], "want", isc[0] - isc[1])
            bad += 1
        sub = series[subj]
        obs = [[k for k, s in enumerate(subj) if GROUPS[s] == h] for h in "AB"]
        valid.append(True)
        stats.append(so.group_z(sub, obs[0], obs[1], "pairwise", summary))
        nulls.append([so.group_z(sub, *relabelled(seed, r_, set(c), subj), "pairwise", summary)
                      for r_, c in enumerate(combs)])
        # Pair maps: NaN for a pair of a subject that took no part, else the Fisher z over the voxel's frames.
        p = 0
        for s1, s2 in itertools.combinations(range(N), 2):
            if s1 in subj and s2 in subj:
                want = np.arctanh(np.clip(np.corrcoef(series[s1].astype(np.float64), series[s2])[0, 1], -0.999999,
                                          0.999999))
            else:
                want = np.nan
            if pm is None or not close(pm[idx + (p,)], want, 5e-5):
                print(summary, "pair map", idx, (s1, s2), None if pm is None else pm[idx + (p,)], "want", want)
                bad += 1
                break
            p += 1
    bad = compare_family(out, VOXELS, 9, ("P", "Z", "Q", "PFWE", "ZFWE"),
                         family_expect(stats, nulls, "2sided", valid, [not v for v in valid]), bad, summary + " perm")
    return bad


def check_loo(bin_dir, work):
    data = make_data(np.random.default_rng(166))
    tab = write_inputs(work, data, GROUPS)
    prefix = os.path.join(work, "frames_loo.nii")
    run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-isc_method", "loo", "-quiet"])
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    bad = 0
    for idx in VOXELS:
        subj, frames = kept(idx)
        series = np.array([data[s][idx][frames] for s in range(N)], np.float32)
        for g in range(2):
            v, n_subj = group_isc(series, [s for s in MEMBERS[g] if s in subj], "loo", "pearson", "median")
            got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            if not close(got[0], v, 2e-5) or got[1] != n_subj:
                print("loo voxel", idx, "group", g, "ISC, N", got, "want", (v, n_subj))
                bad += 1
    return bad


def check_zcensor(bin_dir, work):
    """-zcensor: the 5 all-zero time points leave every series at every
    voxel (the two zeros of subject 5 and the half run of subject 9 are
    judged by the rule as before)."""
    data = make_data(np.random.default_rng(167))
    tab = write_inputs(work, data, GROUPS)
    prefix = os.path.join(work, "frames_z.nii")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-zcensor"])
    said = " ".join(r.stderr.split())
    bad = 0
    if "-zcensor found 5 all-zero time points; removed 5 and retained 115 of 120" not in said or \
            "were zero throughout the mask" in said:
        print("-zcensor should drop the 5 time points itself:", said[-1200:])
        bad += 1
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(SHAPE + (-1,))
    common = [f for f in range(T) if f not in {10, 50, 51, 52, 100}]
    for idx in VOXELS:
        miss = [set() for _ in range(N)]
        for s, frames in AT_VOXEL.get(idx, []):
            miss[s] |= set(frames)
        # at voxel (2, 1, 0) subject 9 leaves; at (1, 0, 0) subject 5's two zeros leave every series
        subj = [s for s in range(N) if len(miss[s]) < 10]
        frames = [f for f in common if not any(f in miss[s] for s in subj)]
        series = np.array([data[s][idx][frames] for s in range(N)], np.float32)
        for g in range(2):
            v, n_pairs = group_isc(series, [s for s in MEMBERS[g] if s in subj], "pairwise", "pearson", "median")
            got = out[idx + (2 * g,)], out[idx + (2 * g + 1,)]
            if not close(got[0], v, 2e-5) or got[1] != n_pairs:
                print("-zcensor voxel", idx, "group", g, "ISC, N", got, "want", (v, n_pairs))
                bad += 1
    return bad


def check_short(bin_dir, work):
    """15 frames at a baseline of 50, int16 values: 4 of 20 subjects zero
    at 5 frames at half of 40 voxels (they leave those voxels: leaving keeps
    more values than dropping 5 of 15 frames); -nboot limits over the 16
    with data, from each group's own draws."""
    rng = np.random.default_rng(168)
    n, t, shape = 20, 15, (8, 5, 1)
    shared = rng.standard_normal(shape + (t,))
    data = [np.rint(50 + 0.8 * shared + rng.standard_normal(shape + (t,))).astype(np.int16) for _ in range(n)]
    gaps = np.zeros(shape, bool)
    gaps[:4] = True
    for s in range(4):
        a = int(rng.integers(0, t - 4))
        data[s][:4, ..., a:a + 5] = 0
    names = []
    for s, d in enumerate(data):
        names.append(os.path.join(work, "short%d.nii" % s))
        nib.save(nib.Nifti1Image(d, np.eye(4)), names[-1])
    tab = os.path.join(work, "short.txt")
    with open(tab, "w") as f:
        f.write("Subj InputFile\n" + "".join("sub%d %s\n" % (s, nm) for s, nm in enumerate(names)))
    seed, B = 41, 200
    prefix = os.path.join(work, "short.nii")
    r = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", prefix, "-overwrite", "-nboot", str(B), "-seed", str(seed)])
    said = " ".join(r.stderr.split())
    bad = 0
    if "at 20 of 40 voxels, 80 subject series held 400 values without data" not in said or \
            "80 such series took no part there" not in said:
        print("short: the warning should give 20 voxels, 80 series, 400 values, all left out:", said[-1500:])
        bad += 1
    # The store of -float16 keeps the zeros exact: the same values without data are found.
    r16 = run(bin_dir, ["-dataTable", "@" + tab, "-prefix", os.path.join(work, "short16.nii"), "-overwrite",
                        "-float16"])
    if "at 20 of 40 voxels, 80 subject series held 400 values without data" not in " ".join(r16.stderr.split()):
        print("short -float16: the same 400 values without data:", " ".join(r16.stderr.split())[-1200:])
        bad += 1
    out = np.asarray(nib.load(prefix).get_fdata(), np.float64).reshape(shape + (-1,))
    draws = boot_table(n, B, seed, [0] * n)
    for idx in np.ndindex(shape):
        series = np.array([d[idx] for d in data], np.float32)
        mem = list(range(4, n)) if gaps[idx] else list(range(n))
        v, n_pairs = group_isc(series, mem, "pairwise", "pearson", "median")
        lo, hi = boot_limits(series, mem, None if gaps[idx] else draws, "pairwise", "pearson", "median", 0.05,
                             lists=data_draws(seed, 0, mem, B) if gaps[idx] else None)
        got = out[idx + (0,)], out[idx + (1,)], out[idx + (2,)], out[idx + (3,)]
        if not close(got[0], v, 2e-5) or got[1] != n_pairs or not close(got[2], lo, 5e-5) or not close(got[3], hi, 5e-5):
            print("short voxel", idx, "ISC, N, limits", got, "want", (v, n_pairs, lo, hi))
            bad += 1
    return bad


def main():
    bin_dir, work, case = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    if case == "volumes":
        bad = check_volumes(bin_dir, work, "median") + check_volumes(bin_dir, work, "fisher_mean") + \
            check_loo(bin_dir, work) + check_zcensor(bin_dir, work)
    elif case == "short":
        bad = check_short(bin_dir, work)
    else:
        raise SystemExit(__doc__)
    if bad:
        raise SystemExit("FAIL %d value(s) differ" % bad)


if __name__ == "__main__":
    main()
