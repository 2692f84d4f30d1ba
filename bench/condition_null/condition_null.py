#!/usr/bin/python3
"""Rejection rates of the condition nulls (Quorrel's classic
'-classic_null conditions' and Oskern's '-temporal_null conditions') on null
data whose conditions are, or are not, exchangeable, beside the default
sign flips of whole subjects on the same data, and the share of runs that
warn that the conditions' noise differs.

Every study draws new subjects.  A subject's condition patterns are a true
pattern per condition (independent across conditions and subjects, so no
model holds; standard deviation --signal, 0.5 by default; with --shared F a
share F of its variance in one pattern common to the subject's conditions)
plus noise, estimated in every run (Quorrel: one run-wise
dataset a run, crossnobis RDMs, or with --input betas one K-brick dataset a
subject, its RDM by --neural; Oskern: one observation a partition and
condition, -metric crossnobis, or several trials a condition with the other
metrics).  The noisier conditions are the second half (the "noisy
category"); their noise variance is RATIO times the others'.  With --trials
A,B (Oskern) every trial is equally noisy and the first half of the
conditions has A trials, the second half B (crossnobis deals them to the
partitions in turn), so a condition mean's noise variance differs by B / A.  With --amplitude A
the second half's true patterns are scaled by A (with --shared 1, patterns of one shape): their
signal-to-noise differs where the noise does not.  With --category F a share F of each condition's
true pattern variance lies in a pattern of its half's category (one each for the study, every
subject's alike, of equal expected strength): a real effect that parts the halves, at equal signal.  Two models, neither of
which the data hold:
  split  two groups whose boundary runs through the noisy category (the
         quiet half and the first half of the noisy one against the rest:
         6 v 2 of 8 conditions, 15 v 5 of 20, 9 v 3 of 12);
  three  three groups: the quiet half and each half of the noisy one.
A test rejects when p <= 0.05; a study rejects family-wise when any of its
locations (ROIs, or Oskern's windows) has a family-wise p <= 0.05.

Usage:
  condition_null.py classic BIN --subjects S --conditions K --ratio F
                    [--input runwise|betas] [--neural euclid|corr|cosine]
                    [--studies N] [--rois L] [--voxels V] [--runs R]
                    [--compare spearman|pearson] [--signal SD] [--shared F] [--amplitude A]
                    [--nperm P] [--jobs J] [--seed X]
  condition_null.py oskern BIN --subjects S --conditions K --ratio F
                    [--metric crossnobis|corr|cosine|euclid] [--trials A,B]
                    [--studies N] [--windows T]
                    [--features F] [--runs R] [--compare spearman|pearson] [--signal SD]
                    [--shared F] [--amplitude A] [--category F] [--center subject|partition] [--nperm P]
                    [--jobs J] [--seed X]
Each prints one line per null and model: the design, the share of tests
with p <= 0.05 and its standard error (over the studies, whose tests can be
dependent), the family-wise share and its standard error, the share of runs
that warned, the smallest p seen and the number of studies.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

LEVEL = 0.05


def groups(K, kind):
    """The condition groups of a model over K conditions, quiet half first."""
    h = K // 2
    g = np.zeros(K, int)
    if kind == "split":
        g[h + (K - h) // 2:] = 1
    elif kind == "three":
        g[h:] = 1
        g[h + (K - h) // 2:] = 2
    elif kind == "half":  # 3 v 3 and the like: exactly K/2 v K/2
        g[h:] = 1
    return g


def similarity(g):
    return (g[:, None] == g[None, :]).astype(float)


def noise_sd(K, ratio):
    sd = np.ones(K)
    sd[K // 2:] = np.sqrt(ratio)
    return sd


def category_patterns(rng, a, shape, axis):
    """The study's two category patterns (one for each half of the
    conditions, along axis), every subject's alike: a true effect of the
    group; None without --category."""
    if a.category <= 0:
        return None
    return rng.standard_normal(tuple(2 if i == axis else n for i, n in enumerate(shape))) * a.signal


def true_patterns(rng, a, shape, axis, cats=None):
    """A subject's true condition patterns (conditions along axis): each
    condition its own, or with --shared a share of their variance in one
    pattern common to every condition (a mean response); with cats (the
    study's category patterns) a share --category of each condition's
    variance in its half's."""
    x = rng.standard_normal(shape) * a.signal
    if a.shared > 0:
        common = rng.standard_normal(tuple(1 if i == axis else n for i, n in enumerate(shape))) * a.signal
        x = np.sqrt(1.0 - a.shared) * x + np.sqrt(a.shared) * common
    if cats is not None:  # a category effect: each half's conditions share a pattern of their own, of equal strength
        K = shape[axis]
        x = np.sqrt(1.0 - a.category) * x + np.sqrt(a.category) * np.take(cats, (np.arange(K) >= K // 2).astype(int),
                                                                          axis=axis)
    if a.amplitude is not None:  # the second half's signal scaled: conditions of unequal signal-to-noise
        K = shape[axis]
        scale = np.ones(K)
        scale[K // 2:] = a.amplitude
        x = x * scale.reshape(tuple(K if i == axis else 1 for i in range(len(shape))))
    return x


def save_nifti(path, data):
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
    return {h: np.array([float(r[i]) for r in rows]) for i, h in enumerate(head) if h not in ("label",)}


def read_table(path):
    with open(path) as f:
        lines = [ln.split() for ln in f if ln.strip() and not ln.startswith("#")]
    head, body = lines[0], lines[1:]
    return {h: np.array([float(r[i]) for r in body]) for i, h in enumerate(head) if h in ("P", "PFWE")}


WARN = "the conditions' noise differs"
SNR_WARN = "the conditions' signal-to-noise differs"
NOTE = "-neural_metric euclid distances grow"  # Quorrel's note on one estimate a condition
FLOOR = "distinct condition relabelings"
SEEN = re.compile(r"noisiest condition's variance ([0-9.]+)")
SNR_SEEN = re.compile(r"pattern variance over its noise ([0-9.]+) times")
QUOTE = re.compile(r"At the nearest measured design \((\d+) subjects, (\d+) conditions, the (?:noisier half's variance|"
                   r"clearer half's signal) ([0-9.]+) "
                   r"times the rest's(?:, seen as [0-9.]+)?\) .*? gave p <= 0.05 in up to ([0-9.]+) of (?:true-null tests|the tests) "
                   r"\(family-wise up to ([0-9.]+)\)(?:, the sign flips of subjects ([0-9.]+) \(family-wise ([0-9.]+)\))?\."
                   r"(?: At (\d+) subjects, the measured size on this run's other side: ([0-9.]+) \(family-wise ([0-9.]+)\)"
                   r"(?:, the sign flips ([0-9.]+) \(([0-9.]+)\))?\.)?")


def warned(err):
    return WARN in err or NOTE in err


def warned_snr(err):
    return SNR_WARN in err


def quoted(err):
    """The design and rates a warning quotes: (subjects, conditions, ratio,
    rate, family-wise rate, the other size or 0, its rate, its family-wise
    rate), or None."""
    m = QUOTE.search(" ".join(err.split()))
    if not m:
        return None
    g = m.groups()
    return (int(g[0]), int(g[1]), float(g[2]), float(g[3]), float(g[4]), int(g[7]) if g[7] else 0,
            float(g[8]) if g[8] else float("nan"), float(g[9]) if g[9] else float("nan"))


def seen_ratio(err):
    """The ratio a warning names (the signal-to-noise warning's where it
    warned), or NaN without one."""
    m = SNR_SEEN.search(" ".join(err.split())) or SEEN.search(err)
    return float(m.group(1)) if m else float("nan")


# ----------------------------------------------------------------- Quorrel
def classic_study(a, models, i):
    rng = np.random.default_rng([a.seed, i])
    K, L, V, R = a.conditions, a.rois, a.voxels, a.runs
    work = tempfile.mkdtemp(prefix="condnull_classic_")
    try:
        atlas = np.repeat(np.arange(1, L + 1, dtype=np.int16)[:, None], V, axis=1)[:, :, None]
        save_nifti(os.path.join(work, "atlas.nii"), atlas)
        for name, g in models.items():
            np.savetxt(os.path.join(work, name + ".1D"), similarity(g), fmt="%g")
        sd = noise_sd(K, a.ratio)
        betas = a.input == "betas"
        rows = ["Subj InputFile" if betas else "Subj Run InputFile"]
        for s in range(a.subjects):
            truth = true_patterns(rng, a, (L, V, K), 2)
            # Betas: one estimate a condition (as noisy as a run's).
            for r in range(1 if betas else R):
                x = truth + rng.standard_normal((L, V, K)) * sd
                name = "b%03d_%d.nii" % (s, r)
                save_nifti(os.path.join(work, name), x[:, :, None, :])
                rows.append("s%03d %s" % (s, name) if betas else "s%03d r%d %s" % (s, r, name))
        with open(os.path.join(work, "runs.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        data = ["-dataTableFile", "runs.txt", "-neural_metric", a.neural] if betas else ["-runwiseTable", "runs.txt"]
        base = [os.path.join(a.bin, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii"] + data + [
                "-metric", a.compare, "-nperm", str(a.nperm), "-seed", str(1 + i), "-no_dset"]
        for name in models:
            base += ["-model_mat", name, name + ".1D"]
        out = {}
        for null in ("conditions", "subjects"):
            err = run(base + ["-classic_null", null, "-prefix", "q_" + null], work)
            cols = read_columns(os.path.join(work, "q_%s.rsa.1D" % null))
            for name in models:
                out[(null, name)] = (cols[name + "_p"], cols[name + "_pfwe"], warned(err), FLOOR in err, seen_ratio(err),
                                     quoted(err), warned_snr(err))
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ----------------------------------------------------------------- Oskern
def oskern_study(a, models, i):
    rng = np.random.default_rng([a.seed, i])
    K, T, F, R = a.conditions, a.windows, a.features, a.runs
    work = tempfile.mkdtemp(prefix="condnull_oskern_")
    try:
        conds = ["c%02d" % c for c in range(K)]
        os.makedirs(os.path.join(work, "obs"))
        os.makedirs(os.path.join(work, "out"))
        sd = noise_sd(K, a.ratio)
        part = a.metric == "crossnobis"
        # Trials a condition: R (the partitions' count with crossnobis), or
        # the first and second half's counts of --trials.
        count = np.full(K, R)
        if a.trials:
            count[:K // 2], count[K // 2:] = a.trials
        rows = ["Subj Observation Condition Partition InputFile"]
        cats = category_patterns(rng, a, (K, T, F), 0)
        for s in range(a.subjects):
            truth = true_patterns(rng, a, (K, T, F), 0, cats)
            for c in range(K):
                for r in range(count[c]):
                    x = truth[c] + rng.standard_normal((T, F)) * sd[c]
                    name = "obs/s%03d_%s_%d.1D" % (s, conds[c], r)
                    np.savetxt(os.path.join(work, name), x, fmt="%.5f")
                    rows.append("s%03d o%s_%d %s %s %s" % (s, conds[c], r, conds[c], "p%d" % (r % R) if part else "p0",
                                                         name))
        with open(os.path.join(work, "table.txt"), "w") as f:
            f.write("\n".join(rows) + "\n")
        with open(os.path.join(work, "time.txt"), "w") as f:
            f.write("time_index time_value time_unit time_label\n")
            f.write("".join("%d %d s t%d\n" % (t, t, t) for t in range(T)))
        with open(os.path.join(work, "feat.txt"), "w") as f:
            f.write("feature_label\n" + "".join("f%d\n" % j for j in range(F)))
        with open(os.path.join(work, "mcond.txt"), "w") as f:
            f.write("ConditionIndex Condition\n" + "".join("%d %s\n" % (c, n) for c, n in enumerate(conds)))
        out = {}
        for name, g in models.items():
            np.savetxt(os.path.join(work, name + ".1D"), 1.0 - similarity(g), fmt="%g")  # dissimilarities
            for null in ("conditions", "subjects"):
                prefix = "out/%s_%s" % (name, null)
                err = run([os.path.join(a.bin, "Oskern"), "-dataTable", "table.txt", "-time_axis", "time.txt",
                           "-feature_axis", "feat.txt", "-metric", a.metric, "-model_mat", name + ".1D",
                           "-model_conditions", "mcond.txt", "-compare", a.compare, "-temporal_null", null, "-nperm", str(a.nperm),
                           "-seed", str(1 + i), "-subject_matrices", "no", "-prefix", prefix, "-overwrite"] +
                          (["-center_conditions", a.center] if a.center else []), work)
                t = read_table(os.path.join(work, prefix + ".trdm.inference.1D"))
                out[(null, name)] = (t["P"], t["PFWE"], warned(err), FLOOR in err, seen_ratio(err), quoted(err),
                                     warned_snr(err))
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The kinds of analysis/condition_null_rows.inc: the program and the
# distance its RDMs take.
KINDS = {0: "classic", 1: "oskern crossnobis", 2: "oskern corr", 3: "oskern cosine", 4: "oskern euclid",
         5: "classic euclid", 6: "classic corr", 7: "classic cosine",
         # designs of unequal signal (--amplitude): the same programs and distances
         10: "oskern corr signal", 11: "oskern cosine signal", 12: "oskern euclid signal",
         13: "oskern crossnobis signal", 14: "classic corr signal", 15: "classic cosine signal",
         16: "classic euclid signal", 17: "classic signal"}


def kind_of(a):
    if a.program == "classic":
        k = 0 if a.input == "runwise" else {"euclid": 5, "corr": 6, "cosine": 7}[a.neural]
        return k if a.amplitude is None else {0: 17, 5: 16, 6: 14, 7: 15}[k]
    k = {"crossnobis": 1, "corr": 2, "cosine": 3, "euclid": 4}[a.metric]
    return k if a.amplitude is None else {1: 13, 2: 10, 3: 11, 4: 12}[k]


def design_ratio(a):
    """The ratio a row names: the clearer half's signal over the rest's
    (designs of unequal signal), else the noisier half's noise variance over
    the rest's."""
    return round(1.0 / a.amplitude, 2) if a.amplitude is not None else a.ratio


def rate_se(per_study):
    """The mean of the studies' shares and its standard error over the studies."""
    x = np.asarray(per_study, float)
    return x.mean(), (x.std(ddof=1) / np.sqrt(len(x)) if len(x) > 1 else float("nan"))


def summarise(a, res, models, what):
    print("# %s: %d studies, %d subjects, %d conditions, noise variance ratio %g (second half of the conditions), "
          "%strue patterns' sd %g%s%s%s, %scompare %s, nperm %d, seed %d" % (
              what, len(res), a.subjects, a.conditions, a.ratio,
              "trials %d and %d, " % tuple(a.trials) if a.trials else "", a.signal,
              " (%g of their variance shared by the conditions)" % a.shared if a.shared else "",
              " (%g of their variance in a pattern of their half's category)" % a.category if a.category else "",
              ", the second half's signal scaled by %g" % a.amplitude if a.amplitude is not None else "",
              "-center_conditions %s, " % a.center if getattr(a, "center", None) else "", a.compare, a.nperm,
              a.seed))
    print("null model per_test se fwe se warned seen_ratio floor min_p studies warned_snr")
    best = {}
    seen_all = []
    for null in ("conditions", "subjects"):
        for name in models:
            v = [r[(null, name)] for r in res]
            p = np.concatenate([x[0] for x in v])
            per_test, pt_se = rate_se([np.mean(x[0] <= LEVEL) for x in v])
            fwe, fwe_se = rate_se([float(np.any(x[1] <= LEVEL)) for x in v])
            seen = [x[4] for x in v if (x[2] or x[6]) and not np.isnan(x[4])]  # Quorrel's note names no ratio
            seen_all += seen
            print("%s %s %.4f %.4f %.4f %.4f %.4f %s %.4f %.4f %d %.4f" % (
                null, name, per_test, pt_se, fwe, fwe_se, np.mean([x[2] for x in v]),
                "%.2f" % np.median(seen) if seen else "-", np.mean([x[3] for x in v]), p.min(), len(v),
                np.mean([x[6] for x in v])))
            # The row takes the larger rate over the models, with its own error.
            b = best.setdefault(null, [(0.0, 0.0), (0.0, 0.0)])
            if per_test > b[0][0]:
                b[0] = (per_test, pt_se)
            if fwe > b[1][0]:
                b[1] = (fwe, fwe_se)
    # Where the runs warned with a measured design's rates: the design most
    # of them quoted, its rates for the run's null beside this measurement
    # (the larger over the models, as the rows take them), and whether
    # they lie within two standard errors of it, or the measurement lies
    # between the rates of the two sizes quoted.
    for null in ("conditions", "subjects"):
        q = [r[(null, name)][5] for r in res for name in models if r[(null, name)][5] is not None]
        if not q:
            continue
        keys = [x[:3] + (x[5],) for x in q]
        top = max(set(keys), key=keys.count)
        x = next(v for v in q if v[:3] + (v[5],) == top)
        (rate, rse), (fwe, fse) = best[null]
        near = abs(x[3] - rate) <= 2 * rse and abs(x[4] - fwe) <= 2 * fse

        def between(lo, hi, v, se):
            return min(lo, hi) - 2 * se <= v <= max(lo, hi) + 2 * se

        inside = bool(x[5]) and between(x[3], x[6], rate, rse) and between(x[4], x[7], fwe, fse)
        print("verify: %s %d %d %g %s quoted %d %d %g: %.3f (%.2f)%s, %.2f of the runs; measured %.4f (se %.4f), "
              "family-wise %.4f (se %.4f): %s" % (
                  KINDS[kind_of(a)], a.subjects, a.conditions, design_ratio(a), null, x[0], x[1], x[2], x[3], x[4],
                  " and at %d subjects %.3f (%.2f)" % (x[5], x[6], x[7]) if x[5] else "", keys.count(top) / len(keys),
                  rate, rse, fwe, fse,
                  "within 2 se" if near else "between the two sizes" if inside else "OUTSIDE"))
    # The row the programs quote (the larger rate over the models), then
    # the standard errors of its four rates.
    seen = np.median(seen_all) if seen_all else design_ratio(a)
    c, f = best["conditions"], best["subjects"]
    print("row: %d %d %d %g %.2f %.4f %.4f %.4f %.4f %d se %.4f %.4f %.4f %.4f" % (
        kind_of(a), a.subjects, a.conditions, design_ratio(a), seen, c[0][0], c[1][0], f[0][0], f[1][0], len(res),
        c[0][1], c[1][1], f[0][1], f[1][1]))


def rows(files):
    """The C rows of analysis/condition_null_rows.inc from run outputs
    (with --keep FILE first: the rows of FILE whose designs the outputs do
    not hold are kept, in their place)."""
    keep = []
    if files[:1] == ["--keep"]:
        keep = [ln.rstrip("\n") for ln in open(files[1]) if ln.lstrip().startswith("{")]
        files = files[2:]
    made = []
    for path in files:
        with open(path) as f:
            text = f.read()
        for ln in text.splitlines():
            if not ln.startswith("row: "):
                continue
            w = ln.split()
            prog, S, K, ratio, seen, pt, fwe, fpt, ffwe, n = w[1:11]
            se = w[12:16] if len(w) > 11 else ["-"] * 4
            if seen == "nan":  # a run that warned without a ratio seen: the design's
                seen = "%.2f" % float(ratio)
            made.append(((int(prog), int(S), int(K), float(ratio)),
                         "    {%s, %s, %s, %.2ff, %sf, %sf, %sf, %sf, %sf, %s},  // %s S=%s K=%s ratio %s se %s" % (
                             prog, S, K, float(ratio), seen, pt, fwe, fpt, ffwe, n, KINDS[int(prog)], S, K, ratio,
                             " ".join(se))))

    def key(line):  # program, subjects, conditions, ratio
        v = [x.strip().rstrip("f") for x in line[line.index("{") + 1:line.index("}")].split(",")]
        return int(v[0]), int(v[1]), int(v[2]), float(v[3])

    have = {k for k, _ in made}
    print("// Generated by bench/condition_null/run.sh (condition_null.py rows): one row per measured design,")
    print("// its standard errors in the comment.")
    for line in keep:
        if key(line) not in have:
            print(line)
    for _, line in made:
        print(line)


def disk_full(e):
    return getattr(e, "errno", None) == 28 or any(w in str(e) for w in ("No space left", "disk full", "cannot write",
                                                                       "can't write", "cannot create a file"))


def retried(one):
    """A study that a full disk (shared with other jobs) stopped is drawn
    again from its own seed, after a pause: its results are the same."""
    def study(a, models, i):
        for _ in range(60):
            try:
                return one(a, models, i)
            except (OSError, SystemExit) as e:
                if not disk_full(e):
                    raise
                time.sleep(30)
        return one(a, models, i)
    return study


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "rows":
        rows(sys.argv[2:])
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("program", choices=("classic", "oskern"))
    ap.add_argument("bin")
    ap.add_argument("--subjects", type=int, default=12)
    ap.add_argument("--conditions", type=int, default=8)
    ap.add_argument("--ratio", type=float, default=1.0)
    ap.add_argument("--models", default="split,three")
    ap.add_argument("--studies", type=int, default=500)
    ap.add_argument("--rois", type=int, default=10)
    ap.add_argument("--voxels", type=int, default=20)
    ap.add_argument("--windows", type=int, default=8)
    ap.add_argument("--features", type=int, default=10)
    ap.add_argument("--runs", type=int, default=4)
    ap.add_argument("--metric", choices=("crossnobis", "corr", "cosine", "euclid"), default="crossnobis")
    ap.add_argument("--trials", type=lambda t: [int(x) for x in t.split(",")], default=None)
    ap.add_argument("--input", choices=("runwise", "betas"), default="runwise")
    ap.add_argument("--neural", choices=("euclid", "corr", "cosine"), default="euclid")
    ap.add_argument("--compare", choices=("spearman", "pearson"), default="spearman")
    # The true patterns' standard deviation (the quiet conditions' noise is 1);
    # 0 leaves pure noise, whose distances are symmetric about 0.
    ap.add_argument("--signal", type=float, default=0.5)
    ap.add_argument("--shared", type=float, default=0.0)
    # The second half's true patterns scaled by A (with --shared 1, patterns of
    # one shape): signal-to-noise unequal where the noise is equal.
    ap.add_argument("--amplitude", type=float, default=None)
    # A share F of each condition's true pattern variance in a pattern of its
    # category (the first half of the conditions one, the second another;
    # one pair for the study), both of one expected strength: a real effect
    # that parts the halves.
    ap.add_argument("--category", type=float, default=0.0)
    ap.add_argument("--center", choices=("subject", "partition"), default=None)  # Oskern's -center_conditions
    ap.add_argument("--nperm", type=int, default=2000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=143)
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    os.environ.update(ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO",
                      ORNU_NUM_THREADS="1")
    models = {m: groups(a.conditions, m) for m in a.models.split(",")}
    one = retried(classic_study if a.program == "classic" else oskern_study)
    with ThreadPoolExecutor(a.jobs) as ex:
        res = list(ex.map(lambda i: one(a, models, i), range(a.studies)))
    summarise(a, res, models, ("Quorrel -mode RSA -runwiseTable (crossnobis), %d ROIs of %d voxels, %d runs"
                               % (a.rois, a.voxels, a.runs) if a.input == "runwise" else
                               "Quorrel -mode RSA -neural_metric %s on one estimate a condition, %d ROIs of %d voxels"
                               % (a.neural, a.rois, a.voxels)) if a.program == "classic" else
              "Oskern -metric %s, %d windows of %d features, %d %s" % (a.metric, a.windows, a.features, a.runs,
                                                                      "partitions" if a.metric == "crossnobis"
                                                                      else "trials a condition (without --trials)"))


if __name__ == "__main__":
    main()
