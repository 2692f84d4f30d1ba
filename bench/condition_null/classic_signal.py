#!/usr/bin/python3
"""Quorrel's classic RSA on one estimate a condition (a K-brick dataset a
subject) whose conditions differ in strength at equal noise: how often the
default sign flips and -classic_null conditions reject models unrelated to
the conditions and models that part the strong conditions from the weak
ones, how often the run warns that the conditions' pattern variance
differs, and the rows the run quotes.

  classic_signal.py BINDIR --subjects S --data D [--amplitude A] [--neural M]
                    [--studies N] [--rois L] [--voxels V] [--nperm P]
                    [--jobs J] [--seed X]
      -> one line per null and model: the share of tests with p <= 0.05
         and its standard error (over the studies), the share of studies
         with a family-wise p <= 0.05 and its standard error, the share of
         runs that warned and the median ratio the warnings saw; a "row:"
         line (the rates the run quotes); and where the runs warned with a
         measured row, a "verify:" line: the quoted rates beside these
         measured ones, within two standard errors or not.
  classic_signal.py rows FILE...   -> the rows of
         programs/Quorrel/condition_signal_rows.inc from such outputs.

Every study draws new subjects: K = 8 conditions in L ROIs of V voxels, one
estimate a condition with unit noise.  --data:
  signal    each subject's conditions share one true pattern (standard
            deviation 1, new for every subject and ROI), the second half's
            scaled by A (1: equal signal);
  category  a real effect of equal expected strength: two prototypes a
            subject and ROI (standard deviation 1), each condition its
            category's prototype times 0.6 times the subject's gain
            (uniform on 0.25-1.75);
  category_fixed  the same with one pair of prototypes a ROI shared by
            every subject (a fixed stimulus whose two patterns differ in
            strength as drawn);
  noise     the second half's noise variance 4 times the rest's, each
            condition a true pattern of its own (standard deviation 0.5);
  noise_shared  the same noise, the true patterns of standard deviation 1
            sharing half their variance (a component common to the
            subject's conditions).
The models: half (the two halves, which the category designs hold), split
(the first six conditions against the last two, through the weak half),
and two of no relation to the conditions, drawn anew for every study:
unrelated (a symmetric matrix of uniform values) and shuffled (two groups
of four conditions drawn at random); the rows take the larger of these
two's rates.  The default sign flips and -classic_null conditions run on the
same files, -nperm P.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

LEVEL = 0.05 * (1 + 1e-6)
K = 8
MODELS = ("half", "split", "unrelated", "shuffled")
METRIC_ID = {"corr": 1, "cosine": 3, "euclid": 4}
WARN = "the conditions' pattern variance differs"
SEEN = re.compile(r"the largest condition's variance over the voxels ([0-9.]+) times")
RANGE = r"([0-9.]+(?: to [0-9.]+)?)"
QUOTE = re.compile(r"At the measured designs around this run \(([0-9]+(?: and [0-9]+)?) subjects, 8 conditions, the faint "
                   r"half's signal " + RANGE + r" of the rest's, whose warnings saw " + RANGE + r"\) .*? gave p <= 0.05 in " +
                   RANGE + r" of the tests of models unrelated to the conditions \(family-wise " + RANGE + r"\), and in " +
                   RANGE + r" of those of models that part the two halves \(family-wise " + RANGE + r"\)")


def span(text):
    """A quoted figure or range as (low, high)."""
    v = [float(x) for x in text.split(" to ")]
    return v[0], v[-1]


def save(path, data):
    import nibabel as nib
    nib.save(nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4)), path)


def run(argv, cwd):
    r = subprocess.run(argv, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit("FAIL %s: status %d\n%s" % (" ".join(argv), r.returncode, r.stderr))
    return r.stderr


def read_columns(path):
    with open(path) as f:
        lines = f.read().splitlines()
    head = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    return {h: np.array([float(r[i]) for r in rows]) for i, h in enumerate(head) if h != "label"}


def betas(a, rng):
    """S x L x V x K betas of one study."""
    S, L, V = a.subjects, a.rois, a.voxels
    d = rng.standard_normal((S, L, V, K))
    cat = (np.arange(K) >= K // 2).astype(int)
    if a.data == "signal":
        amp = np.ones(K)
        amp[K // 2:] = a.amplitude
        d += rng.standard_normal((S, L, V, 1)) * amp
    elif a.data in ("category", "category_fixed"):
        fixed = rng.standard_normal((1, L, V, 2))
        proto = fixed if a.data == "category_fixed" else rng.standard_normal((S, L, V, 2))
        gain = rng.uniform(0.25, 1.75, (S, L, 1, 1))
        d += 0.6 * gain * proto[..., cat]
    elif a.data == "noise":
        sd = np.ones(K)
        sd[K // 2:] = 2.0
        d = d * sd + 0.5 * rng.standard_normal((S, L, V, K))
    elif a.data == "noise_shared":
        sd = np.ones(K)
        sd[K // 2:] = 2.0
        own = rng.standard_normal((S, L, V, K))
        common = rng.standard_normal((S, L, V, 1))
        d = d * sd + np.sqrt(0.5) * own + np.sqrt(0.5) * common
    return d


def study(a, i):
    rng = np.random.default_rng([a.seed, i])
    work = tempfile.mkdtemp(prefix="classic_signal_")
    try:
        d = betas(a, rng)
        save(os.path.join(work, "atlas.nii"), np.repeat(np.arange(1, a.rois + 1, dtype=np.int16), a.voxels)
             .reshape(a.rois, a.voxels, 1))
        g = np.arange(K) >= K // 2
        half = (g[:, None] == g[None, :]).astype(float)
        s = np.arange(K) >= K - 2
        split = (s[:, None] == s[None, :]).astype(float)
        u = np.random.default_rng([a.seed, i, 1]).uniform(0, 1, (K, K))
        u = (u + u.T) / 2
        np.fill_diagonal(u, 1.0)
        # two groups of four drawn anew for every study: a grouping of no relation to the halves
        o = np.random.default_rng([a.seed, i, 2]).permutation(K) >= K // 2
        shuffled = (o[:, None] == o[None, :]).astype(float)
        models = {"half": half, "split": split, "unrelated": u, "shuffled": shuffled}
        for name, m in models.items():
            np.savetxt(os.path.join(work, name + ".1D"), m, fmt="%.6f")
        rows = ["Subj InputFile"]
        for k in range(a.subjects):
            save(os.path.join(work, "s%03d.nii" % k), d[k][:, :, None, :])
            rows.append("s%03d s%03d.nii" % (k, k))
        with open(os.path.join(work, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        base = [os.path.join(a.bin, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
                "-neural_metric", a.neural, "-nperm", str(a.nperm), "-seed", str(1 + i), "-no_dset"]
        for name in models:
            base += ["-model_mat", name, name + ".1D"]
        out = {}
        for null in ("subjects", "conditions"):
            err = run(base + ["-classic_null", null, "-prefix", "q_" + null], work)
            cols = read_columns(os.path.join(work, "q_%s.rsa.1D" % null))
            flat = " ".join(err.split())
            m = SEEN.search(flat)
            q = QUOTE.search(flat)
            for name in models:
                out[(null, name)] = (cols[name + "_p"], cols[name + "_pfwe"], WARN in err,
                                     float(m.group(1)) if m else float("nan"),
                                     (q.group(1), q.group(2)) + tuple(span(x) for x in q.groups()[3:]) if q else None)
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


def rate_se(x):
    x = np.asarray(x, float)
    return x.mean(), (x.std(ddof=1) / np.sqrt(len(x)) if len(x) > 1 else float("nan"))


def summarise(a, res):
    amp = a.amplitude if a.data == "signal" else float("nan")
    print("# classic_signal: Quorrel -mode RSA, one estimate a condition, -neural_metric %s, %d subjects, %d "
          "conditions, %d ROIs of %d voxels, data %s%s, nperm %d, %d studies, seed %d" % (
              a.neural, a.subjects, K, a.rois, a.voxels, a.data,
              " (the weak half's signal %g of the rest's)" % a.amplitude if a.data == "signal" else "", a.nperm,
              len(res), a.seed))
    rates, seen_all = {}, []
    for null in ("subjects", "conditions"):
        for name in MODELS:
            v = [r[(null, name)] for r in res]
            pt = rate_se([np.mean(x[0] <= LEVEL) for x in v])
            fw = rate_se([float(np.any(x[1] <= LEVEL)) for x in v])
            warned = np.mean([x[2] for x in v])
            seen = [x[3] for x in v if x[2] and np.isfinite(x[3])]
            seen_all += seen
            rates[(null, name)] = (pt, fw)
            print("classic_signal %s S=%d data=%s amplitude=%g null %s model %s: p<=0.05 %.3f (se %.3f)  fwe %.3f "
                  "(se %.3f)  warned %.3f  seen %s [%d studies, seed %d]" % (
                      a.neural, a.subjects, a.data, amp, null, name, pt[0], pt[1], fw[0], fw[1], warned,
                      "%.2f" % np.median(seen) if seen else "-", len(v), a.seed), flush=True)
    seen = np.median(seen_all) if seen_all else float("nan")
    # Unrelated to the conditions: the larger of the two such models (with its own error).
    def larger(n, ms):
        pt = max((rates[(n, m)][0] for m in ms), key=lambda x: x[0])
        fw = max((rates[(n, m)][1] for m in ms), key=lambda x: x[0])
        return pt, fw
    r = [larger(n, ms) for n in ("subjects", "conditions") for ms in (("unrelated", "shuffled"), ("half",))]
    print("row: %d %d %g %.2f %s %d se %s" % (
        METRIC_ID[a.neural], a.subjects, amp if a.data == "signal" else 1.0, seen,
        " ".join("%.4f %.4f" % (x[0][0], x[1][0]) for x in r), len(res),
        " ".join("%.4f %.4f" % (x[0][1], x[1][1]) for x in r)))
    # What the warnings quoted, beside this measurement.
    for null in ("subjects", "conditions"):
        q = [r[(null, "unrelated")][4] for r in res if r[(null, "unrelated")][4] is not None]
        if not q:
            continue
        top = max(set(q), key=q.count)
        (un, unf), (pa, paf) = larger(null, ("unrelated", "shuffled")), rates[(null, "half")]
        # Each measured figure within two standard errors of the quoted range.
        near = all(lo - 2 * m[1] <= m[0] <= hi + 2 * m[1]
                   for (lo, hi), m in ((top[2], un), (top[3], unf), (top[4], pa), (top[5], paf)))
        fig = lambda v: "%g" % v[0] if v[0] == v[1] else "%g-%g" % v
        print("verify: %s S=%d %s quoted %s subjects, amplitude %s: %s (%s), %s (%s), in %.2f of the runs; "
              "measured %.3f (se %.3f), family-wise %.3f (se %.3f); parting %.3f (se %.3f), %.3f (se %.3f): %s" % (
                  a.neural, a.subjects, null, top[0], top[1], fig(top[2]), fig(top[3]), fig(top[4]), fig(top[5]),
                  q.count(top) / len(res), un[0], un[1], unf[0], unf[1], pa[0], pa[1], paf[0], paf[1],
                  "within 2 se" if near else "OUTSIDE"))


def rows(files):
    print("// Generated by bench/condition_null/classic_signal.py rows: one row per measured design, its")
    print("// standard errors in the comment.")
    print("// metric, subjects, amplitude, seen, sign flips (unrelated, fwe, parting, fwe), condition null (the")
    print("// same), studies")
    for path in files:
        for ln in open(path):
            if not ln.startswith("row: "):
                continue
            w = ln.split()
            metric, S, amp, seen = w[1:5]
            v = w[5:13]
            n = w[13]
            se = w[15:23]
            if seen == "nan" or float(amp) >= 1.0:  # equal signal: the ratio of no difference
                seen = "1.00"
            print("    {%s, %s, %.2ff, %.2ff, %s, %s},  // se %s" % (
                metric, S, float(amp), float(seen), ", ".join(x + "f" for x in v), n, " ".join(se)))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "rows":
        rows(sys.argv[2:])
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--subjects", type=int, default=12)
    ap.add_argument("--data", choices=("signal", "category", "category_fixed", "noise", "noise_shared"),
                    default="signal")
    ap.add_argument("--amplitude", type=float, default=0.3)
    ap.add_argument("--neural", choices=("corr", "cosine", "euclid"), default="corr")
    ap.add_argument("--studies", type=int, default=200)
    ap.add_argument("--rois", type=int, default=10)
    ap.add_argument("--voxels", type=int, default=20)
    ap.add_argument("--nperm", type=int, default=500)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    os.environ.update(ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO",
                      ORNU_NUM_THREADS="1")
    with ThreadPoolExecutor(a.jobs) as ex:
        res = list(ex.map(lambda i: study(a, i), range(a.studies)))
    summarise(a, res)


if __name__ == "__main__":
    main()
