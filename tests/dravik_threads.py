#!/usr/bin/python3
"""Dravik gives the same bytes at 1 and at 8 threads (loading, unit loop,
permutations, swaps, both temporal nulls, dropped non-finite points under a
mask), and its leave-one-out ISC
equals, bit for bit, the others' mean summed in member order followed by
the double-sum Pearson correlation, also for series whose values span too
many binary orders for the sums to be exact."""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np

BIN, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)


def run(args, threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    r = subprocess.run([os.path.join(BIN, "Dravik")] + args + ["-quiet", "-progress", "off"], capture_output=True,
                       text=True, env=env)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Dravik failed with status %d: %s" % (r.returncode, " ".join(args)))


def write(name, data, groups, conds=None, ext=".nii.gz"):
    rows = []
    for s, d in enumerate(data):
        for c, dc in enumerate(d if conds else [d]):
            f = os.path.join(WORK, "%s_s%d_c%d%s" % (name, s, c, ext))
            nib.save(nib.Nifti1Image(dc, np.eye(4)), f)
            rows.append("sub%d %s%s%s" % (s, groups[s] + " " if groups else "", conds[c] + " " if conds else "", f))
    tab = os.path.join(WORK, name + ".txt")
    with open(tab, "w") as fh:
        fh.write("Subj " + ("Group " if groups else "") + ("Condition " if conds else "") + "InputFile\n")
        fh.write("\n".join(rows) + "\n")
    return tab


rng = np.random.default_rng(77)
shape, T, n = (5, 4, 3), 40, 8
shared = rng.standard_normal(shape + (T,))
data = [(0.5 * shared + rng.standard_normal(shape + (T,))).astype(np.float32) for _ in range(n)]
groups = ["A"] * 4 + ["B"] * 4
tab = write("two", data, groups)
cdata = [[(0.5 * shared + rng.standard_normal(shape + (T,))).astype(np.float32) for _ in range(2)] for _ in range(n)]
ctab = write("cond", cdata, None, ["movie", "rest"])
# Gaps: a NaN and an infinity at two voxels (dropped under -missing common,
# so those units take the one-unit path beside the eight-unit one) and a
# mask leaving out scattered voxels.
gdata = [d.copy() for d in data]
gdata[2][1, 1, 1, 5] = np.nan
gdata[5][2, 0, 0, 0] = np.inf
gtab = write("gaps", gdata, groups, ext=".nii")
gmask = np.ones(shape, np.uint8)
gmask[0, 1, 2] = gmask[3, 2, 0] = gmask[4, 3, 1] = 0
maskfile = os.path.join(WORK, "gaps_mask.nii")
nib.save(nib.Nifti1Image(gmask, np.eye(4)), maskfile)
cases = {
    "gaps_pearson": ["-dataTable", "@" + gtab, "-missing", "common", "-nperm", "100"],
    "gaps_spearman": ["-dataTable", "@" + gtab, "-missing", "common", "-correlation", "spearman", "-nperm", "100",
                      "-mask", maskfile],
    "gaps_loo": ["-dataTable", "@" + gtab, "-missing", "common", "-isc_method", "loo", "-mask", maskfile],
    "perm_median": ["-dataTable", "@" + tab, "-nperm", "300", "-nboot", "100"],
    "perm_fisher": ["-dataTable", "@" + tab, "-nperm", "300", "-summary", "fisher_mean"],
    "loo_perm": ["-dataTable", "@" + tab, "-isc_method", "loo", "-nperm", "50"],
    "shift": ["-dataTable", "@" + tab, "-temporal_null", "timeshift", "-nnull", "100"],
    "shift_loo": ["-dataTable", "@" + tab, "-isc_method", "loo", "-temporal_null", "timeshift", "-nnull", "40"],
    "phase": ["-dataTable", "@" + tab, "-temporal_null", "phase", "-nnull", "100"],
    "swaps": ["-dataTable", "@" + ctab, "-condition_contrast", "movie", "rest", "-ncondperm", "200"],
}
for name, args in cases.items():
    out = {}
    for nt in (1, 8):
        prefix = os.path.join(WORK, "%s_%d.nii" % (name, nt))
        run(args + ["-prefix", prefix], nt)
        out[nt] = np.asarray(nib.load(prefix).dataobj)
    if out[1].tobytes() != out[8].tobytes():
        raise SystemExit("%s: 1 and 8 threads give different values" % name)

# Leave-one-out against the member-order sums, one group of 6.  Voxel 0 holds
# ordinary values; voxel 1 values spread over 120 binary orders (its sums
# round, so their order shows).
m = 6
loo = [rng.standard_normal((2, 2, 1, T)).astype(np.float32) for _ in range(m)]
for s in range(m):
    loo[s][1, 0, 0, :] *= np.exp2(rng.integers(-60, 60, T)).astype(np.float32)
tab1 = write("loo", loo, None)
prefix = os.path.join(WORK, "loo_map.nii")
run(["-dataTable", "@" + tab1, "-isc_method", "loo", "-prefix", prefix], 3)
got = np.asarray(nib.load(prefix).dataobj).reshape(2, 2, -1)[:, 0, 0]  # ISC brick


def dsum_corr(x, y):
    x, y = x.astype(np.float64), y.astype(np.float64)
    mx, my = np.cumsum(x)[-1] / len(x), np.cumsum(y)[-1] / len(y)
    dx, dy = x - mx, y - my
    r = np.cumsum(dx * dy)[-1] / np.sqrt(np.cumsum(dx * dx)[-1] * np.cumsum(dy * dy)[-1])
    return np.float32(min(1.0, max(-1.0, r)))


for v in range(2):
    series = [loo[s][v, 0, 0, :] for s in range(m)]
    rs = []
    for i in range(m):
        tot = np.zeros(T)
        for k in range(m):
            if k != i:
                tot = tot + series[k].astype(np.float64)
        rs.append(dsum_corr(series[i], (tot / (m - 1)).astype(np.float32)))
    rs.sort()
    want = np.float32((rs[m // 2 - 1] + rs[m // 2]) * np.float32(0.5))
    if got[v].tobytes() != want.tobytes():
        raise SystemExit("leave-one-out voxel %d: %r, member-order sums give %r" % (v, got[v], want))
print("ok")
