#!/usr/bin/python3
"""Null rejection rates of Pammick's tests on data that break (or keep) their
assumptions: one cell of independent null studies (no effect anywhere), run
one after another through the program a user runs.

  pammick_null.py cell BINDIR WORKDIR SEED STUDIES DESIGN...
  pammick_null.py summary RESULTS...     (runs' results.txt, or an earlier
                                         pammick_null_rows.inc whose rows
                                         are pooled with them)

DESIGN is one of
  signflip SIDED N NOISE            one-sample sign flips of N subjects
  paired SIDED N NOISE              paired sign flips (A skewed or heavy-tailed, B normal)
  pooled N1 N2 SD NOISE             -stat twosample (label shuffles, pooled t)
  unpooled N1 N2 SD NOISE           -stat twosample -unpooled
  pairmaps TEST N SIGNAL            Dravik -save_pairwise pair maps of two groups of N,
                                    each group's within-group maps as one Pammick group
                                    (TEST pooled or unpooled; SIGNAL noise: every series
                                    pure noise; equal: a shared signal that every
                                    subject carries at one loading; loading: at a
                                    loading of its own, from 0.2 to 1.2)
NOISE: normal, skew:S (standardised gamma of skewness S, negated for S < 0),
t3 (Student t with 3 degrees of freedom), outlier (normal, subject 1 of the
first group with 5 times the spread), outlierB (the same in the second
group); any of normal, skew:S and t3 followed by @F is smooth: a normal
field smoothed by a Gaussian of FWHM F voxels (made on a grid 8 voxels
wider on every side, cut to size and scaled to unit variance), each
voxel's value then carried to the kind's distribution through its normal
quantile, so the values keep their skewness.  SD: the first group's spread
over the second's (1), A/B for every other voxel at A and the rest at B
(voxels whose Welch t's have different degrees of freedom), or
halves:A:B for the first half of the volume (its slices z < 5) at A and
the other half at B.  A last word shape:S makes each study's volume S x S x
S voxels (default 10); such cells and smooth ones give the warnings' rates
and are left out of the summary's table.

Each study: 1,000 voxels (10 x 10 x 10, independent unless smooth), 499 random relabelings
besides the observed one (-mode random -niter 499: p = k/500, so p <= 0.05
has size 0.05 exactly), a seed of its own.  A cell's line gives the share of
voxels with p_unc <= 0.05, the share of studies with some voxel at
p_fwe <= 0.05 (with its binomial standard error), the mean skewness and
spread ratio the data showed (as Pammick measures them), and the share of
studies in which Pammick gave each of its warnings.  summary turns results
files into the rows of Pammick's table of measured rates (a design's lines
from several files, runs with other seeds, pooled by their studies).
"""
import math
import os
import re
import shutil
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from scipy.ndimage import gaussian_filter
from scipy.special import digamma

SHAPE = (10, 10, 10)
PAD = 8
NITER = 499
LEVEL = 0.05


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def smooth_normal(rng, shape, fwhm):
    """Unit-variance normal maps (shape: subjects first) smoothed by a
    Gaussian of FWHM fwhm voxels, made wider by PAD and cut to size."""
    n, dims = shape[0], shape[1:]
    big = rng.standard_normal((n,) + tuple(d + 2 * PAD for d in dims))
    cut = tuple(slice(PAD, PAD + d) for d in dims)
    x = np.stack([gaussian_filter(b, fwhm / math.sqrt(8.0 * math.log(2.0)))[cut] for b in big])
    return x / x.std()


def noise(rng, kind, shape):
    """Unit-variance values of the named kind."""
    if "@" in kind:
        kind, fwhm = kind.split("@")
        z = smooth_normal(rng, shape, float(fwhm))
        if kind == "normal":
            return z
        u = stats.norm.cdf(z)
        if kind == "t3":
            return stats.t.ppf(u, 3) / math.sqrt(3.0)
        if kind.startswith("skew:"):
            s = float(kind[5:])
            k = 4.0 / (s * s)
            x = (stats.gamma.ppf(u if s > 0 else 1.0 - u, k) - k) / math.sqrt(k)
            return x if s > 0 else -x
        raise SystemExit("unknown smooth noise " + kind)
    if kind in ("normal", "outlier", "outlierB"):
        return rng.standard_normal(shape)
    if kind == "t3":
        return rng.standard_t(3, shape) / math.sqrt(3.0)
    if kind.startswith("skew:"):
        s = float(kind[5:])
        if s == 0.0:
            return rng.standard_normal(shape)
        k = 4.0 / (s * s)
        x = (rng.gamma(k, 1.0, shape) - k) / math.sqrt(k)
        return x if s > 0 else -x
    raise SystemExit("unknown noise " + kind)


def group(rng, kind, n, sd, second=False):
    """n subjects' maps (n, 10, 10, 10) of the kind; sd a number or an array
    over the voxels.  The outlier of 'outlier' is in the first group, that of
    'outlierB' in the second."""
    x = noise(rng, kind, (n,) + SHAPE) * sd
    if (kind == "outlier" and not second) or (kind == "outlierB" and second):
        x[0] *= 5.0
    return x


def sd_map(spec):
    """'3', '3/1' or 'halves:3:0.333333': the first group's spread, per voxel."""
    if spec.startswith("halves:"):
        a, b = (float(p) for p in spec.split(":")[1:])
        m = np.empty(SHAPE)
        m[:, :, :SHAPE[2] // 2] = a
        m[:, :, SHAPE[2] // 2:] = b
        return m
    parts = [float(p) for p in spec.split("/")]
    if len(parts) == 1:
        return parts[0]
    m = np.empty(SHAPE)
    m.reshape(-1)[0::2] = parts[0]
    m.reshape(-1)[1::2] = parts[1]
    return m


def skewness(x):
    """Mean over voxels of the sample skewness across axis 0 (moments about
    the mean), as Pammick measures it."""
    x = x.reshape(x.shape[0], -1).astype(np.float64)
    e = x - x.mean(0)
    m2 = (e * e).mean(0)
    m3 = (e * e * e).mean(0)
    ok = m2 > 0
    return float(np.mean(m3[ok] / m2[ok] ** 1.5))


def spread_ratio(a, b):
    """Pammick's mask-wide spread ratio (sd of a over sd of b)."""
    a = a.reshape(a.shape[0], -1).astype(np.float64)
    b = b.reshape(b.shape[0], -1).astype(np.float64)
    lr = np.log(a.var(0, ddof=1)) - np.log(b.var(0, ddof=1))

    def bias(d):
        return digamma(d / 2.0) - math.log(d / 2.0)
    g = lr.mean() - (bias(a.shape[0] - 1) - bias(b.shape[0] - 1))
    return math.exp(g / 2.0)


def run(argv, work):
    env = dict(os.environ, ORNU_NUM_THREADS="1", ORNU_DONT_LOGFILE="YES", ORNU_MESSAGE_COLORIZE="NO")
    r = subprocess.run(argv, cwd=work, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("%s exited with status %d" % (os.path.basename(argv[0]), r.returncode))
    return r.stderr


def pammick(bindir, work, args, seed):
    if os.path.exists(os.path.join(work, "res.nii")):
        os.remove(os.path.join(work, "res.nii"))
    log = run([os.path.join(bindir, "Pammick")] + args + ["-mode", "random", "-niter", str(NITER), "-seed", str(seed),
                                                          "-prefix", "res.nii"], work)
    d = np.asarray(nib.load(os.path.join(work, "res.nii")).dataobj, np.float64)
    return d.reshape(-1, d.shape[-1]) if d.ndim > 3 else d.reshape(-1, 1), log


def study_signflip(bindir, work, rng, seed, design):
    sided, n, kind = design[0], int(design[1]), design[2]
    x = group(rng, kind, n, 1.0)
    save(os.path.join(work, "a.nii"), np.moveaxis(x, 0, -1))
    d, log = pammick(bindir, work, ["-conditions", "1", "-stat", "onesample", "-brickwise", "-input", "a.nii",
                                    "-sided", sided], seed)
    return d[:, 2], d[:, 3], (skewness(x), 1.0), log


def study_paired(bindir, work, rng, seed, design):
    sided, n, kind = design[0], int(design[1]), design[2]
    base = rng.standard_normal((n,) + SHAPE)
    a = base + group(rng, kind, n, 1.0)
    b = base + rng.standard_normal((n,) + SHAPE)
    save(os.path.join(work, "a.nii"), np.moveaxis(a, 0, -1))
    save(os.path.join(work, "b.nii"), np.moveaxis(b, 0, -1))
    d, log = pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
                                    "-contrast", "1", "2", "-sided", sided], seed)
    return d[:, 2], d[:, 3], (skewness(a - b), 1.0), log


def study_twosample(bindir, work, rng, seed, design, unpooled):
    n1, n2, sd, kind = int(design[0]), int(design[1]), sd_map(design[2]), design[3]
    a = group(rng, kind, n1, sd)
    b = group(rng, kind, n2, 1.0, second=True)
    save(os.path.join(work, "a.nii"), np.moveaxis(a, 0, -1))
    save(os.path.join(work, "b.nii"), np.moveaxis(b, 0, -1))
    d, log = pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
                                    "-stat", "twosample", "-method", "shuffle", "-contrast", "1", "2"]
                     + (["-unpooled"] if unpooled else []), seed)
    # the contrast's family: sub-bricks 12-17
    seen = (skewness(np.concatenate([a - a.mean(0), b - b.mean(0)])), spread_ratio(a, b))
    return d[:, 14], d[:, 15], seen, log


PAIR_SHAPE = (5, 5, 4)
PAIR_T = 100


def study_pairmaps(bindir, work, rng, seed, design):
    """Two groups of n subjects watching one stimulus: noise only, or a
    shared signal at every voxel which each subject carries with a loading
    of its own (drawn from one distribution in both groups) plus noise.  No
    group difference."""
    test, n, signal = design[0], int(design[1]), design[2]
    shared = rng.standard_normal(PAIR_SHAPE + (PAIR_T,)) if signal != "noise" else 0.0
    names = []
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("Subj Group InputFile\n")
        for s in range(2 * n):
            load = rng.uniform(0.2, 1.2) if signal == "loading" else 0.7
            x = load * shared + rng.standard_normal(PAIR_SHAPE + (PAIR_T,))
            name = "s%02d.nii" % s
            save(os.path.join(work, name), x)
            names.append(name)
            f.write("sub%02d %s %s\n" % (s, "A" if s < n else "B", name))
    for old in os.listdir(work):
        if old.startswith("pairs.nii") or old.startswith("isc.nii"):
            os.remove(os.path.join(work, old))
    run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "isc.nii", "-save_pairwise",
         "pairs.nii", "-quiet"], work)
    rows = open(os.path.join(work, "pairs.nii.Sarvelt.txt")).read().split("\n")[1:]
    ga, gb = [], []
    for row in rows:
        w = row.split()
        if len(w) < 5:
            continue
        if w[4] == "A__A":
            ga.append(w[-1])
        elif w[4] == "B__B":
            gb.append(w[-1])
    d, log = pammick(bindir, work, ["-conditions", "2", "-input"] + ga + ["-input"] + gb
                     + ["-stat", "twosample", "-method", "shuffle", "-contrast", "1", "2"]
                     + (["-unpooled"] if test == "unpooled" else []), seed)
    return d[:, 14], d[:, 15], (0.0, 1.0), log


# The warnings a study may draw, by a text each holds.
WARNINGS = {"skew": "skewed across subjects", "spread": "spreads differ", "outlier": "median subject's",
            "pairs": "Dravik pair maps"}


def quotes(log):
    """The measured design and rates each warning of a log quotes: its
    second line, from "On null data" to the end of the rates; the skew
    warnings of a two-sample run's groups against 0 as skew_group."""
    found = {}
    lines = log.splitlines()
    for i, line in enumerate(lines[:-1]):
        if "WARNING: " not in line:
            continue
        for w, text in WARNINGS.items():
            if text in line and "On null data" in lines[i + 1]:
                key = w + "_group" if w == "skew" and re.search(r"WARNING: group .* vs 0: ", line) else w
                q = lines[i + 1].strip()
                found[key] = q.split(": read this")[0].split(": use -unpooled")[0].rstrip(".")
    return found


def cell(bindir, work, seed, studies, design):
    global SHAPE
    if design[-1].startswith("shape:"):
        SHAPE = (int(design[-1][6:]),) * 3
        design = design[:-1]
    kind = design[0]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = np.random.default_rng(seed)
    rej = fwe = 0
    nvox = 0
    seen = []
    shares = []
    warned = dict((w, 0) for w in WARNINGS)
    quoted = dict((w, {}) for w in list(WARNINGS) + ["skew_group"])
    for k in range(studies):
        s = seed * 100003 + k
        if kind == "signflip":
            pu, pf, sn, log = study_signflip(bindir, work, rng, s, design[1:])
        elif kind == "paired":
            pu, pf, sn, log = study_paired(bindir, work, rng, s, design[1:])
        elif kind in ("pooled", "unpooled"):
            pu, pf, sn, log = study_twosample(bindir, work, rng, s, design[1:], kind == "unpooled")
        elif kind == "pairmaps":
            pu, pf, sn, log = study_pairmaps(bindir, work, rng, s, design[1:])
        else:
            raise SystemExit("unknown design " + kind)
        rej += int(np.sum(pu <= LEVEL + 1e-9))
        nvox += pu.size
        shares.append(np.mean(pu <= LEVEL + 1e-9))
        fwe += int(np.min(pf) <= LEVEL + 1e-9)
        seen.append(sn)
        for w, text in WARNINGS.items():
            warned[w] += int(text in log)
        for w, q in quotes(log).items():
            quoted[w][q] = quoted[w].get(q, 0) + 1
    f = fwe / studies
    seen = np.array(seen)
    if SHAPE != (10, 10, 10):
        design = design + ["shape:%d" % SHAPE[0]]
    # the per-test share's error from its spread over the studies (voxels of
    # one study share its relabelings)
    se_test = float(np.std(shares, ddof=1) / math.sqrt(studies)) if studies > 1 else 0.0
    # each warning's most frequent quote, after a bar that summary ignores
    most = ["%s %d: %s" % (w, max(q.values()), max(q, key=q.get)) for w, q in quoted.items() if q]
    print("%-34s per_test %.4f (se %.5f)  fwe %.3f (se %.3f)  skew %+.3f  sd %.3f  warned %s  studies %d%s"
          % (" ".join(design), rej / nvox, se_test, f, math.sqrt(f * (1 - f) / studies), seen[:, 0].mean(),
             seen[:, 1].mean(), ",".join("%s=%.2f" % (w, warned[w] / studies) for w in WARNINGS), studies,
             "".join(" | " + m for m in most)), flush=True)
    shutil.rmtree(work, ignore_errors=True)


NOISE_CODES = {"normal": 0, "t3": 1, "outlier": 2, "outlierB": 3}
# a two-sample row's noise code for spreads that differ across the mask
SD_CODES = {"/": 4, "halves": 5}
SIDED_CODES = {"2sided": 0, "1sided": 1, "bisided": 2}
KIND_CODES = {"signflip": 0, "paired": 0, "pooled": 1, "unpooled": 2, "pairmaps": 3}
SIGNAL_CODES = {"noise": 0, "equal": 1, "loading": 2}


# A row of pammick_null_rows.inc: its twelve numbers and its design.
TABLE_ROW = re.compile(r"^\s*\{([^}]*)\},\s*//\s*(.*\S)\s*$")


def summary(files):
    """The results lines as rows of Pammick's table (programs/Pammick/
    pammick_null_rows.inc): kind, sided, n1, n2, sd, skew, noise, seen skew,
    seen spread ratio, per test, family-wise, studies."""
    # one design's lines of several runs (other seeds) are pooled, weighted by their studies
    pooled = {}
    for name in files:
        for line in open(name):
            row = TABLE_ROW.match(line)
            if row:  # a row of an earlier table: its design's rates and studies
                key = tuple(row.group(2).split())
                v = [float(x) for x in row.group(1).split(",")]
                st = int(v[11])
                acc = pooled.setdefault(key, [0.0, 0.0, 0.0, 0.0, 0])
                for i, x in enumerate((v[9], v[10], v[7], v[8])):
                    acc[i] += st * x
                acc[4] += st
                continue
            w = line.split(" | ")[0].split()
            if not w or w[0] not in KIND_CODES:
                continue
            if any("@" in x or x.startswith("shape:") for x in w[:w.index("per_test")]):
                continue  # a warning-rate cell
            vals = dict(zip(w, w[1:]))
            key = tuple(w[:w.index("per_test")])
            st = int(vals["studies"])
            acc = pooled.setdefault(key, [0.0, 0.0, 0.0, 0.0, 0])
            for i, f in enumerate(("per_test", "fwe", "skew", "sd")):
                acc[i] += st * float(vals[f])
            acc[4] += st
    rows = []
    for w, acc in pooled.items():
        w = list(w)
        kind = w[0]
        st = acc[4]
        per, fw, sk, sdr = (a / st for a in acc[:4])
        noise, skew, sd = 0, 0.0, 1.0
        if kind in ("signflip", "paired"):
            sided, n1, n2, nk = w[1], int(w[2]), 0, w[3]
        elif kind == "pairmaps":
            sided, n1, n2, nk = "2sided", int(w[2]), int(w[2]), "normal"
            sd = float(SIGNAL_CODES[w[3]])
        else:
            sided, n1, n2, nk = "2sided", int(w[1]), int(w[2]), w[4]
            if w[3].startswith("halves:"):
                sd = float(w[3].split(":")[1])
                noise = SD_CODES["halves"]
            else:
                parts = w[3].split("/")
                sd = float(parts[0])
                if len(parts) > 1:
                    noise = SD_CODES["/"]
        if nk.startswith("skew:"):
            skew = float(nk[5:])
            if kind == "paired":  # A's skewed noise less B's normal noise, both of variance 1
                skew /= 2.0 ** 1.5
        elif noise == 0:
            noise = NOISE_CODES[nk]
        rows.append("    {%d, %d, %d, %d, %.6g, %.6g, %d, %.4f, %.4f, %.4f, %.4f, %d},  // %s"
                    % (KIND_CODES[kind], SIDED_CODES[sided], n1, n2, sd, skew, noise, sk, sdr, per, fw, st,
                       " ".join(w)))
    print("// Generated by bench/pammick_null/run.sh (pammick_null.py summary): one row per measured design.")
    print("\n".join(sorted(rows, key=lambda r: r.split("//")[0])))


def main():
    if len(sys.argv) >= 7 and sys.argv[1] == "cell":
        bindir, work, seed, studies = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
        cell(os.path.abspath(bindir), os.path.abspath(work), seed, studies, sys.argv[6:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "summary":
        summary(sys.argv[2:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
