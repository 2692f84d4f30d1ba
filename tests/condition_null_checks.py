"""Fixtures and an independent numpy reading of the checks that the
condition nulls make of themselves (Quorrel's -classic_null conditions,
Oskern's -temporal_null conditions): the test of equal noise across
conditions and the number of distinct relabellings of a model.

  quorrel DIR    run-wise tables of 12 subjects, 4 runs, 8 conditions over
                 two ROIs of 20 voxels: unequal.txt (the second half of the
                 conditions with 4 times the noise variance), equal.txt;
                 kbrick.txt, one 8-brick dataset a subject (no noise to
                 see), the same unequal patterns; six.txt, 6 conditions,
                 with the 3-v-3 model half.1D and the graded model grad.1D
  oskern DIR     observation tables of 10 subjects, 8 conditions, 3 windows
                 of 6 features: xn_unequal.txt, xn_equal.txt (crossnobis, 3
                 partitions), tr_unequal.txt (corr, 3 trials a condition),
                 one.txt (one observation a condition); six.txt with 6
                 conditions, half.1D and mc6.txt; nb.txt, two
                 neighbourhoods of 3 features
  noise DIR TABLE ERR quorrel|oskern [NEIGHBORHOODS]
                 compares the warning in ERR (stderr of a run) with this
                 reading of the data: the locations that reject (at 0.001
                 over those tested) and the median of their ratios; a
                 quoted design must be the row of condition_null_rows.inc
                 nearest to it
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
    head = "Subj Observation Condition Partition InputFile"
    designs = (("xn_unequal", 8, 4.0, 3, True), ("xn_equal", 8, 1.0, 3, True), ("tr_unequal", 8, 4.0, 3, False),
               ("one", 8, 4.0, 1, False), ("six", 6, 1.0, 3, True))
    for name, K, ratio, reps, part in designs:
        sd = np.ones(K)
        sd[K // 2:] = np.sqrt(ratio)
        rows = [head]
        for s in range(S):
            truth = rng.standard_normal((K, T, F)) * 0.5
            for c in range(K):
                for r in range(reps):
                    f = "obs/%s_s%02d_c%d_%d.1D" % (name, s, c, r)
                    write_1d(os.path.join(d, f), truth[c] + rng.standard_normal((T, F)) * sd[c])
                    rows.append("s%02d o%d_%d c%d %s %s" % (s, c, r, c, "p%d" % r if part else "p0", f))
        with open(os.path.join(d, name + ".txt"), "w") as f:
            f.write("\n".join(rows) + "\n")


# ------------------------------------------------------------ the oracle
def two_way(y):
    """F test of the columns of y (subjects x conditions) and the ratio."""
    n, K = y.shape
    col = y.mean(0)
    e = y - y.mean(1, keepdims=True) - col[None, :] + y.mean()
    F = n * ((col - col.mean()) ** 2).sum() / (K - 1) / ((e ** 2).sum() / ((K - 1) * (n - 1)))
    return stats.f.sf(F, K - 1, (K - 1) * (n - 1)), float(np.exp(col.max() - col.min()))


def quorrel_noise(d, table):
    import nibabel as nib
    rows = [ln.split() for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()]
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    subs = sorted(set(r[0] for r in rows), key=[r[0] for r in rows].index)
    labels = [lab for lab in np.unique(atlas) if lab > 0]
    y = []
    for s in subs:
        x = np.array([np.asarray(nib.load(os.path.join(d, r[2])).dataobj, np.float64) for r in rows if r[0] == s])
        y.append([np.log(x[:, atlas == lab, :].var(0, ddof=1).mean(0)) for lab in labels])
    y = np.array(y)  # subjects x locations x conditions
    return [two_way(y[:, k, :]) for k in range(y.shape[1])]


def oskern_noise(d, table, nbfile=None):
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
        out.append(two_way(np.array(y)))
    return out


def inc_rows():
    path = os.path.join(os.environ.get("ORNU_SOURCE_ROOT", "."), "analysis", "condition_null_rows.inc")
    rows = []
    for ln in open(path):
        m = re.match(r"\s*\{([^}]*)\}", ln)
        if m:
            v = [x.strip().rstrip("f") for x in m.group(1).split(",")]
            rows.append([int(v[0]), int(v[1]), int(v[2])] + [float(x) for x in v[3:9]] + [int(v[9])])
    return rows


def nearest(program, S, K, ratio):
    best, bd = None, np.inf
    for r in inc_rows():
        if r[0] != program or not r[3] > 1.0:
            continue
        dd = abs(np.log(r[1] / S)) + abs(np.log(r[2] / K)) + abs(np.log(r[4] / max(ratio, 1.0)))
        if dd < bd - 1e-12:
            best, bd = r, dd
    return best


def noise(d, table, err, prog, nbfile=None):
    res = quorrel_noise(d, table) if prog == "quorrel" else oskern_noise(d, table, nbfile)
    cut = 0.001 / len(res)
    hit = [r for p, r in res if p <= cut]
    text = open(err).read()
    flat = " ".join(text.split())
    found = re.findall(r"the conditions' noise differs at (\d+) of (\d+) [A-Za-z ]+? tested \(the noisiest condition's"
                       r" variance ([0-9.]+)", flat)
    if not hit:
        if found or "noise differs" in text:
            raise SystemExit("FAIL %s: warned where numpy's test does not reject (p %s)" % (table, [p for p, _ in res]))
        return
    if len(found) != 1:
        raise SystemExit("FAIL %s: want one warning at %d of %d locations, got %r\n%s" % (table, len(hit), len(res),
                                                                                        found, text))
    n, of, ratio = int(found[0][0]), int(found[0][1]), float(found[0][2])
    want = float(np.median(hit))
    if (n, of) != (len(hit), len(res)) or abs(ratio - want) > 0.006:
        raise SystemExit("FAIL %s: warning says %d of %d, ratio %.2f; numpy %d of %d, ratio %.4f" % (
            table, n, of, ratio, len(hit), len(res), want))
    S = len(set(ln.split()[0] for ln in open(os.path.join(d, table)).read().splitlines()[1:] if ln.strip()))
    K = 8
    # Oskern's rows by its metric: crossnobis, or the ordinary ones.
    kind = 0 if prog == "quorrel" else 1 if "xn_" in table else 2
    row = nearest(kind, S, K, ratio)
    if row is not None:
        q = "At the nearest measured design (%d subjects, %d conditions, the noisier half's variance %g times" % (
            row[1], row[2], row[3])
        rates = "in up to %.3f of true-null tests" % row[5]
        if " ".join(q.split()) not in flat or rates not in flat:
            raise SystemExit("FAIL %s: the warning does not quote the nearest row %r:\n%s" % (table, row, text))
        # The sign flips are advised where they held there, else equal noise.
        advice = "Use the default sign flips" if row[7] <= 0.06 and row[8] <= 0.075 else "lean on equal noise there as well"
        if advice not in flat:
            raise SystemExit("FAIL %s: want %r after the row %r:\n%s" % (table, advice, row, text))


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
        noise(*sys.argv[2:7])
    elif cmd == "distinct":
        distinct(int(sys.argv[2]), sys.argv[3])
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
